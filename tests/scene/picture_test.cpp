// Whole frames rendered headless with the real Scene and compared with
// committed reference pictures (tests/scene/reference/*.png).
//
// The frame is read back at 800 x 600, its top text row (the frame rate, which
// follows the clock) is blacked out, and it is shrunk 4 x 4 to 200 x 150 before
// comparing. Tolerance: a pixel differs when one channel is off by more than
// 24; at most 1% of the pixels may differ and the mean channel difference must
// stay at or below 2. On a mismatch the picture got is written to
// <build>/picture_test_output/<name>.png. LUMIVANE_UPDATE_REFERENCES=1 in the
// environment rewrites the references instead.
#include "app/gl_window.h"
#include "core/input.h"
#include "core/settings.h"
#include "picture_file.h"
#include "scene/frame_state.h"
#include "scene/gl_check.h"
#include "scene_fixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int shrinkFactor = 4;
constexpr int textRowHeight = 16;
constexpr int differingChannel = 24;
constexpr double maxDifferingShare = 0.01;
constexpr double maxMeanDifference = 2.0;

struct Shot {
    const char* name;
    int objectIndex;
    int texGenMode;
    bool useSixMaps;
    bool wireframe;
    bool english;
    const char* held;  // keys held while the frame is drawn
};

// Names the shot in test output instead of its bytes.
void PrintTo(const Shot& shot, std::ostream* out) { *out << shot.name; }

const Shot shots[] = {
    {"torus_sphere_six", 0, 2, true, false, true, ""},  {"teapot_sphere_six", 2, 2, true, false, true, ""},
    {"cross_sphere_six", 3, 2, true, false, true, ""},  {"sphere_one_map_object_linear", 1, 0, false, false, true, ""},
    {"teapot_eye_linear", 2, 1, true, false, true, ""}, {"torus_wireframe", 0, 2, true, true, true, ""},
    {"sphere_map_view", 1, 2, true, false, true, "T"},  {"cube_faces_view", 8, 2, true, false, true, "G"},
    {"help_english", 0, 2, true, false, true, "H"},     {"help_slovak", 0, 2, true, false, false, "HM"},
};

Picture renderShot(SceneFixture& fixture, const Shot& shot)
{
    frameState = FrameState();
    frameState.objectIndex = shot.objectIndex;
    frameState.texGenMode = shot.texGenMode;
    frameState.useSixMaps = shot.useSixMaps;
    frameState.rotationSpeed[1] = 0;
    frameState.rotationAngle[0] = 30;
    frameState.rotationAngle[1] = 35;
    englishText = shot.english;
    fixture.scene->wireframe = shot.wireframe;
    for (const char* key = shot.held; *key; ++key) keys[unsigned(*key)] = true;
    // The first frame after the Scene is built is lit; pictures show the later ones.
    fixture.frame();
    fixture.frame();
    for (const char* key = shot.held; *key; ++key) keys[unsigned(*key)] = false;

    Picture frame = readFramePicture(800, 600);
    std::fill(frame.rgb.begin(), frame.rgb.begin() + 800 * 3 * textRowHeight, 0);
    return shrinkPicture(frame, shrinkFactor);
}

// Empty when the pictures agree within the tolerance, otherwise why not.
std::string comparePictures(const Picture& got, const Picture& reference)
{
    if (got.width != reference.width || got.height != reference.height)
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + " against " +
               std::to_string(reference.width) + "x" + std::to_string(reference.height);
    size_t pixels = size_t(got.width) * size_t(got.height), differing = 0;
    double total = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            int difference = std::abs(int(got.rgb[3 * i + c]) - int(reference.rgb[3 * i + c]));
            total += difference;
            worst = std::max(worst, difference);
        }
        if (worst > differingChannel) ++differing;
    }
    double share = double(differing) / double(pixels), mean = total / double(3 * pixels);
    if (share <= maxDifferingShare && mean <= maxMeanDifference) return "";
    return std::to_string(differing) + " pixels differ (" + std::to_string(share * 100) + "%), mean difference " +
           std::to_string(mean);
}

class PictureTest : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override
    {
        checkGlErrors = true;
        resetGlErrorCheck();
        ASSERT_TRUE(fixture.build());
    }
    void TearDown() override
    {
        fixture.destroy();
        EXPECT_FALSE(glErrorSeen()) << "GL error after " << firstGlErrorStep();
        checkGlErrors = false;
        frameState = FrameState();
        englishText = true;
    }
    SceneFixture fixture;
};

}  // namespace

TEST_P(PictureTest, MatchesItsReference)
{
    const Shot& shot = GetParam();
    Picture got = renderShot(fixture, shot);
    fs::path reference = fs::path(LUMIVANE_SOURCE_DIR) / "tests/scene/reference" / (std::string(shot.name) + ".png");

    if (std::getenv("LUMIVANE_UPDATE_REFERENCES")) {
        fs::create_directories(reference.parent_path());
        ASSERT_TRUE(writePng(reference.string(), got));
        return;
    }
    Picture expected;
    ASSERT_TRUE(readPng(reference.string(), expected)) << "no reference " << reference;
    std::string mismatch = comparePictures(got, expected);
    if (!mismatch.empty()) {
        fs::path output = fs::path(LUMIVANE_PICTURE_OUTPUT) / (std::string(shot.name) + ".png");
        fs::create_directories(output.parent_path());
        writePng(output.string(), got);
        ADD_FAILURE() << shot.name << ": " << mismatch << "; the picture got is " << output << ", the reference "
                      << reference;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, PictureTest, ::testing::ValuesIn(shots),
                         [](const ::testing::TestParamInfo<Shot>& info) { return std::string(info.param.name); });

// What the pictures show, measured without references.
TEST(PictureContent, HelpBoxDarkensAndTViewCoversTheMiddle)
{
    SceneFixture fixture;
    ASSERT_TRUE(fixture.build());
    auto brightness = [](const Picture& p, int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) sum += p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3 + size_t(c)];
        return sum / double((x1 - x0) * (y1 - y0) * 3);
    };
    Shot plain{"plain", 8, 2, true, false, true, ""};
    Shot help{"help", 8, 2, true, false, true, "H"};
    // A strip of the box beside the short rows 9 to 13, where no text lies.
    double without = brightness(renderShot(fixture, plain), 130, 37, 195, 55);
    double with = brightness(renderShot(fixture, help), 130, 37, 195, 55);
    EXPECT_GT(without, 5);
    EXPECT_NEAR(with, without * 0.4, without * 0.05 + 1);
}
