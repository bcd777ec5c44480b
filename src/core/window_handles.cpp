// The window's handles, empty until the window exists.
#include "core/window_handles.h"

Instance hInstance = nullptr;
WindowHandle hWnd = nullptr;
DeviceContext hDC = nullptr;
GlContext hRC = nullptr;
bool active = true;
