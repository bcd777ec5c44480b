// Opens one offscreen window with a GL context through the platform layer.
#include "support/gl_test_context.h"

#include "core/context_window.h"

#include <gtest/gtest.h>

namespace {

ContextWindow made;

}  // namespace

void ensureGlContext(int width, int height)
{
    if (made.glContext) {
        makeGlContextCurrent(made.deviceContext, made.glContext);
        return;
    }
    ASSERT_TRUE(openPlainContextWindow(width, height, true, made));
}

WindowHandle testWindow() { return made.window; }
DeviceContext testDeviceContext() { return made.deviceContext; }
