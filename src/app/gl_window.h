// The window with its GL context, the window procedure and the program's
// main loop, and the process-wide state of the shell.
#pragma once

#include "platform/platform.h"

class Scene;

extern bool keys[256];       // key state by virtual-key code (1, 2: mouse buttons); written by windowProc
extern bool active;          // frames run only while true; false while the window is minimised
extern bool fullscreen;      // current display mode; settings, start-up question, F1
extern Instance hInstance;   // this program's instance
extern WindowHandle hWnd;    // the main window, or null
extern DeviceContext hDC;    // its device context, or null
extern GlContext hRC;        // its GL context, or null
extern Scene* scene;         // the one Scene, or null
extern int loadError;        // set to 1 by any loader that fails while the Scene is built
