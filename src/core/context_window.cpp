// Window, device context, pixel format and GL context, in that order.
#include "core/context_window.h"

#include "core/window_handles.h"

#include <climits>
#include <cstdio>

namespace {

// Registration, window creation and unregistration all use this one name, so the three have to
// agree.
const char* const plainClassName = "LumivanePlain";

// Indexed by int(step), so the order has to follow ContextWindowStep. done has no entry and must
// not be looked up here.
const char* const stepNames[] = {"createWindow",   "getDeviceContext", "choosePixelFormat",
                                 "setPixelFormat", "createGlContext",  "makeGlContextCurrent"};

// A window side from a rectangle, held in the int range (absurd sizes from
// the settings file must not overflow; createWindow refuses them).
int side(int32_t low, int32_t high)
{
    // Subtracting in 64 bits keeps the difference exact: low -8 and high 2147483647 give
    // 2147483655, which is then held at INT_MAX.
    long long length = static_cast<long long>(high) - low;
    if (length > INT_MAX) return INT_MAX;
    if (length < INT_MIN) return INT_MIN;
    return int(length);
}

intptr_t plainWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return defWindowProc(window, message, wParam, lParam);
}

}  // namespace

// Expects `made` to be empty, since its handles are overwritten without being released. Each early
// return leaves the earlier handles in place for closeContextWindow.
ContextWindowStep openContextWindow(const ContextWindowRequest& request, ContextWindow& made)
{
    // The client area starts at 0, 0, so a frame can push left and top below zero. The window's
    // size is therefore the difference of the edges: -8 to 808 makes 816, not 808.
    Rect windowRect{0, 0, request.width, request.height};
    adjustWindowRect(windowRect, request.style, false, request.exStyle);
    made.window = createWindow(request.exStyle, request.className, request.title, request.style, 0, 0,
                               side(windowRect.left, windowRect.right), side(windowRect.top, windowRect.bottom),
                               nullptr, request.instance);
    if (!made.window) return ContextWindowStep::createWindow;

    PixelFormatDescriptor descriptor{};
    descriptor.size = sizeof(PixelFormatDescriptor);
    descriptor.version = 1;
    descriptor.flags = pixelDrawToWindow | pixelSupportOpenGl | pixelDoubleBuffer;
    descriptor.pixelType = pixelTypeRgba;
    // The range test comes before the narrowing, as a bare cast would turn 257 into 1 and -1 into
    // 255.
    descriptor.colorBits = (request.colorBits >= 0 && request.colorBits <= 255) ? uint8_t(request.colorBits) : 0;
    descriptor.depthBits = 16;
    descriptor.layerType = layerMainPlane;

    made.deviceContext = getDeviceContext(made.window);
    if (!made.deviceContext) return ContextWindowStep::getDeviceContext;
    int pixelFormat = choosePixelFormat(made.deviceContext, descriptor);
    if (!pixelFormat) return ContextWindowStep::choosePixelFormat;
    if (!setPixelFormat(made.deviceContext, pixelFormat, descriptor)) return ContextWindowStep::setPixelFormat;
    made.glContext = createGlContext(made.deviceContext);
    if (!made.glContext) return ContextWindowStep::createGlContext;
    if (!makeGlContextCurrent(made.deviceContext, made.glContext)) return ContextWindowStep::makeCurrent;
    return ContextWindowStep::done;
}

// Undoes the opening in reverse, as the device context is released through its window and so has
// to go first.
void closeContextWindow(ContextWindow& made)
{
    if (made.glContext) {
        makeGlContextCurrent(nullptr, nullptr);
        deleteGlContext(made.glContext);
    }
    if (made.deviceContext) releaseDeviceContext(made.window, made.deviceContext);
    if (made.window) destroyWindow(made.window);
    // With all handles null again, a second call does nothing.
    made = ContextWindow();
}

// Each failure undoes just what was reached, so closePlainContextWindow pairs only with a true
// return.
bool openPlainContextWindow(int width, int height, bool headless, ContextWindow& made)
{
    if (!platformStart(headless)) {
        std::fprintf(stderr, "lumivane: no video driver for the window\n");
        return false;
    }
    WindowClass windowClass{};
    windowClass.size = sizeof(WindowClass);
    windowClass.windowProc = plainWindowProc;
    windowClass.instance = platformInstance();
    windowClass.className = plainClassName;
    if (!registerWindowClass(windowClass)) {
        std::fprintf(stderr, "lumivane: registerWindowClass failed\n");
        platformStop();
        return false;
    }
    ContextWindowRequest request;
    request.className = plainClassName;
    request.width = width;
    request.height = height;
    request.instance = platformInstance();
    ContextWindowStep step = openContextWindow(request, made);
    // Past this return the step is a failed one, so it has a name in stepNames.
    if (step == ContextWindowStep::done) return true;
    std::fprintf(stderr, "lumivane: %s failed for a %d x %d window\n", stepNames[int(step)], width, height);
    closePlainContextWindow(made);
    return false;
}

// The class goes after the window that uses it, and the platform last because both calls before it
// need it.
void closePlainContextWindow(ContextWindow& made)
{
    closeContextWindow(made);
    unregisterWindowClass(plainClassName, platformInstance());
    platformStop();
}

namespace {
// Owns the main window's handles; hWnd, hDC and hRC are copies. There is one slot, so close it
// before opening again.
ContextWindow mainWindow;
}

// On failure the global handles keep their earlier values.
bool openPlainMainWindow(int width, int height, bool headless)
{
    if (!openPlainContextWindow(width, height, headless, mainWindow)) return false;
    hInstance = platformInstance();
    hWnd = mainWindow.window;
    hDC = mainWindow.deviceContext;
    hRC = mainWindow.glContext;
    return true;
}

void closePlainMainWindow()
{
    // Releases through mainWindow, not the globals, which are then cleared so no stale handle
    // remains; hInstance keeps its value.
    closePlainContextWindow(mainWindow);
    hWnd = nullptr;
    hDC = nullptr;
    hRC = nullptr;
}
