// The Scene's construction and destruction, and the keys of its frame.
#include "app/gl_window.h"
#include "camera/camera.h"
#include "core/input.h"
#include "core/load_error.h"
#include "core/settings.h"
#include "geometry/dxf_mesh.h"
#include "platform/platform.h"
#include "platform/platform_fake.h"
#include "scene/frame_state.h"
#include "scene/gl_check.h"
#include "scene_fixture.h"
#include "support/portable.h"
#include "support/scratch_directory.h"
#include "textures/bitmap_font.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch working directory whose data/ links every real data file but one.
class DataWithout {
public:
    // The scratch directory exists before this body runs, so the relative path data lands inside
    // it. The object has to be made before build, which reads the current directory. A name that
    // matches no file links the whole set.
    explicit DataWithout(const std::string& missing)
    {
        fs::create_directory("data");
        for (const auto& entry : fs::directory_iterator(fs::path(LUMIVANE_SOURCE_DIR) / "data"))
            if (entry.path().filename() != missing)
                linkOrCopy(entry.path(), fs::path("data") / entry.path().filename());
    }

private:
    ScratchDirectory directory;  // made first: the links go inside it
};

// Gives 0 for a null mesh as well as for one without faces, so a test that must tell the two apart
// checks the pointer first.
int meshFaces(const DxfMesh* mesh)
{
    int faces = 0;
    if (mesh)
        for (const DxfLevel& level : mesh->levels) faces += level.faceCount;
    return faces;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // frameState and englishText are global and outlive the Scene, so without this a test
        // would start from what the previous one left.
        frameState = FrameState();
        englishText = true;
        checkGlErrors = true;
        resetGlErrorCheck();
    }
    void TearDown() override
    {
        // Destroyed before the error flag is read, so that an error recorded while the Scene is
        // taken down still counts.
        fixture.destroy();
        EXPECT_FALSE(glErrorSeen()) << "GL error after " << firstGlErrorStep();
        checkGlErrors = false;
        frameState = FrameState();
        englishText = true;
    }

    // Holds the keys for one frame, then lets them go.
    void frameWith(std::initializer_list<unsigned> held, float fps = 50)
    {
        // The entries are cleared afterwards whether or not the frame did so itself. Two calls
        // with the same toggle key are therefore two presses, and a key the frame left pending is
        // lost; tests of pending keys set the entries directly.
        for (unsigned key : held) keys[key] = true;
        fixture.frame(fps);
        for (unsigned key : held) keys[key] = false;
    }

    SceneFixture fixture;
};

}  // namespace

TEST_F(SceneTest, BuildsEverythingFromTheDataAndReleasesItAgain)
{
    ASSERT_TRUE(fixture.build());
    Scene& scene = *fixture.scene;
    EXPECT_TRUE(fakeMessageBoxes().empty());
    ASSERT_NE(scene.font, nullptr);
    ASSERT_NE(scene.camera, nullptr);
    for (const DxfMesh* mesh : {scene.crossMesh, scene.tetrahedronMesh, scene.hexahedronMesh, scene.octahedronMesh,
                                scene.icosahedronMesh, scene.environmentMesh})
        EXPECT_GT(meshFaces(mesh), 0);
    EXPECT_NE(scene.teapotModel, nullptr);
    EXPECT_EQ(scene.framesPerSecond, 200);
    EXPECT_FALSE(scene.wireframe);
    // initGL ran: the viewport size came through resize.
    EXPECT_EQ(scene.viewportWidth, 800);
    // The size doubles as the sign that initGL ran: the tests with a missing file expect a width
    // of 0.
    EXPECT_EQ(scene.viewportHeight, 600);
    // The teapot switched lighting on for the first frame.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));

    // Seven distinct textures; "spheremap_front.jpg" twice, into two names.
    std::vector<unsigned int> names{scene.sphereMapTexture};
    names.insert(names.end(), scene.sixMapTextures, scene.sixMapTextures + 6);
    for (unsigned int name : names) EXPECT_TRUE(glIsTexture(name)) << name;
    // std::unique finds only neighbouring duplicates, hence the sorted copy. It returns the end
    // exactly when all seven names differ.
    std::vector<unsigned int> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());

    // Copied now because the font and the Scene are gone after destroy, when the name is needed to
    // ask GL whether the lists were deleted.
    unsigned int fontLists = scene.font->listBase;
    int cursorBefore = fakeCursorCounter();
    fixture.destroy();
    for (unsigned int name : names) EXPECT_FALSE(glIsTexture(name)) << name;
    EXPECT_FALSE(glIsList(fontLists));
    EXPECT_EQ(fakeCursorCounter(), cursorBefore + 1);
}

