// Making a window with a current GL context through the platform layer, step
// by step, and releasing it again: the one way the program, the tools, the
// tests and the benchmarks open their windows (on the desktop or offscreen).
#pragma once

#include "platform/platform.h"

#include <cstdint>

// The window and contexts one opening makes; null where a step didn't happen.
struct ContextWindow {
    WindowHandle window = nullptr;
    DeviceContext deviceContext = nullptr;
    GlContext glContext = nullptr;
};

struct ContextWindowRequest {
    const char* className = nullptr;  // a class the caller has registered
    const char* title = "Lumivane";
    int width = 800, height = 600;  // the client area
    uint32_t style = stylePopup;
    uint32_t exStyle = 0;
    int colorBits = 32;  // a depth that doesn't fit a byte asks for none at all
    Instance instance = nullptr;
};

// The steps in the order they are made.
enum class ContextWindowStep {
    createWindow,
    getDeviceContext,
    choosePixelFormat,
    setPixelFormat,
    createGlContext,
    makeCurrent,
    done,
};

// Sizes the window so its client area is width x height for the style, makes
// it, gets its device context, chooses and sets a double-buffered RGBA pixel
// format with a 16-bit depth buffer, makes the GL context and makes it
// current. Writes each handle into `made` as soon as it exists, so a caller
// whose opening stopped can release what was made. Returns the step that
// failed, or done.
ContextWindowStep openContextWindow(const ContextWindowRequest& request, ContextWindow& made);

// Releases the context (made not current first), the device context and the
// window, whichever exist, and empties `made`. Silent: callers that report
// each release do it themselves.
void closeContextWindow(ContextWindow& made);

// For tools, tests and benchmarks: starts the platform (headless when asked),
// registers a plain window class and opens a width x height popup window with
// a current context. False, with the failing step on standard error, when
// anything fails; what was made is released.
bool openPlainContextWindow(int width, int height, bool headless, ContextWindow& made);
// Releases the window, unregisters the class and stops the platform.
void closePlainContextWindow(ContextWindow& made);

// The same as the program's main window: fills hInstance, hWnd, hDC and hRC
// (for tools and benchmarks that build a Scene without the program's shell).
bool openPlainMainWindow(int width, int height, bool headless);
void closePlainMainWindow();
