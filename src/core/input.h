// Input as the frame sees it: key state by virtual-key code and the pointer's
// resting place. The window procedure writes the keys; the frame and the
// camera read them and clear one-shot keys after acting.
#pragma once

#include "platform/platform.h"  // the virtual-key codes

extern bool keys[256];  // key state by virtual-key code (1, 2: mouse buttons); written by windowProc

// The pointer's resting place: the integer halves of the configured size. On
// this platform cursor positions are window client coordinates, so the centre
// is the middle of a client area of the configured size, in a window and
// fullscreen alike.
int pointerCentreX();
int pointerCentreY();
