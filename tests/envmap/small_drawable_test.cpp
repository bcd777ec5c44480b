// Captures in a window smaller than the map: the map is rendered offscreen
// and is as right as in a large window.
#include "core/gl_extensions.h"
#include "core/settings.h"
#include "envmap/map_render_target.h"
#include "envmap/sphere_map_capture.h"

#include "capture_checks.h"
#include "geometry/dxf_mesh.h"
#include "platform/platform_fake.h"
#include "support/gl_test_context.h"
#include "support/scratch_directory.h"
#include "support/test_environment.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {
// The 256 x 256 map is larger than this window both ways, so the back buffer can't hold it.
constexpr int windowWidth = 200, windowHeight = 150;
}

TEST(SmallDrawable, ChoosesTheBackBufferOnlyWhenTheMapFits)
{
    ensureGlContext(windowWidth, windowHeight);
    struct Case {
        int width, height;
        bool ready, offscreen;
    };
    // 200 x 150 fits exactly, so the limit is inclusive; 200 x 151 is one row too tall and must go
    // offscreen although its width fits.
    const Case cases[] = {
        {200, 150, true, false}, {64, 64, true, false},          {256, 256, true, true},
        {200, 151, true, true},  {100000, 100000, false, false},  // larger than any framebuffer the GL offers
    };
    for (const Case& test : cases) {
        // Lives for one pass of the loop, so each target is destroyed before the next is made and
        // before the last binding check.
        MapRenderTarget target(test.width, test.height);
        EXPECT_EQ(target.ready(), test.ready) << test.width << " x " << test.height;
        EXPECT_EQ(target.offscreen(), test.offscreen) << test.width << " x " << test.height;
        EXPECT_EQ(target.problem().empty(), test.ready);
        // -1 is not a framebuffer name: if the GL rejects the query it stays, and the cases that
        // expect 0 fail.
        GLint bound = -1;
        glGetIntegerv(0x8CA6, &bound);  // GL_FRAMEBUFFER_BINDING
        EXPECT_EQ(bound != 0, test.offscreen);
    }
    GLint bound = -1;
    glGetIntegerv(0x8CA6, &bound);
    EXPECT_EQ(bound, 0) << "the window's framebuffer is bound again afterwards";
}

TEST(SmallDrawable, CaptureIsRenderedWholeOffscreen)
{
    ensureGlContext(windowWidth, windowHeight);
    detectEdgeClamp();  // as the Scene does before it loads textures
    fakeReset();
    ScratchDirectory scratch;
    DxfMesh environment(writeTestEnvironment(scratch.path()).c_str());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Starts at one texel, so a width of mapSize below proves that the capture replaced the image.
    unsigned int texture = makeMarkerTexture(1, 2, 3);
    captureSphereMap(Vec3(0, 0, 0), texture, environment, CaptureWindow{nullptr, nullptr, windowWidth, windowHeight});
    EXPECT_TRUE(fakeMessageBoxes().empty());
    expectScreenView(currentViewState(), windowWidth, windowHeight);

    int width = 0, height = 0;
    std::vector<unsigned char> map = textureImage(texture, width, height);
    // Stops here on a wrong size, since the checks below index the pixels as mapSize x mapSize.
    ASSERT_EQ(width, mapSize);
    EXPECT_TRUE(bottomFirst(readWholeFile("spheremap.raw"), mapSize, mapSize) == map);
    EXPECT_EQ(discMismatches(map, mapSize), 0);
    int checked = 0;
    std::string report;
    // The 1 selects the front orientation, which a single capture uses.
    EXPECT_EQ(referenceMismatches(map, mapSize, 1, 3, 0.02, checked, report), 0) << report;
    glDeleteTextures(1, &texture);
}
