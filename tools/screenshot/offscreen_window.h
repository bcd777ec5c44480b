// A headless window with a current GL context, made through the platform layer
// (SDL's offscreen driver on Mesa), for the screenshot tool and the benchmarks.
#pragma once

// Starts the platform headless and makes a width x height window with a
// double-buffered GL context current; sets hWnd, hDC and hRC. False (with the
// reason on standard error) when any step fails.
bool openOffscreenWindow(int width, int height);
// Releases the context and the window and stops the platform.
void closeOffscreenWindow();
