// Scene::frame: the keys of the frame, the captures, the camera, the map and
// the drawing, the overlay and the screen grab, in this order, each a step
// of its own with a GL error check after it.
#include "scene/scene.h"

#include "camera/camera.h"
#include "core/input.h"
#include "core/projection.h"
#include "core/settings.h"
#include "core/window_handles.h"
#include "envmap/sphere_map_capture.h"
#include "geometry/dxf_mesh.h"
#include "scene/frame_state.h"
#include "scene/gl_check.h"
#include "scene/key_capture.h"
#include "scene/map_selection.h"
#include "scene/see_why.h"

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

// The main window as the captures need it: its title, its swaps, and the
// configured size the frame's viewport has.
CaptureWindow mainCaptureWindow() { return CaptureWindow{hWnd, hDC, screenWidth, screenHeight}; }

// One step of the frame: what it is called in error reports, and what it does.
struct FrameStep {
    const char* name;
    void (Scene::*run)();
};

// The frame's order is its contract: later steps rely on the state earlier
// ones leave (the perspective before the captures, the camera before the map).
const FrameStep frameSteps[] = {
    {"language keys", &Scene::languageKeys},
    {"turning speeds", &Scene::turningSpeeds},
    {"turning stops", &Scene::turningStops},
    {"turn reset", &Scene::turnReset},
    {"turning", &Scene::turnObject},
    {"wireframe", &Scene::wireframeKey},
    {"clear and perspective", &Scene::clearAndPerspective},
    {"sphere-map capture", &Scene::sphereMapCapture},
    {"six-map capture", &Scene::sixMapCapture},
    {"camera update", &Scene::cameraUpdate},
    {"live map key", &Scene::liveMapKey},
    {"map count", &Scene::mapCountKey},
    {"map selection", &Scene::mapSelection},
    {"object and environment", &Scene::drawObjectAndEnvironment},
    {"exact mirror", &Scene::exactMirrorStep},
    {"split view", &Scene::splitViewStep},
    {"inspector rays", &Scene::inspectorRays},
    {"map views", &Scene::drawMapViews},
    {"explaining panels", &Scene::seeWhyPanels},
    {"mapping mode keys", &Scene::mappingModeKeys},
    {"object keys", &Scene::objectKeys},
    {"explaining keys", &Scene::seeWhyKeys},
    {"overlay", &Scene::drawOverlay},
    {"explaining status", &Scene::seeWhyStatus},
    {"screen grab", &Scene::screenGrab},
};

}  // namespace

void Scene::frame()
{
    // An error left by the main loop, a resize or the previous frame is named as such.
    checkGlError("the previous frame or the main loop");
    for (const FrameStep& step : frameSteps) {
        (this->*step.run)();
        checkGlError(step.name);
    }
}

// Ctrl with L switches the language; L alone keeps its entry.
void Scene::languageKeys()
{
    if (keys['L'] && keys[vkControl]) {
        englishText = !englishText;
        keys['L'] = false;
    }
}

void Scene::turningSpeeds()
{
    float* speed = frameState.rotationSpeed;
    float step = keys[vkShift] ? speedStep / (2 * framesPerSecond) : speedStep / framesPerSecond;
    if (keys['W']) speed[0] -= step;
    if (keys['S']) speed[0] += step;
    if (keys['A']) speed[1] -= step;
    if (keys['D']) speed[1] += step;
    if (keys['X']) speed[2] -= step;
    if (keys['E']) speed[2] += step;
}

void Scene::turningStops()
{
    float* speed = frameState.rotationSpeed;
    if (keys['W'] && keys['S']) speed[0] = 0;
    if (keys['A'] && keys['D']) speed[1] = 0;
    if (keys['X'] && keys['E']) speed[2] = 0;
}

// R stays down here: the camera's update resets the camera and clears it.
void Scene::turnReset()
{
    if (keys['R'])
        for (float& angle : frameState.rotationAngle) angle = 0;
}

void Scene::turnObject()
{
    FrameState& state = frameState;
    for (int axis = 0; axis < 3; ++axis)
        state.rotationAngle[axis] = wrapAngle(state.rotationAngle[axis] + state.rotationSpeed[axis] / framesPerSecond);
}

void Scene::wireframeKey()
{
    if (takePressed('P')) wireframe = !wireframe;
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
}

void Scene::clearAndPerspective()
{
    clearBuffers();
    restorePerspective();
}

template <typename Capture>
void Scene::runCapture(Capture capture)
{
    capturing = true;
    const CaptureResult result = capture();
    capturing = false;
    if (resizedWhileCapturing) {
        resizedWhileCapturing = false;
        setPerspective(viewportWidth, viewportHeight);
    }
    if (!result.ok() && !result.tellUser) showNotice(result.problem);
    clearBuffers();
}

void Scene::sphereMapCapture()
{
    if (takePressed('U') && environmentMesh)
        runCapture([&] { return captureKeySphereMap(sphereMapTexture, *environmentMesh, mainCaptureWindow()); });
}

void Scene::sixMapCapture()
{
    if (takePressed('I') && environmentMesh)
        runCapture([&] { return captureKeySixMaps(sixMapTextures, *environmentMesh, mainCaptureWindow()); });
}

void Scene::showNotice(const std::string& text)
{
    // One line: the first of several problems.
    notice = text.substr(0, text.find('\n'));
    noticeSeconds = noticeDuration;
}

// While the inspector is on the pointer and the mouse buttons are its own.
void Scene::cameraUpdate() { camera->update(framesPerSecond, !seeWhy->inspecting); }

void Scene::mapCountKey()
{
    // B is taken but has no effect while the map is live.
    if (takePressed('B') && !frameState.liveMap) frameState.useSixMaps = !frameState.useSixMaps;
}

void Scene::mapSelection()
{
    if (frameState.liveMap && environmentMesh) {
        liveMapSelection();
        return;
    }
    selectMapTexture(*camera, sphereMapTexture, sixMapTextures, MapUse::adjusting, keys['J'], frameState);
    applyMapRotation(*camera, frameState, keys['M']);
}

// Mode and object keys show from the next frame on.
void Scene::mappingModeKeys()
{
    if (takePressed('1'))
        frameState.texGenMode = 0;
    else if (takePressed('2'))
        frameState.texGenMode = 1;
    else if (takePressed('3'))
        frameState.texGenMode = 2;
}

void Scene::objectKeys()
{
    int& objectIndex = frameState.objectIndex;
    if (takePressed(vkSpace)) {
        if (++objectIndex >= 9) objectIndex = 0;
    } else if (takePressed(vkBack)) {
        if (--objectIndex < 0) objectIndex = 8;
    }
}

// The finished frame, overlay included, before the buffers are swapped.
void Scene::screenGrab()
{
    if (keys['F']) {
        const std::string problem = grabScreen(screenWidth, screenHeight);
        if (!problem.empty()) showNotice(problem);
        keys['F'] = false;
    }
}
