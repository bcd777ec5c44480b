// The frame's GL error check: silent when off, the first error reported once
// with the step it followed.
#include "scene/gl_check.h"
#include "support/gl_test_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

TEST(GlCheck, ReportsTheFirstErrorOnceWithItsStep)
{
    ensureGlContext();
    while (glGetError() != GL_NO_ERROR) {}
    resetGlErrorCheck();

    // Off: nothing is read, the error stays for whoever looks next.
    checkGlErrors = false;
    glEnable(0x7FFF);
    EXPECT_TRUE(checkGlError("off"));
    EXPECT_FALSE(glErrorSeen());
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));

    checkGlErrors = true;
    EXPECT_TRUE(checkGlError("clean step"));
    testing::internal::CaptureStderr();
    glEnable(0x7FFF);
    glMatrixMode(0x7FFF);
    EXPECT_FALSE(checkGlError("first step"));
    glPopMatrix();
    glPopMatrix();  // stack underflow
    EXPECT_FALSE(checkGlError("second step"));
    EXPECT_TRUE(checkGlError("after both"));  // the flags were drained
    std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported, "lumivane: GL error 0x0500 after first step\n");
    EXPECT_TRUE(glErrorSeen());
    EXPECT_STREQ(firstGlErrorStep(), "first step");

    checkGlErrors = false;
    resetGlErrorCheck();
    EXPECT_FALSE(glErrorSeen());
}
