// An environment the user gives (--panorama, --faces, --environment) is what
// the object mirrors from the first frame: the one and six maps are ray cast
// from it while the Scene is built, and the T view of the first frame shows
// the cast front map.
#include "core/input.h"
#include "core/settings.h"
#include "core/user_files.h"
#include "envmap/sphere_map_capture.h"
#include "geometry/dxf_mesh.h"
#include "images/png_encoder.h"
#include "raycast/ray_cast_capture.h"
#include "scene/frame_state.h"
#include "scene_fixture.h"
#include "support/image_files.h"
#include "support/scratch_directory.h"
#include "textures/texture_loader.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Pixels = std::vector<unsigned char>;

// The T view: a 375-pixel square at (213, 113) of the 800 x 600 frame.
constexpr int viewLeft = 213, viewBottom = 113, viewSide = 375;
constexpr double pi = 3.14159265358979323846;

// Eight colours, one per octant of directions, so every map orientation
// shows several of them.
void octantColour(double x, double y, double z, unsigned char rgb[3])
{
    const int octant = (x > 0) + 2 * (y > 0) + 4 * (z > 0);
    const unsigned char colours[8][3] = {{220, 30, 30},  {30, 220, 30},  {30, 30, 220},   {220, 220, 30},
                                         {30, 220, 220}, {220, 30, 220}, {240, 240, 240}, {90, 60, 20}};
    std::copy(colours[octant], colours[octant] + 3, rgb);
}

// A 2:1 panorama: longitude across from -x through -z, +x, +z; latitude down from +y.
void writePanorama(const std::string& name)
{
    const int width = 256, height = 128;
    Pixels pixels(static_cast<size_t>(width) * height * 3);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const double longitude = ((i + 0.5) / width) * 2 * pi, latitude = pi / 2 - (j + 0.5) / height * pi;
            octantColour(std::cos(latitude) * -std::cos(longitude), std::sin(latitude),
                         std::cos(latitude) * -std::sin(longitude), &pixels[(static_cast<size_t>(j) * width + i) * 3]);
        }
    ASSERT_EQ(writePngImageFile(name, pixels.data(), width, height), RawWriteResult::written);
}

// Six skybox faces in one colour each.
void writeFaces(const std::string& folder)
{
    fs::create_directory(folder);
    const char* const names[6] = {"px", "nx", "py", "ny", "pz", "nz"};
    const unsigned char colours[6][3] = {{220, 30, 30},  {30, 220, 30},  {30, 30, 220},
                                         {220, 220, 30}, {30, 220, 220}, {220, 30, 220}};
    for (int face = 0; face < 6; ++face) {
        const Pixels pixels = twoBandPicture(32, 32, 16, colours[face], colours[(face + 1) % 6]);
        ASSERT_EQ(writePngImageFile(folder + "/" + names[face] + ".png", pixels.data(), 32, 32),
                  RawWriteResult::written);
    }
}

// The shipped cube's file with pictures of its own beside it.
void writeEnvironment(const std::string& folder)
{
    fs::create_directory(folder);
    fs::copy_file("data/environment_jpg.dxf", folder + "/room.dxf");
    const char* const names[6] = {"back", "top", "down", "right", "left", "front"};
    const unsigned char colours[6][3] = {{200, 60, 20},  {20, 200, 60},  {60, 20, 200},
                                         {200, 200, 20}, {20, 200, 200}, {200, 20, 200}};
    for (int face = 0; face < 6; ++face)
        writeWholeFile(folder + "/" + names[face] + ".jpg",
                       encodeJpeg(16, 16, twoBandPicture(16, 16, 8, colours[face], colours[(face + 2) % 6])));
}

Pixels textureImage(unsigned int texture)
{
    Pixels pixels(static_cast<size_t>(mapSize) * mapSize * 3);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

Pixels castMap(const DxfMesh& cube, MapOrientation orientation)
{
    glColor3f(1, 1, 1);
    const MeshEnvironment environment(cube);
    Pixels map(static_cast<size_t>(mapSize) * mapSize * 3);
    castSphereMap(environment, mapSize, Vec3(0, 0, 0), orientationMapTurn(orientation), map.data());
    return map;
}

// Mean channel difference between the T view's pixels and the map sampled
// where each pixel's centre falls, over the view's inner part (the clamped
// rim blends with the border).
double viewDifference(const Pixels& map)
{
    Pixels frame(static_cast<size_t>(viewSide) * viewSide * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewLeft, viewBottom, viewSide, viewSide, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    SampledImage image;
    if (!allocatePicture(image.picture, mapSize, mapSize)) return 255;
    std::copy(map.begin(), map.end(), image.picture.pixels.get());
    image.wrapS = image.wrapT = GL_CLAMP;
    long long total = 0, count = 0;
    for (int y = 8; y < viewSide - 8; ++y)
        for (int x = 8; x < viewSide - 8; ++x) {
            float rgb[3];
            sampleBilinear(image, (x + 0.5f) / viewSide, (y + 0.5f) / viewSide, rgb);
            const unsigned char* got = &frame[(static_cast<size_t>(y) * viewSide + x) * 3];
            for (int k = 0; k < 3; ++k) total += std::abs(int(got[k]) - int(std::lround(rgb[k] * 255)));
            count += 3;
        }
    return double(total) / count;
}

double meanDifference(const Pixels& a, const Pixels& b)
{
    long long total = 0;
    for (size_t k = 0; k < a.size(); ++k) total += std::abs(int(a[k]) - int(b[k]));
    return double(total) / a.size();
}

}  // namespace

TEST(GivenEnvironmentMaps, TheObjectMirrorsTheGivenEnvironmentFromTheFirstFrame)
{
    const struct {
        const char* name;
        std::function<void()> give;
    } cases[] = {
        {"panorama",
         [] {
             writePanorama("sky.png");
             environmentSkyPanorama = "sky.png";
         }},
        {"faces",
         [] {
             writeFaces("sky");
             environmentSkyFaces = "sky";
         }},
        {"environment",
         [] {
             writeEnvironment("room");
             userEnvironmentPath = "room/room.dxf";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch(true);
        frameState = FrameState();
        frameState.rotationSpeed[1] = 0;
        c.give();
        SceneFixture fixture;
        const bool built = fixture.build();
        environmentSkyPanorama.clear();
        environmentSkyFaces.clear();
        userEnvironmentPath.clear();
        ASSERT_TRUE(built);
        Scene& scene = *fixture.scene;

        const Pixels front = castMap(*scene.environmentMesh, MapOrientation::front);
        EXPECT_TRUE(textureImage(scene.sphereMapTexture) == front);
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(textureImage(scene.sixMapTextures[i]) ==
                        castMap(*scene.environmentMesh, static_cast<MapOrientation>(i)))
                << "map " << i;

        keys['T'] = true;
        fixture.frame();
        keys['T'] = false;
        EXPECT_LT(viewDifference(front), 2.0);
        // Not by chance: the front map from data/ looks nothing like it.
        unsigned int shipped = 0;
        ASSERT_TRUE(loadTexture("spheremap_front.jpg", &shipped, nullptr));
        EXPECT_GT(meanDifference(front, textureImage(shipped)), 20.0);
        glDeleteTextures(1, &shipped);
    }
    frameState = FrameState();
}
