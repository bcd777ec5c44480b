// Captures in a window smaller than the map on a GL without framebuffer
// objects: refused with a message, nothing undefined saved, view restored.
#include "core/settings.h"
#include "core/window_handles.h"
#include "envmap/sphere_map_capture.h"

#include "app/gl_window.h"
#include "capture_checks.h"
#include "geometry/dxf_mesh.h"
#include "platform/platform_fake.h"
#include "support/gl_test_context.h"
#include "support/portable.h"
#include "support/scratch_directory.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace {

// Mesa is told to offer GL 2.1 without framebuffer objects; this must happen
// before the first context of the process is made. (Under Wine, Mesa reads the
// environment the process started with: CTest sets the same variables.)
const bool withoutFramebuffers = [] {
    setEnvironment("MESA_GL_VERSION_OVERRIDE", "2.1");
    setEnvironment("MESA_EXTENSION_OVERRIDE", "-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object");
    return true;
}();

constexpr int windowWidth = 200, windowHeight = 150;

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

TEST(NoFramebuffer, CaptureIsRefusedAndTheViewRestored)
{
    ASSERT_TRUE(withoutFramebuffers);
    ensureGlContext(windowWidth, windowHeight);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (std::strncmp(reinterpret_cast<const char*>(glGetString(GL_VERSION)), "2.1", 3) != 0 ||
        std::strstr(extensions, "_framebuffer_object"))
        GTEST_SKIP() << "this GL can't be made to hide its framebuffer objects";

    ScratchDirectory scratch;
    writeWholeFile("empty.dxf", "0\nSECTION\n0\nEOF\n");
    DxfMesh environment("empty.dxf");
    const CaptureWindow window{nullptr, nullptr, windowWidth, windowHeight};

    fakeReset();
    unsigned int textures[6];
    for (unsigned int& texture : textures) texture = makeMarkerTexture(1, 2, 3);
    captureSphereMap(Vec3(0, 0, 0), textures[0], environment, window);
    ASSERT_EQ(fakeMessageBoxes().size(), 1u);
    EXPECT_NE(fakeMessageBoxes()[0].text.find("256 x 256"), std::string::npos) << fakeMessageBoxes()[0].text;
    EXPECT_FALSE(exists("spheremap.raw"));
    expectScreenView(currentViewState(), windowWidth, windowHeight);

    fakeReset();
    CaptureResult result = tryCaptureSixSphereMaps(
        Vec3(0, 0, 0), textures, environment, CaptureWindow{nullptr, testDeviceContext(), windowWidth, windowHeight});
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.tellUser);
    EXPECT_TRUE(fakeMessageBoxes().empty()) << "the try variant leaves telling to its caller";
    for (const char* name : sixMapFileNames) EXPECT_FALSE(exists(name)) << name;
    expectScreenView(currentViewState(), windowWidth, windowHeight);
    for (unsigned int texture : textures) {
        int width = 0, height = 0;
        textureImage(texture, width, height);
        EXPECT_EQ(width, 1) << "no texture gets an undefined map";
    }
    glDeleteTextures(6, textures);
}