TEST_F(SceneTest, AMissingMapStopsConstructionAtOnce)
{
    DataWithout data("spheremap_top.jpg");
    EXPECT_FALSE(fixture.build());
    Scene& scene = *fixture.scene;
    EXPECT_EQ(loadError, 1);
    EXPECT_FALSE(fakeMessageBoxes().empty());  // the loader told the user

    // Five textures: the single map and left, front, right, back.
    EXPECT_NE(scene.sphereMapTexture, 0u);
    for (int i = 0; i < 4; ++i) EXPECT_NE(scene.sixMapTextures[i], 0u) << i;
    // The maps load in index order, so the missing top map leaves its own entry and the bottom one
    // at 0.
    EXPECT_EQ(scene.sixMapTextures[4], 0u);
    EXPECT_EQ(scene.sixMapTextures[5], 0u);

    // Nothing after it was created, no file of a mesh or model opened, no initGL.
    EXPECT_EQ(scene.font, nullptr);
    EXPECT_EQ(scene.camera, nullptr);
    for (const DxfMesh* mesh : {scene.crossMesh, scene.tetrahedronMesh, scene.hexahedronMesh, scene.octahedronMesh,
                                scene.icosahedronMesh, scene.environmentMesh})
        EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(scene.teapotModel, nullptr);
    EXPECT_EQ(scene.viewportWidth, 0);

    unsigned int loaded = scene.sphereMapTexture;
    int cursorBefore = fakeCursorCounter();
    // A half-built Scene must still be destructible: it deletes the textures it did load, copes
    // with the null pointers and shows the cursor again.
    fixture.destroy();
    EXPECT_FALSE(glIsTexture(loaded));
    EXPECT_EQ(fakeCursorCounter(), cursorBefore + 1);
}

TEST_F(SceneTest, AMissingMeshLeavesTheRestBuiltButSkipsInitGl)
{
    // A missing mesh is handled differently from a missing map: construction goes on and the mesh
    // object exists without faces. loadError is set all the same, which makes build return false
    // and keeps initGL from running.
    DataWithout data("6kriz.dxf");
    EXPECT_FALSE(fixture.build());
    Scene& scene = *fixture.scene;
    EXPECT_EQ(loadError, 1);
    EXPECT_NE(scene.font, nullptr);
    EXPECT_NE(scene.camera, nullptr);
    // The pointer is checked first because meshFaces would give 0 for null too.
    ASSERT_NE(scene.crossMesh, nullptr);
    EXPECT_EQ(meshFaces(scene.crossMesh), 0);
    for (const DxfMesh* mesh : {scene.tetrahedronMesh, scene.hexahedronMesh, scene.octahedronMesh,
                                scene.icosahedronMesh, scene.environmentMesh})
        EXPECT_GT(meshFaces(mesh), 0);
    EXPECT_NE(scene.teapotModel, nullptr);
    EXPECT_EQ(scene.viewportWidth, 0);
}

TEST_F(SceneTest, DestroyingASceneStoppedAtTheFirstTexture)
{
    // The single map is read from this file before the other six, so construction stops with no
    // texture at all.
    DataWithout data("spheremap_front.jpg");
    EXPECT_FALSE(fixture.build());
    Scene& scene = *fixture.scene;
    EXPECT_EQ(scene.sphereMapTexture, 0u);
    for (unsigned int name : scene.sixMapTextures) EXPECT_EQ(name, 0u);
    EXPECT_EQ(scene.font, nullptr);

    // Empties the call log, so that the count below covers the destructor's calls alone.
    fakeReset();
    fixture.destroy();
    const auto& calls = fakeCallLog();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "showCursor(true)"), 1);
}

