// C and Y on a GL without cube maps (Mesa told to offer GL 1.2 without the
// cube-map extensions): the object stays as it was, the status line says why
// for the notices' time, and the split view shows the sphere map in the middle.
#include "core/gl_extensions.h"
#include "core/input.h"
#include "scene/frame_state.h"
#include "scene/gl_check.h"
#include "scene/see_why.h"
#include "scene/see_why_views.h"
#include "scene_fixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The status line's rows 1 and 2 (y 552 to 584): the notice's and the mode's.
std::vector<unsigned char> noticeRows()
{
    std::vector<unsigned char> pixels(800 * 32 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 552, 800, 32, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST(NoCubeMaps, TheKeySaysSoAndChangesNothing)
{
    SceneFixture fixture;
    checkGlErrors = true;
    resetGlErrorCheck();
    frameState = FrameState();
    for (float& speed : frameState.rotationSpeed) speed = 0;
    ASSERT_TRUE(fixture.build());
    ASSERT_FALSE(cubeMapsAvailable()) << "the GL was meant to offer no cube maps";
    // Building the Scene on this GL leaves an error of its own; the frames are what is checked.
    while (glGetError() != GL_NO_ERROR) {}
    fixture.frame();
    fixture.frame();
    const std::vector<unsigned char> quiet = noticeRows();

    keys['C'] = true;
    fixture.frame();
    EXPECT_FALSE(keys['C']);
    EXPECT_EQ(frameState.rendering, ObjectRendering::textureGeneration);
    EXPECT_EQ(fixture.scene->notice, cubeMapsMissingText);
    fixture.frame();
    EXPECT_NE(noticeRows(), quiet) << "the notice is on the status line";
    for (int k = 0; k < Scene::noticeDuration * 50 + 2; ++k) fixture.frame(50);
    EXPECT_EQ(noticeRows(), quiet) << "the notice is gone after its time";

    keys['Y'] = true;
    fixture.frame();
    EXPECT_TRUE(frameState.splitView);
    fixture.frame();
    EXPECT_FALSE(glErrorSeen()) << "after " << firstGlErrorStep();
    checkGlErrors = false;
}

}  // namespace
