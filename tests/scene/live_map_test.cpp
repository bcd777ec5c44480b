// The live mode (V) in the real Scene: the object mirrors a map ray cast for
// the camera's turn, at most one frame before, uploaded into one texture; B
// changes nothing while it is on; V again brings back the six maps and the
// very frame drawn before.
#include "camera/camera.h"
#include "core/input.h"
#include "envmap/sphere_map_capture.h"
#include "geometry/dxf_mesh.h"
#include "raycast/live_sphere_map.h"
#include "raycast/ray_cast_capture.h"
#include "scene/frame_state.h"
#include "scene/gl_check.h"
#include "scene_fixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Pixels = std::vector<unsigned char>;

Pixels readFrame()
{
    Pixels pixels(800 * 600 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // The status line (frame rate, map label) is left out.
    std::fill(pixels.end() - 800 * 3 * 20, pixels.end(), 0);
    return pixels;
}

Pixels liveTexture(unsigned int texture)
{
    Pixels pixels(mapSize * mapSize * 3);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The map for the camera's turn, as the capture would make it.
Pixels expectedMap(Camera& camera, const DxfMesh& environment)
{
    glMatrixMode(GL_MODELVIEW);
    camera.look();
    float view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    MapTurn turn;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) turn.m[row][column] = view[column * 4 + row];
    glColor3f(1, 1, 1);
    MeshEnvironment mesh(environment);
    Pixels map(mapSize * mapSize * 3);
    castSphereMap(mesh, mapSize, Vec3(0, 0, 0), turn, map.data());
    return map;
}

double meanDifference(const Pixels& a, const Pixels& b)
{
    long long total = 0;
    for (size_t k = 0; k < a.size(); ++k) total += std::abs(int(a[k]) - int(b[k]));
    return double(total) / a.size();
}

int magentaPixels(const Pixels& frame)
{
    int count = 0;
    for (size_t k = 0; k < frame.size(); k += 3) count += frame[k] > 200 && frame[k + 1] < 60 && frame[k + 2] > 200;
    return count;
}

}  // namespace

TEST(LiveMap, TheObjectMirrorsTheMapOfTheCamerasTurnUntilVAgain)
{
    SceneFixture fixture;
    frameState = FrameState();
    frameState.rotationSpeed[1] = 0;  // a still object: frames can be compared
    checkGlErrors = true;
    resetGlErrorCheck();
    ASSERT_TRUE(fixture.build());
    Scene& scene = *fixture.scene;
    fixture.frame();
    fixture.frame();
    const Pixels sixMaps = readFrame();

    keys['V'] = true;
    fixture.frame();
    ASSERT_TRUE(frameState.liveMap);
    ASSERT_NE(scene.liveMap, nullptr);
    EXPECT_EQ(scene.liveMap->uploads(), 1);
    EXPECT_TRUE(liveTexture(scene.liveMap->texture()) == expectedMap(*scene.camera, *scene.environmentMesh));
    // Looking ahead, the live map is the front map the six-map mode shows too,
    // but exact rather than a JPEG.
    fixture.frame();
    EXPECT_LT(meanDifference(readFrame(), sixMaps), 1.0);

    // A still camera asks for no new map: the object shows whatever the texture holds.
    {
        Pixels magenta(mapSize * mapSize * 3);
        for (size_t k = 0; k < magenta.size(); k += 3) magenta[k] = 255, magenta[k + 1] = 0, magenta[k + 2] = 255;
        glBindTexture(GL_TEXTURE_2D, scene.liveMap->texture());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mapSize, mapSize, GL_RGB, GL_UNSIGNED_BYTE, magenta.data());
        fixture.frame();
        EXPECT_GT(magentaPixels(readFrame()), 5000);
        EXPECT_EQ(magentaPixels(sixMaps), 0);
    }

    // Turned, the camera gets its own map by the next frame: the first frame
    // after the turn still shows what the texture held, while the worker casts
    // the turn's map. B changes nothing meanwhile.
    const Pixels before = liveTexture(scene.liveMap->texture());
    const Camera start = *scene.camera;
    scene.camera->turn(0.6f, 0.25f);
    const Pixels turned = expectedMap(*scene.camera, *scene.environmentMesh);
    keys['B'] = true;
    fixture.frame();
    EXPECT_TRUE(frameState.useSixMaps);
    EXPECT_FALSE(keys['B']);
    EXPECT_TRUE(liveTexture(scene.liveMap->texture()) == before);
    fixture.frame();
    EXPECT_TRUE(liveTexture(scene.liveMap->texture()) == turned);

    // The lag: over frames of a camera turning a little every frame, the map
    // each frame shows is the map of one of the turns so far; how many frames
    // back that turn lies is the lag. The worker casts each frame's map while
    // that frame draws, and the next frame waits for it: the lag is 1, never
    // more, and 0 once the camera stops.
    std::vector<Pixels> recent{turned};
    for (int frame = 0; frame < 6; ++frame) {
        scene.camera->turn(0.05f, -0.02f);
        recent.insert(recent.begin(), expectedMap(*scene.camera, *scene.environmentMesh));
        fixture.frame();
        const Pixels shown = liveTexture(scene.liveMap->texture());
        const int lag = int(std::find(recent.begin(), recent.end(), shown) - recent.begin());
        EXPECT_EQ(lag, 1) << "frame " << frame << (lag == int(recent.size()) ? ": a map of no turn asked for" : "");
    }
    fixture.frame();
    EXPECT_TRUE(liveTexture(scene.liveMap->texture()) == recent.front()) << "a still camera must get its own map";

    *scene.camera = start;
    keys['V'] = true;
    fixture.frame();
    EXPECT_FALSE(frameState.liveMap);
    EXPECT_EQ(scene.liveMap, nullptr);
    EXPECT_TRUE(readFrame() == sixMaps) << "V again must give back the frame of the six maps";
    EXPECT_FALSE(glErrorSeen());
}

