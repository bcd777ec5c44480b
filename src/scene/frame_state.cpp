// The program's one FrameState.
#include "scene/frame_state.h"

FrameState frameState;
