// The window with its GL context, the window procedure and the program's
// main loop. The window's handles live in core/window_handles.h.
#pragma once

#include "core/window_handles.h"

class Scene;
struct ProgramOptions;

extern Scene* scene;  // the one Scene, or null

// Registers the class, switches the display mode for fullscreen, makes the
// window, its pixel format and GL context, hides the cursor and builds the
// Scene. Returns true when all of them exist; false after telling the user,
// with whatever was made already released.
bool createGLWindow(const char* title, int width, int height, int bits, bool fullscreenFlag);
// Releases the display mode, GL context, device context, window and class,
// whichever exist, reporting (not stopping at) each release that fails.
void destroyGLWindow();
// Records key and mouse-button state and activation, passes size changes to
// the Scene, turns a close request into the quit message.
intptr_t windowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);

// The program: settings, start-up question, window, main loop, with the
// command line's options (frame limit, scripted keys, capture); default
// options give the plain program. Starts the platform if the caller has not.
int runProgram(Instance instance, const ProgramOptions& options);