TEST_F(SceneTest, TurningSpeedKeysAtFiftyFramesPerSecond)
{
    ASSERT_TRUE(fixture.build());
    struct Case {
        unsigned key;
        bool shift;
        int axis;
        float change;  // after one second held
    } cases[] = {
        {'W', false, 0, -30}, {'S', false, 0, 30}, {'A', false, 1, -30}, {'D', false, 1, 30},
        {'X', false, 2, -30}, {'E', false, 2, 30}, {'W', true, 0, -15},  {'D', true, 1, 15},
    };
    // A held key changes the speed by 30 degrees per second for each second: 30 / 50 = 0.6 a
    // frame, 30 after 50 frames. Shift halves that to 0.3 and 15. The speeds carry over from case
    // to case, so each is compared with its own starting values, and the other two axes must not
    // move.
    for (const Case& c : cases) {
        float before[3];
        std::copy(frameState.rotationSpeed, frameState.rotationSpeed + 3, before);
        keys[vkShift] = c.shift;
        for (int frame = 0; frame < 50; ++frame) frameWith({c.key});
        keys[vkShift] = false;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(frameState.rotationSpeed[axis], before[axis] + (axis == c.axis ? c.change : 0), 1e-3)
                << char(c.key) << " shift " << c.shift << " axis " << axis;
    }
}

TEST_F(SceneTest, OppositeSpeedKeysStopTheirAxis)
{
    ASSERT_TRUE(fixture.build());
    frameState.rotationSpeed[0] = 70;
    frameState.rotationSpeed[2] = -20;
    // Both keys together set the speed to 0 at once. If they merely cancelled, 70 - 0.6 + 0.6
    // would leave it at 70.
    frameWith({'W', 'S'});
    EXPECT_EQ(frameState.rotationSpeed[0], 0);
    EXPECT_EQ(frameState.rotationSpeed[1], 45);
    frameWith({'A', 'D', 'X', 'E'});
    EXPECT_EQ(frameState.rotationSpeed[1], 0);
    EXPECT_EQ(frameState.rotationSpeed[2], 0);
}

TEST_F(SceneTest, TurningAdvancesByTheRateAndWrapsOncePerFrame)
{
    ASSERT_TRUE(fixture.build());
    struct Case {
        float angle, speed, after;
    } cases[] = {
        {359.5f, 50, 0.5f}, {0.2f, -25, 359.7f}, {359, 50, 360}, {1, -50, 0}, {100, 45, 100.9f},
    };
    // At 50 frames per second a speed of 50 adds 1 degree. 359.5 becomes 360.5 and wraps to 0.5;
    // 0.2 - 0.5 = -0.3 wraps to 359.7. The limits themselves do not wrap: 359 + 1 stays 360 and 1
    // - 1 stays 0.
    for (const Case& c : cases) {
        frameState.rotationAngle[2] = c.angle;
        frameState.rotationSpeed[2] = c.speed;
        fixture.frame(50);
        EXPECT_NEAR(frameState.rotationAngle[2], c.after, 1e-4) << c.angle << " + " << c.speed;
    }
}

TEST_F(SceneTest, RResetsTheTurnAndTheCameraButNotTheSpeeds)
{
    ASSERT_TRUE(fixture.build());
    keys[vkUp] = true;
    fixture.frame(10);
    keys[vkUp] = false;
    // Makes sure the camera really moved, or the reset to 8 below would prove nothing.
    ASSERT_NE(fixture.scene->camera->position.z, 8);

    frameWith({'R'});
    EXPECT_FALSE(keys['R']);                                     // cleared by the camera, one reset per press
    EXPECT_EQ(frameState.rotationAngle[0], 0);                   // the initial 30 degrees are gone
    // The reset comes before the frame's own advance, so one step of 45 / 50 = 0.9 degrees is
    // already there.
    EXPECT_NEAR(frameState.rotationAngle[1], 45.0f / 50, 1e-5);  // still spinning
    EXPECT_EQ(frameState.rotationSpeed[1], 45);
    EXPECT_EQ(fixture.scene->camera->position.z, 8);
}

