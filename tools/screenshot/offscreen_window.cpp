// The headless window of the screenshot tool and the benchmarks.
#include "offscreen_window.h"
#include "core/window_handles.h"

#include "app/gl_window.h"
#include "platform/platform.h"

#include <cstdio>

namespace {

const char* const className = "LumivaneOffscreen";

intptr_t offscreenWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return defWindowProc(window, message, wParam, lParam);
}

// Returns false so that a failing step can report itself and end openOffscreenWindow in a single
// return statement.
bool fail(const char* step)
{
    std::fprintf(stderr, "offscreen window: %s failed\n", step);
    return false;
}

}  // namespace

// A failing step returns at once, leaving the handles made so far in the globals hWnd, hDC and
// hRC, where closeOffscreenWindow looks for them.
bool openOffscreenWindow(int width, int height)
{
    if (!platformStart(true)) return fail("platformStart");
    WindowClass windowClass{};
    windowClass.size = sizeof(WindowClass);
    windowClass.windowProc = offscreenWindowProc;
    windowClass.instance = platformInstance();
    windowClass.className = className;
    if (!registerWindowClass(windowClass)) return fail("registerWindowClass");
    hInstance = platformInstance();
    hWnd = createWindow(0, className, "Lumivane", stylePopup, 0, 0, width, height, nullptr, hInstance);
    if (!hWnd) return fail("createWindow");
    hDC = getDeviceContext(hWnd);
    if (!hDC) return fail("getDeviceContext");
    PixelFormatDescriptor descriptor{};
    descriptor.size = sizeof(descriptor);
    descriptor.version = 1;
    descriptor.flags = pixelDrawToWindow | pixelSupportOpenGl | pixelDoubleBuffer;
    descriptor.pixelType = pixelTypeRgba;
    descriptor.colorBits = 32;
    descriptor.depthBits = 16;
    int format = choosePixelFormat(hDC, descriptor);
    if (!format) return fail("choosePixelFormat");
    // The context is created for the device context's pixel format, so the format has to be set
    // before createGlContext.
    if (!setPixelFormat(hDC, format, descriptor)) return fail("setPixelFormat");
    hRC = createGlContext(hDC);
    if (!hRC) return fail("createGlContext");
    if (!makeGlContextCurrent(hDC, hRC)) return fail("makeGlContextCurrent");
    return true;
}

// Takes things down in the reverse order of opening: the context stops being current before it is
// deleted, the device context is released while its window still exists, and the class goes only
// after its window.
void closeOffscreenWindow()
{
    makeGlContextCurrent(nullptr, nullptr);
    if (hRC) deleteGlContext(hRC);
    if (hDC) releaseDeviceContext(hWnd, hDC);
    if (hWnd) destroyWindow(hWnd);
    unregisterWindowClass(className, platformInstance());
    // Clearing the globals keeps stale handles from being used, and a later close skips the three
    // guarded releases.
    hRC = nullptr;
    hDC = nullptr;
    hWnd = nullptr;
    platformStop();
}
