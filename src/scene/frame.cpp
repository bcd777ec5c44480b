// Scene::frame: the keys of the frame, the captures, the camera, the map and
// the drawing, the overlay and the screen grab, in this order.
#include "scene/scene.h"

#include "camera/camera.h"
#include "core/input.h"
#include "core/settings.h"
#include "envmap/sphere_map_capture.h"
#include "geometry/dxf_mesh.h"
#include "scene/frame_state.h"
#include "scene/gl_check.h"
#include "scene/map_selection.h"

#include <GL/gl.h>

namespace {

constexpr float speedStep = 30.0f;  // degrees per second gained per second a key is held

// A pressed key acts once: its entry is cleared by the one that acts on it.
bool takePressed(unsigned key)
{
    if (!keys[key]) return false;
    keys[key] = false;
    return true;
}

// One correction per frame; exactly 0 and 360 stay.
float wrapAngle(float angle)
{
    if (angle > 360)
        angle -= 360;
    else if (angle < 0)
        angle += 360;
    return angle;
}

void clearBuffers() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

}  // namespace

void Scene::frame()
{
    FrameState& state = frameState;
    // An error left by the main loop, a resize or the previous frame is named as such.
    checkGlError("the previous frame or the main loop");

    // Ctrl with L switches the language; L alone keeps its entry.
    if (keys['L'] && keys[vkControl]) {
        englishText = !englishText;
        keys['L'] = false;
    }
    checkGlError("language keys");

    float step = keys[vkShift] ? speedStep / (2 * framesPerSecond) : speedStep / framesPerSecond;
    if (keys['W']) state.rotationSpeed[0] -= step;
    if (keys['S']) state.rotationSpeed[0] += step;
    if (keys['A']) state.rotationSpeed[1] -= step;
    if (keys['D']) state.rotationSpeed[1] += step;
    if (keys['X']) state.rotationSpeed[2] -= step;
    if (keys['E']) state.rotationSpeed[2] += step;
    checkGlError("turning speeds");

    if (keys['W'] && keys['S']) state.rotationSpeed[0] = 0;
    if (keys['A'] && keys['D']) state.rotationSpeed[1] = 0;
    if (keys['X'] && keys['E']) state.rotationSpeed[2] = 0;
    checkGlError("turning stops");

    // R stays down here: the camera's update resets the camera and clears it.
    if (keys['R'])
        for (float& angle : state.rotationAngle) angle = 0;
    checkGlError("turn reset");

    for (int axis = 0; axis < 3; ++axis)
        state.rotationAngle[axis] = wrapAngle(state.rotationAngle[axis] + state.rotationSpeed[axis] / framesPerSecond);
    checkGlError("turning");

    if (takePressed('P')) wireframe = !wireframe;
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    checkGlError("wireframe");

    clearBuffers();
    restorePerspective();
    checkGlError("clear and perspective");

    if (takePressed('U') && environmentMesh) {
        captureSphereMap(Vec3(0, 0, 0), sphereMapTexture, *environmentMesh);
        clearBuffers();
    }
    checkGlError("sphere-map capture");

    if (takePressed('I') && environmentMesh) {
        captureSixSphereMaps(Vec3(0, 0, 0), sixMapTextures, *environmentMesh);
        clearBuffers();
    }
    checkGlError("six-map capture");

    camera->update(framesPerSecond);
    checkGlError("camera update");

    if (takePressed('B')) state.useSixMaps = !state.useSixMaps;
    checkGlError("map count");

    selectMapTexture(*camera, sphereMapTexture, sixMapTextures, MapUse::adjusting, keys['J'], state);
    applyMapRotation(*camera, state, keys['M']);
    checkGlError("map selection");

    drawObjectAndEnvironment();
    checkGlError("object and environment");

    drawMapViews();
    checkGlError("map views");

    // Mode and object keys show from the next frame on.
    if (takePressed('1'))
        state.texGenMode = 0;
    else if (takePressed('2'))
        state.texGenMode = 1;
    else if (takePressed('3'))
        state.texGenMode = 2;
    checkGlError("mapping mode keys");

    if (takePressed(vkSpace)) {
        if (++state.objectIndex >= 9) state.objectIndex = 0;
    } else if (takePressed(vkBack)) {
        if (--state.objectIndex < 0) state.objectIndex = 8;
    }
    checkGlError("object keys");

    drawOverlay();
    checkGlError("overlay");

    // The finished frame, overlay included, before the buffers are swapped.
    if (keys['F']) {
        grabScreen();
        keys['F'] = false;
    }
    checkGlError("screen grab");
}
