// Opens one offscreen window with a GL context through the platform layer.
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

namespace {

WindowHandle window = nullptr;
DeviceContext deviceContext = nullptr;
GlContext glContext = nullptr;

intptr_t testWindowProc(WindowHandle w, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return defWindowProc(w, message, wParam, lParam);
}

}  // namespace

void ensureGlContext(int width, int height)
{
    if (glContext) {
        makeGlContextCurrent(deviceContext, glContext);
        return;
    }
    ASSERT_TRUE(platformStart(true));
    WindowClass windowClass{};
    windowClass.size = sizeof(WindowClass);
    windowClass.windowProc = testWindowProc;
    windowClass.instance = platformInstance();
    windowClass.className = "LumivaneTest";
    registerWindowClass(windowClass);
    Rect rect{0, 0, width, height};
    adjustWindowRect(rect, stylePopup, false, 0);
    window = createWindow(0, "LumivaneTest", "test", stylePopup, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                          nullptr, platformInstance());
    ASSERT_NE(window, nullptr);
    deviceContext = getDeviceContext(window);
    PixelFormatDescriptor descriptor{};
    descriptor.size = sizeof(descriptor);
    descriptor.version = 1;
    descriptor.flags = pixelDrawToWindow | pixelSupportOpenGl | pixelDoubleBuffer;
    descriptor.pixelType = pixelTypeRgba;
    descriptor.colorBits = 32;
    descriptor.depthBits = 16;
    int format = choosePixelFormat(deviceContext, descriptor);
    ASSERT_NE(format, 0);
    ASSERT_TRUE(setPixelFormat(deviceContext, format, descriptor));
    glContext = createGlContext(deviceContext);
    ASSERT_NE(glContext, nullptr);
    ASSERT_TRUE(makeGlContextCurrent(deviceContext, glContext));
}

WindowHandle testWindow() { return window; }
DeviceContext testDeviceContext() { return deviceContext; }
