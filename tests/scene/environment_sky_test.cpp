// --faces and --panorama in the window: the Scene paints the sky on its
// environment cube, each skybox face on its side, upright and unmirrored; a
// sky that can't be read stops the Scene with a message.
#include "core/load_error.h"
#include "core/settings.h"
#include "geometry/dxf_mesh.h"
#include "images/png_encoder.h"
#include "platform/platform_fake.h"
#include "scene_fixture.h"
#include "support/scratch_directory.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Colour {
    int r, g, b;
};

// Face f of the px naming in its own colour; the front face (pz) has a red
// left half, the top face (py) a green lower half.
std::vector<unsigned char> skyFace(int face, int side)
{
    const Colour colours[6] = {{200, 40, 40},  {40, 200, 40},  {40, 40, 200},
                               {200, 200, 40}, {40, 200, 200}, {200, 40, 200}};
    std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 3);
    for (int j = 0; j < side; ++j)  // rows from the top
        for (int i = 0; i < side; ++i) {
            Colour c = colours[face];
            if (face == 4 && i < side / 2) c = {255, 0, 0};
            if (face == 2 && j >= side / 2) c = {0, 255, 0};
            unsigned char* p = &pixels[(static_cast<size_t>(j) * side + i) * 3];
            p[0] = static_cast<unsigned char>(c.r), p[1] = static_cast<unsigned char>(c.g),
            p[2] = static_cast<unsigned char>(c.b);
        }
    return pixels;
}

// Texel (s, t) of the level's texture, t from the bottom.
Colour texel(const DxfLevel& level, double s, double t)
{
    glBindTexture(GL_TEXTURE_2D, level.texture);
    int width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    const unsigned char* p = &pixels[(static_cast<size_t>(t * height) * width + static_cast<size_t>(s * width)) * 3];
    return {p[0], p[1], p[2]};
}

const DxfLevel* levelNamed(const DxfMesh& mesh, const char* name)
{
    for (const DxfLevel& level : mesh.levels)
        if (level.faceCount > 0 && std::strcmp(level.name, name) == 0) return &level;
    return nullptr;
}

void expectColour(const Colour& got, const Colour& expected, const char* where)
{
    EXPECT_NEAR(got.r, expected.r, 6) << where;
    EXPECT_NEAR(got.g, expected.g, 6) << where;
    EXPECT_NEAR(got.b, expected.b, 6) << where;
}

}  // namespace

TEST(EnvironmentSky, EachSkyboxFaceLandsOnItsSideUprightAndUnmirrored)
{
    ScratchDirectory scratch(true);
    std::filesystem::create_directory("sky");
    const char* const names[6] = {"px", "nx", "py", "ny", "pz", "nz"};
    for (int face = 0; face < 6; ++face)
        ASSERT_EQ(writePngImageFile(std::string("sky/") + names[face] + ".png", skyFace(face, 64).data(), 64, 64),
                  RawWriteResult::written);
    environmentSkyFaces = "sky";
    SceneFixture fixture;
    const bool built = fixture.build();
    environmentSkyFaces.clear();
    ASSERT_TRUE(built);
    const DxfMesh& cube = *fixture.scene->environmentMesh;
    // The environment's pictures lie with s growing to the viewer's right
    // seen from inside and t upward (top: t toward +z, away from the front).
    const struct {
        const char* level;
        double s, t;
        Colour expected;
    } cases[] = {
        {"right.jpg", 0.5, 0.5, {200, 40, 40}}, {"left.jpg", 0.5, 0.5, {40, 200, 40}},
        {"down.jpg", 0.5, 0.5, {200, 200, 40}}, {"back.jpg", 0.5, 0.5, {200, 40, 200}},
        {"front.jpg", 0.25, 0.5, {255, 0, 0}},  {"front.jpg", 0.75, 0.5, {40, 200, 200}},
        {"top.jpg", 0.5, 0.25, {0, 255, 0}},    {"top.jpg", 0.5, 0.75, {40, 40, 200}},
    };
    for (const auto& c : cases) {
        const DxfLevel* level = levelNamed(cube, c.level);
        ASSERT_NE(level, nullptr) << c.level;
        expectColour(texel(*level, c.s, c.t), c.expected, c.level);
    }
}

TEST(EnvironmentSky, ASkyThatCantBeReadStopsTheSceneWithAMessage)
{
    ScratchDirectory scratch(true);
    environmentSkyPanorama = "missing.png";
    SceneFixture fixture;
    EXPECT_FALSE(fixture.build());
    environmentSkyPanorama.clear();
    ASSERT_FALSE(fakeMessageBoxes().empty());
    EXPECT_NE(fakeMessageBoxes().back().text.find("can't open missing.png"), std::string::npos)
        << fakeMessageBoxes().back().text;
    loadError = 0;
}
