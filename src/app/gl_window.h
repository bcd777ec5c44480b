// The window with its GL context, the window procedure and the program's
// main loop, and the process-wide state of the shell.
#pragma once

#include "platform/platform.h"

class Scene;
struct ProgramOptions;

extern bool keys[256];      // key state by virtual-key code (1, 2: mouse buttons); written by windowProc
extern bool active;         // frames run only while true; false while the window is minimised
extern bool fullscreen;     // current display mode; settings, start-up question, F1
extern Instance hInstance;  // this program's instance
extern WindowHandle hWnd;   // the main window, or null
extern DeviceContext hDC;   // its device context, or null
extern GlContext hRC;       // its GL context, or null
extern Scene* scene;        // the one Scene, or null
extern int loadError;       // set to 1 by any loader that fails while the Scene is built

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

// The program: settings, start-up question, window, main loop. Ignores the
// previous instance, the command line and the show command.
int winMain(Instance instance, Instance previousInstance, const char* commandLine, int showCommand);
// winMain with the command line's options (frame limit, scripted keys,
// capture); default options behave exactly as winMain. Starts the platform if
// the caller has not.
int runProgram(Instance instance, const ProgramOptions& options);