TEST_F(SceneTest, ObjectKeysWrapAndOnlyOneAlternativeActsPerFrame)
{
    ASSERT_TRUE(fixture.build());
    frameWith({vkBack});
    EXPECT_EQ(frameState.objectIndex, 8);
    frameWith({vkSpace});
    EXPECT_EQ(frameState.objectIndex, 0);

    // Space is handled first and only its entry is cleared. Back stays pending and acts in the
    // next frame, so the index goes 0, 1, 0. The entries are set directly because frameWith would
    // clear the pending one.
    keys[vkSpace] = keys[vkBack] = true;
    fixture.frame();
    EXPECT_EQ(frameState.objectIndex, 1);
    EXPECT_FALSE(keys[vkSpace]);
    EXPECT_TRUE(keys[vkBack]);
    fixture.frame();
    EXPECT_EQ(frameState.objectIndex, 0);
    EXPECT_FALSE(keys[vkBack]);
}

TEST_F(SceneTest, ModeKeysOneAndThreeInOneFrame)
{
    ASSERT_TRUE(fixture.build());
    // As with the object keys, one mode key acts per frame and the other waits. The mode is the
    // digit less one.
    keys['1'] = keys['3'] = true;
    fixture.frame();
    EXPECT_EQ(frameState.texGenMode, 0);
    EXPECT_TRUE(keys['3']);
    fixture.frame();
    EXPECT_EQ(frameState.texGenMode, 2);
    EXPECT_FALSE(keys['3']);
    frameWith({'2'});
    EXPECT_EQ(frameState.texGenMode, 1);
}

TEST_F(SceneTest, ToggleKeysActOncePerPress)
{
    ASSERT_TRUE(fixture.build());
    Scene& scene = *fixture.scene;
    // Unlike the object and mode keys, these two are independent and both act in the same frame.
    // Each entry is cleared on use, so the next frame does not toggle back.
    keys['P'] = keys['B'] = true;
    fixture.frame();
    EXPECT_TRUE(scene.wireframe);
    EXPECT_FALSE(frameState.useSixMaps);
    EXPECT_FALSE(keys['P']);
    EXPECT_FALSE(keys['B']);
    fixture.frame();
    EXPECT_TRUE(scene.wireframe);
    frameWith({'P', 'B'});
    EXPECT_FALSE(scene.wireframe);
    EXPECT_TRUE(frameState.useSixMaps);

    {
        // The grab writes into the working directory: keep it out of the source tree.
        ScratchDirectory scratch;
        keys['F'] = true;
        fixture.frame();
        EXPECT_FALSE(keys['F']);
    }
}

TEST_F(SceneTest, ControlWithLSwitchesTheLanguage)
{
    ASSERT_TRUE(fixture.build());
    keys['L'] = true;
    fixture.frame();
    EXPECT_TRUE(englishText);
    EXPECT_TRUE(keys['L']);  // L alone keeps its entry
    // L is still pending from before, so pressing Control later completes the combination. The
    // switch clears L, which keeps the third frame from switching back although Control is still
    // down.
    keys[vkControl] = true;
    fixture.frame();
    EXPECT_FALSE(englishText);
    EXPECT_FALSE(keys['L']);
    fixture.frame();
    EXPECT_FALSE(englishText);
    keys[vkControl] = false;
}

TEST_F(SceneTest, FrameLeavesTheStateTheNextFrameRelies)
{
    ASSERT_TRUE(fixture.build());
    for (int held : {0, int('T'), int('G'), int('H'), int('M'), int('J')}) {
        if (held) keys[held] = true;
        fixture.frame();
        if (held) keys[held] = false;
        GLint depth = 0, mode = 0;
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
        // A depth of 1 means every push was popped. One matrix left behind per frame would soon
        // overflow the stack.
        EXPECT_EQ(depth, 1) << held;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1) << held;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        // The current colour stays set in GL from one frame to the next, so a colour left by the
        // overlay text or a view could tint what is drawn next.
        float colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (float channel : colour) EXPECT_EQ(channel, 1);
    }
}