TEST(LiveMap, SurvivesTheRebuildOfTheScene)
{
    SceneFixture fixture;
    frameState = FrameState();
    ASSERT_TRUE(fixture.build());
    keys['V'] = true;
    fixture.frame();
    fixture.scene->camera->turn(0.3f, 0);
    fixture.frame();
    fixture.destroy();
    ASSERT_TRUE(fixture.build());
    fixture.frame();
    EXPECT_TRUE(frameState.liveMap);
    ASSERT_NE(fixture.scene->liveMap, nullptr);
    EXPECT_EQ(fixture.scene->liveMap->uploads(), 1);
    frameState = FrameState();
}

// The live map is made for the camera's own turn, so the frame applies no
// map rotation of its own: turned in the live mode, or turned first and then
// switched to it, the camera sees the same frame. A rotation left over from
// the six maps' selection (34 degrees here) would show in one of them.
TEST(LiveMap, ATurnedCameraSeesTheFrameOfAMapMadeForItsTurn)
{
    const auto frameAfterTurn = [](bool liveBeforeTurning) {
        SceneFixture fixture;
        frameState = FrameState();
        frameState.rotationSpeed[1] = 0;
        if (!fixture.build()) {
            ADD_FAILURE() << "the scene was not built";
            return Pixels();
        }
        Scene& scene = *fixture.scene;
        fixture.frame();
        if (liveBeforeTurning) {
            keys['V'] = true;
            fixture.frame();
        }
        scene.camera->turn(0.6f, 0.25f);
        fixture.frame();
        if (!liveBeforeTurning) {
            EXPECT_GT(std::abs(frameState.mapYaw), 0.3) << "the six maps' selection must leave a rotation here";
            keys['V'] = true;
            fixture.frame();
        }
        EXPECT_TRUE(frameState.liveMap);
        fixture.frame();
        fixture.frame();
        const Pixels frame = readFrame();
        frameState = FrameState();
        return frame;
    };
    const Pixels turnedInLiveMode = frameAfterTurn(true);
    const Pixels switchedWhenTurned = frameAfterTurn(false);
    EXPECT_TRUE(turnedInLiveMode == switchedWhenTurned)
        << "mean difference " << meanDifference(turnedInLiveMode, switchedWhenTurned);
}

// A camera that turns every frame: each frame hands the worker one map and
// uploads the one it handed over a frame before (the first turned frame has
// none yet); when the camera stops, the next frame uploads the map of the
// last turn and later frames nothing. (In the thread-sanitizer build the
// worker and the row pool's threads write the map while the frame draws.)
TEST(LiveMap, EachFrameOfATurningCameraUploadsOneMap)
{
    SceneFixture fixture;
    frameState = FrameState();
    frameState.rotationSpeed[1] = 0;
    ASSERT_TRUE(fixture.build());
    Scene& scene = *fixture.scene;
    keys['V'] = true;
    fixture.frame();
    ASSERT_NE(scene.liveMap, nullptr);
    EXPECT_EQ(scene.liveMap->uploads(), 1);
    for (int k = 0; k < 20; ++k) {
        const long long before = scene.liveMap->uploads();
        scene.camera->turn(0.01f, 0.005f);
        fixture.frame();
        EXPECT_EQ(scene.liveMap->uploads(), before + (k == 0 ? 0 : 1)) << "frame " << k;
    }
    const long long turned = scene.liveMap->uploads();
    fixture.frame();
    EXPECT_EQ(scene.liveMap->uploads(), turned + 1);
    fixture.frame();
    EXPECT_EQ(scene.liveMap->uploads(), turned + 1);
    EXPECT_TRUE(liveTexture(scene.liveMap->texture()) == expectedMap(*scene.camera, *scene.environmentMesh));
    frameState = FrameState();
}
