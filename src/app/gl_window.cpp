// The shell's process-wide state (the window, its contexts and the main loop
// come here).
#include "app/gl_window.h"

bool keys[256];
bool active = true;
bool fullscreen = true;
Instance hInstance = nullptr;
WindowHandle hWnd = nullptr;
DeviceContext hDC = nullptr;
GlContext hRC = nullptr;
Scene* scene = nullptr;
int loadError = 0;