TEST_F(SceneTest, EachModeSetsTheWrapOfTheMapInUse)
{
    ASSERT_TRUE(fixture.build());
    struct Case {
        // Mode 2 needs GL_CLAMP, modes 0 and 1 GL_REPEAT. Wrapping is stored with each texture, so
        // the order matters: the return to mode 2 shows that a frame undoes an earlier GL_REPEAT,
        // and the six-map rows that the front map gets its own setting.
        int mode;
        bool six;
        GLint wrap;
    } cases[] = {
        {2, false, GL_CLAMP}, {0, false, GL_REPEAT}, {1, false, GL_REPEAT},
        {2, false, GL_CLAMP}, {0, true, GL_REPEAT},  {2, true, GL_CLAMP},
    };
    for (const Case& c : cases) {
        frameState.texGenMode = c.mode;
        frameState.useSixMaps = c.six;
        fixture.frame();
        // The reset pose faces the front map.
        unsigned int map = c.six ? fixture.scene->sixMapTextures[1] : fixture.scene->sphereMapTexture;
        glBindTexture(GL_TEXTURE_2D, map);
        GLint wrapS = 0, wrapT = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(wrapS, c.wrap) << "mode " << c.mode << " six " << c.six;
        EXPECT_EQ(wrapT, c.wrap) << "mode " << c.mode << " six " << c.six;
    }
}

TEST_F(SceneTest, FrameStateOutlivesARebuildButWireframeDoesNot)
{
    ASSERT_TRUE(fixture.build());
    frameWith({vkSpace});
    frameWith({vkSpace});
    frameWith({'1'});
    frameWith({'P'});
    // Ten frames of 30 / 50 = 0.6 bring the third speed from 0 to the 6 expected after the
    // rebuild.
    for (int frame = 0; frame < 10; ++frame) frameWith({'E'});
    ASSERT_TRUE(fixture.scene->wireframe);

    fixture.destroy();
    ASSERT_TRUE(fixture.build());
    EXPECT_EQ(frameState.objectIndex, 2);
    EXPECT_EQ(frameState.texGenMode, 0);
    EXPECT_NEAR(frameState.rotationSpeed[2], 6, 1e-4);
    EXPECT_FALSE(fixture.scene->wireframe);
    EXPECT_EQ(fixture.scene->framesPerSecond, 200);
    fixture.frame();
    // GL returns two values here, the front and the back mode, so a single int would be overrun.
    GLint polygonMode[2];
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
}

// A failed F or U that has no box of its own shows on the status line, in the
// row under the frame rate, until its seconds are over.
TEST_F(SceneTest, GrabAndCaptureFailuresShowOnTheStatusLine)
{
    // No file is left out here; the object serves for its scratch working directory, where the
    // grab's files and the blocking directory go.
    DataWithout data("nothing");
    ASSERT_TRUE(fixture.build());
    Scene& scene = *fixture.scene;
    // Nothing moves, so the row differs only by what is written there.
    frameState.objectIndex = 8;
    for (float& speed : frameState.rotationSpeed) speed = 0;
    auto noticeRow = [] {
        std::vector<unsigned char> pixels(400 * 16 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL counts rows from the bottom, so 568 to 583 is the second 16-pixel row from the top of
        // the 600.
        glReadPixels(0, 568, 400, 16, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    fixture.frame();
    fixture.frame();
    // Taken from the second frame because lighting is still on in the first one after a build.
    const std::vector<unsigned char> quiet = noticeRow();
    // F: a directory in the way of the grab's file; U: no memory for the map's pixels.
    const struct {
        unsigned key;
        const char* told;
    } cases[] = {
        {'F', "screen grab: can't create screen00.raw.part for screen00.raw: "},
        {'U', "out of memory for the pixels of spheremap.raw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(char(c.key));
        fakeReset();
        if (c.key == 'F')
            fs::create_directory("screen00.raw.part");
        else
            fakeFailStepAfter(FakeStep::allocatePixelBuffer, 0);
        frameWith({c.key});
        fakeReset();
        EXPECT_TRUE(fakeMessageBoxes().empty());
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // What follows the colon in the grab's message is left open.
        EXPECT_EQ(scene.notice.rfind(c.told, 0), 0u) << scene.notice;
        fixture.frame();
        // The key's frame sets the notice, and the frame after it is the one whose pixels are
        // compared.
        EXPECT_NE(noticeRow(), quiet) << "the notice is on screen";
        // Ten seconds in one frame: the notice is drawn once more, then gone.
        fixture.frame(0.1f);
        fixture.frame();
        EXPECT_EQ(noticeRow(), quiet) << "the notice has gone";
    }
}
