// --spheremap and --spheremaps in the window: a sphere map or matcap from
// another tool shows on the object as it does there (its top up, its left
// left), in the T view the same way round, the six maps each in its place,
// and a picture or folder that can't be used stops the Scene with a message.
#include "core/input.h"
#include "core/load_error.h"
#include "core/settings.h"
#include "core/user_files.h"
#include "images/hdr_file.h"
#include "images/png_encoder.h"
#include "platform/platform_fake.h"
#include "scene/frame_state.h"
#include "scene_fixture.h"
#include "support/image_files.h"
#include "support/scratch_directory.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Colour {
    int r, g, b;
};

const Colour topLeft{220, 30, 30}, topRight{30, 220, 30}, bottomLeft{30, 30, 220}, bottomRight{220, 220, 30};

// A matcap whose four quadrants differ, top row first as files store it.
std::vector<unsigned char> quadrantPicture(int side)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 3);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const bool top = j < side / 2, left = i < side / 2;
            const Colour c = top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight);
            unsigned char* p = &pixels[(static_cast<size_t>(j) * side + i) * 3];
            p[0] = static_cast<unsigned char>(c.r), p[1] = static_cast<unsigned char>(c.g);
            p[2] = static_cast<unsigned char>(c.b);
        }
    return pixels;
}

std::vector<unsigned char> plainPicture(int width, int height, const Colour& c)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    for (size_t k = 0; k < pixels.size(); k += 3)
        pixels[k] = static_cast<unsigned char>(c.r), pixels[k + 1] = static_cast<unsigned char>(c.g),
        pixels[k + 2] = static_cast<unsigned char>(c.b);
    return pixels;
}

// Whether the colour is a weighted mean of the four quadrants' colours: with
// 30 and 220 as the two levels, blue gives the lower left's weight, red and
// green the sums with the lower right's, and all four weights lie in 0..1.
bool isQuadrantBlend(const Colour& c)
{
    const double red = (c.r - 30) / 190.0, green = (c.g - 30) / 190.0, blue = (c.b - 30) / 190.0;
    const double lowerRight = red + green + blue - 1;
    const double weights[4] = {red - lowerRight, green - lowerRight, blue, lowerRight};
    constexpr double tolerance = 0.08;
    for (double w : weights)
        if (w < -tolerance || w > 1 + tolerance) return false;
    return true;
}

