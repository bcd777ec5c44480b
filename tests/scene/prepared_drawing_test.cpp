// The Scene's prepared drawing: every object replayed from its recording gives
// the frame that drawing it vertex by vertex gives, and the recordings go
// with the Scene that made them.
#include "geometry/dxf_mesh.h"
#include "scene/frame_state.h"
#include "scene/gl_check.h"
#include "scene_fixture.h"
#include "support/live_lists.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

std::vector<unsigned char> readFrame()
{
    std::vector<unsigned char> pixels(size_t(800) * 600 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

struct Difference {
    size_t pixels = 0;       // pixels with any channel off
    size_t farPixels = 0;    // pixels with a channel off by more than 24
    double meanChannel = 0;  // mean difference over all channels
};

Difference difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    Difference d;
    double total = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int largest = 0;
        for (size_t k = 0; k < 3; ++k) {
            int off = std::abs(int(a[i + k]) - int(b[i + k]));
            total += off;
            if (off > largest) largest = off;
        }
        if (largest > 0) ++d.pixels;
        if (largest > 24) ++d.farPixels;
    }
    d.meanChannel = total / double(a.size() / 4 * 3);
    return d;
}

// Exact for every object but the torus. Mesa draws GL_QUADS sent vertex by
// vertex in a way of its own: such a torus differs in over 17,000 pixels
// between two identical frames in one of these views, and from the same quads
// replayed from a list (or drawn from arrays, which agree with the list) by
// rounding nearly everywhere and by more along its self-intersection. The
// torus is held to the reference pictures' tolerance: at most 1% of the
// pixels off by more than 24 in a channel, a mean difference of at most 2.
void expectSameFrame(const std::vector<unsigned char>& immediate, const std::vector<unsigned char>& prepared,
                     int object)
{
    Difference d = difference(immediate, prepared);
    if (object == 0) {
        EXPECT_LE(d.farPixels, size_t(800 * 600 / 100));
        EXPECT_LE(d.meanChannel, 2.0);
    } else {
        EXPECT_EQ(d.pixels, 0u);
    }
}

class PreparedDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameState = FrameState();
        checkGlErrors = true;
        resetGlErrorCheck();
    }
    void TearDown() override
    {
        fixture.destroy();
        EXPECT_FALSE(glErrorSeen()) << "GL error after " << firstGlErrorStep();
        checkGlErrors = false;
        frameState = FrameState();
    }

    // Llvmpipe's pixels can differ in the first frames after a state change
    // (in either way of drawing), so the frame read is the third alike.
    std::vector<unsigned char> frameDrawn(bool immediate, int frames = 3)
    {
        fixture.scene->immediateDrawing = immediate;
        for (int frame = 0; frame < frames; ++frame) fixture.frame();
        return readFrame();
    }

    SceneFixture fixture;
};

}  // namespace

TEST_F(PreparedDrawing, EveryObjectInEveryModeGivesTheSameFrame)
{
    ASSERT_TRUE(fixture.build());
    // Turned, so that no face lies square to the view, and standing still.
    for (float& speed : frameState.rotationSpeed) speed = 0;
    frameState.rotationAngle[0] = 25;
    frameState.rotationAngle[1] = 40;
    frameState.rotationAngle[2] = 10;
    // Until the frame-rate figure of the overlay stays put.
    for (int frame = 0; frame < 4; ++frame) fixture.frame();
    for (bool wireframe : {false, true})
        for (bool sixMaps : {true, false})
            for (int object = 0; object < 9; ++object)
                for (int mode = 0; mode < 3; ++mode) {
                    if (wireframe && mode != 2) continue;
                    SCOPED_TRACE(testing::Message() << "object " << object << " mode " << mode << " six maps "
                                                    << sixMaps << " wireframe " << wireframe);
                    frameState.objectIndex = object;
                    frameState.texGenMode = mode;
                    frameState.useSixMaps = sixMaps;
                    fixture.scene->wireframe = wireframe;
                    std::vector<unsigned char> immediate = frameDrawn(true);
                    std::vector<unsigned char> prepared = frameDrawn(false);
                    expectSameFrame(immediate, prepared, object);
                }
}

TEST_F(PreparedDrawing, TheLitFirstFrameIsTheSame)
{
    // Lighting is on for the first frame after a build only: two builds.
    for (float& speed : frameState.rotationSpeed) speed = 0;
    for (int object : {0, 1, 2, 3}) {
        SCOPED_TRACE(object);
        frameState.objectIndex = object;
        std::vector<unsigned char> frames[2];
        for (bool immediate : {true, false}) {
            ASSERT_TRUE(fixture.build());
            frames[immediate] = frameDrawn(immediate, 1);
            fixture.destroy();
        }
        expectSameFrame(frames[1], frames[0], object);
    }
}

TEST_F(PreparedDrawing, TheRecordingsGoWithTheSceneAndComeBackWithARebuild)
{
    const std::set<unsigned int> before = liveDisplayLists();
    size_t madeByTheFirst = 0;
    for (int build = 0; build < 3; ++build) {
        SCOPED_TRACE(build);
        ASSERT_TRUE(fixture.build());
        const Scene& scene = *fixture.scene;
        for (const DisplayList* list : {&scene.torusList, &scene.sphereList}) {
            ASSERT_TRUE(list->recorded());
            EXPECT_TRUE(glIsList(list->listName()));
        }
        std::set<unsigned int> during = liveDisplayLists();
        for (unsigned int name : before) EXPECT_EQ(during.count(name), 1u);
        // The font's, the torus's, the sphere's, two for each of the six meshes, the teapot's.
        size_t made = during.size() - before.size();
        EXPECT_GE(made, size_t(1 + 2 + 12 + 1));
        if (build == 0) madeByTheFirst = made;
        EXPECT_EQ(made, madeByTheFirst) << "a rebuild makes as many lists as the first build";
        fixture.frame();
        fixture.destroy();
        EXPECT_EQ(liveDisplayLists(), before) << "every list the Scene made is deleted with it";
    }
}
