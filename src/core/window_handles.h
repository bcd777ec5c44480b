// The window and its contexts as handles of the platform layer, and whether
// frames run. Written by app's window creation and window procedure; read by
// everyone who swaps, asks the client size or moves the pointer.
#pragma once

#include "platform/platform.h"

extern Instance hInstance;  // this program's instance; written by runProgram
extern WindowHandle hWnd;   // the main window, or null; written by createGLWindow and destroyGLWindow
extern DeviceContext hDC;   // its device context, or null; likewise
extern GlContext hRC;       // its GL context, or null; likewise
extern bool active;         // frames run only while true; false while the window is minimised; written by windowProc