// The frame's pixel at (x, y), y from the bottom of the 800 x 600 frame.
Colour framePixel(int x, int y)
{
    unsigned char p[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

// Level 0's centre texel of a texture.
Colour textureCentre(unsigned int texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    int width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    const unsigned char* p = &pixels[(static_cast<size_t>(height / 2) * width + width / 2) * 3];
    return {p[0], p[1], p[2]};
}

void expectColour(const Colour& got, const Colour& expected, int tolerance, const std::string& where)
{
    EXPECT_NEAR(got.r, expected.r, tolerance) << where;
    EXPECT_NEAR(got.g, expected.g, tolerance) << where;
    EXPECT_NEAR(got.b, expected.b, tolerance) << where;
}

// A still sphere (or another object) under the given mode, one map or six,
// keys held; the second frame after building, since the first is lit.
void drawFrames(SceneFixture& fixture, int objectIndex, int texGenMode, bool useSixMaps, const char* held = "")
{
    frameState = FrameState();
    frameState.objectIndex = objectIndex;
    frameState.texGenMode = texGenMode;
    frameState.useSixMaps = useSixMaps;
    frameState.rotationSpeed[1] = 0;
    for (const char* key = held; *key; ++key) keys[unsigned(*key)] = true;
    fixture.frame();
    fixture.frame();
    for (const char* key = held; *key; ++key) keys[unsigned(*key)] = false;
}

// Clears what a test set for the Scene.
struct UserMapsReset {
    ~UserMapsReset()
    {
        userSphereMapPath.clear();
        userSphereMapsFolder.clear();
        userFileFailed = false;
        frameState = FrameState();
        loadError = 0;
    }
};

}  // namespace

TEST(UserSphereMaps, AMatcapShowsOnTheObjectTopUpAndLeftLeftAndInTheTView)
{
    ScratchDirectory scratch(true);
    UserMapsReset reset;
    writeWholeFile("matcap.png", encodePng(64, 64, quadrantPicture(64)));
    userSphereMapPath = "matcap.png";
    SceneFixture fixture;
    ASSERT_TRUE(fixture.build());

    // The sphere (object 1) fills the frame's middle; its upper left part
    // mirrors the picture's upper left quadrant, and so on.
    drawFrames(fixture, 1, 2, false);
    const int x = 400, y = 300, d = 70;
    expectColour(framePixel(x - d, y + d), topLeft, 30, "sphere, upper left");
    expectColour(framePixel(x + d, y + d), topRight, 30, "sphere, upper right");
    expectColour(framePixel(x - d, y - d), bottomLeft, 30, "sphere, lower left");
    expectColour(framePixel(x + d, y - d), bottomRight, 30, "sphere, lower right");

    // The T view: the 375-pixel square from (213, 113), the picture upright.
    drawFrames(fixture, 8, 2, false, "T");
    expectColour(framePixel(213 + 90, 113 + 285), topLeft, 10, "T view, upper left");
    expectColour(framePixel(213 + 285, 113 + 285), topRight, 10, "T view, upper right");
    expectColour(framePixel(213 + 90, 113 + 90), bottomLeft, 10, "T view, lower left");
    expectColour(framePixel(213 + 285, 113 + 90), bottomRight, 10, "T view, lower right");

    // Object- and eye-linear generation and the model's place (object 2)
    // show the same picture: every pixel of the object's middle is a blend
    // of its four colours, as filtering makes them.
    for (int mode : {0, 1, 2})
        for (int object : {1, 2}) {
            drawFrames(fixture, object, mode, false);
            for (int dy = -40; dy <= 40; dy += 20)
                for (int dx = -40; dx <= 40; dx += 20) {
                    const Colour got = framePixel(x + dx, y + dy);
                    EXPECT_TRUE(isQuadrantBlend(got)) << "mode " << mode << ", object " << object << " at " << dx << ","
                                                      << dy << ": " << got.r << "," << got.g << "," << got.b;
                }
        }
}

TEST(UserSphereMaps, SixMapsFromAFolderEachInItsPlace)
{
    ScratchDirectory scratch(true);
    UserMapsReset reset;
    std::filesystem::create_directory("maps");
    const char* const names[6] = {"left", "front", "right", "back", "top", "down"};
    const Colour colours[6] = {{200, 40, 40},  {40, 200, 40},  {40, 40, 200},
                               {200, 200, 40}, {40, 200, 200}, {200, 40, 200}};
    for (int i = 0; i < 6; ++i) {
        // Both file formats, and another side than the program's maps.
        const std::string path = std::string("maps/spheremap_") + names[i] + (i % 2 ? ".png" : ".jpg");
        const std::vector<unsigned char> pixels = plainPicture(128, 128, colours[i]);
        writeWholeFile(path, i % 2 ? encodePng(128, 128, pixels) : encodeJpeg(128, 128, pixels));
    }
    userSphereMapsFolder = "maps";
    SceneFixture fixture;
    ASSERT_TRUE(fixture.build());
    for (int i = 0; i < 6; ++i) expectColour(textureCentre(fixture.scene->sixMapTextures[i]), colours[i], 4, names[i]);
    // The front map is the single map too.
    expectColour(textureCentre(fixture.scene->sphereMapTexture), colours[1], 4, "single");
    // In its reset pose the camera looks at the front map.
    drawFrames(fixture, 1, 2, true);
    expectColour(framePixel(400, 300), colours[1], 12, "sphere with six maps");
    fixture.destroy();

    // A single map given beside them is the single map.
    writeWholeFile("one.png", encodePng(32, 32, plainPicture(32, 32, {250, 250, 250})));
    userSphereMapPath = "one.png";
    ASSERT_TRUE(fixture.build());
    expectColour(textureCentre(fixture.scene->sphereMapTexture), {250, 250, 250}, 4, "single beside six");
    expectColour(textureCentre(fixture.scene->sixMapTextures[1]), colours[1], 4, "front beside single");
}

TEST(UserSphereMaps, AMapGivenWinsOverTheMapsCastFromAGivenSky)
{
    ScratchDirectory scratch(true);
    UserMapsReset reset;
    writeWholeFile("sky.png", encodePng(64, 32, plainPicture(64, 32, {40, 40, 200})));
    writeWholeFile("one.png", encodePng(32, 32, plainPicture(32, 32, {250, 250, 250})));
    environmentSkyPanorama = "sky.png";
    userSphereMapPath = "one.png";
    SceneFixture fixture;
    const bool built = fixture.build();
    environmentSkyPanorama.clear();
    ASSERT_TRUE(built);
    expectColour(textureCentre(fixture.scene->sphereMapTexture), {250, 250, 250}, 4, "the user's single map");
    // The six not given stay those cast from the sky.
    expectColour(textureCentre(fixture.scene->sixMapTextures[1]), {40, 40, 200}, 6, "the cast front map");
}

TEST(UserSphereMaps, AnHdrMapIsShownAfterItsExposure)
{
    ScratchDirectory scratch(true);
    UserMapsReset reset;
    Picture linear;
    ASSERT_TRUE(allocatePicture(linear, 16, 16, SampleType::float32));
    float* values = reinterpret_cast<float*>(linear.pixels.get());
    for (int k = 0; k < 16 * 16 * 3; ++k) values[k] = 0.5f;
    ASSERT_EQ(writeHdrFile("light.hdr", linear), RawWriteResult::written);
    userSphereMapPath = "light.hdr";
    // Half of white is 188 in sRGB; one stop up it is white.
    const struct {
        double exposure;
        int expected;
    } cases[] = {{0, 188}, {1, 255}};
    for (const auto& c : cases) {
        userSphereMapExposure = c.exposure;
        SceneFixture fixture;
        ASSERT_TRUE(fixture.build());
        expectColour(textureCentre(fixture.scene->sphereMapTexture), {c.expected, c.expected, c.expected}, 2,
                     "exposure " + std::to_string(c.exposure));
    }
    userSphereMapExposure = 0;
}

TEST(UserSphereMaps, APictureOrFolderThatCantBeUsedStopsTheSceneWithWhatIsAccepted)
{
    ScratchDirectory scratch(true);
    UserMapsReset reset;
    writeWholeFile("wide.png", encodePng(64, 32, plainPicture(64, 32, {9, 9, 9})));
    writeWholeFile("notes.png", "not a picture");
    std::filesystem::create_directory("five");
    for (const char* name : {"left", "front", "right", "back", "down"})
        writeWholeFile(std::string("five/spheremap_") + name + ".png", encodePng(8, 8, plainPicture(8, 8, {9, 9, 9})));
    const struct {
        const char* map;
        const char* folder;
        const char* message;
    } cases[] = {
        {"missing.png", "", "The sphere map missing.png can't be used: can't open missing.png"},
        {"notes.png", "", "The sphere map notes.png can't be used"},
        {"wide.png", "",
         "wide.png is 64 x 32 pixels; a sphere map is a square JPEG, PNG, BMP, Radiance HDR or OpenEXR picture"},
        {"", "absent",
         "The sphere maps folder absent is not a folder; --spheremaps takes a folder with the six "
         "maps spheremap_left, spheremap_front"},
        {"", "wide.png", "wide.png is not a folder"},
        {"", "five", "The sphere maps folder five has no spheremap_top; --spheremaps takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.map) + c.folder);
        userSphereMapPath = c.map;
        userSphereMapsFolder = c.folder;
        userFileFailed = false;
        SceneFixture fixture;
        EXPECT_FALSE(fixture.build());
        EXPECT_TRUE(userFileFailed);
        ASSERT_FALSE(fakeMessageBoxes().empty());
        EXPECT_NE(fakeMessageBoxes().back().text.find(c.message), std::string::npos) << fakeMessageBoxes().back().text;
    }
}
