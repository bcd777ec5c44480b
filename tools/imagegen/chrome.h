// Small chrome-like pictures for the models' own texture names.
#pragma once

#include "picture.h"

// A polished-metal look: bright sky band above a dark horizon line and a warm
// floor, with a soft highlight. variant 0 and 1 differ slightly.
Picture makeChrome(int size, int variant);
