// A real GL context for tests: an offscreen window made through the platform
// layer, current on this thread for the rest of the test binary.
#pragma once

#include "platform/platform.h"

// Opens the context on first use, with a client area of width x height (the
// first call decides). Fails the calling test when no context can be had.
void ensureGlContext(int width = 800, int height = 600);
WindowHandle testWindow();
DeviceContext testDeviceContext();
