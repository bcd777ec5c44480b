// lumivane_screenshot: renders frames of the real Scene headless at 800 x 600
// and saves them as PNG pictures for the documentation (docs/images/ by default).
// Run it from the source root, where data/ is.
#include "app/gl_window.h"
#include "camera/camera.h"
#include "core/context_window.h"
#include "core/input.h"
#include "core/load_error.h"
#include "core/settings.h"
#include "core/window_handles.h"
#include "picture_file.h"
#include "platform/platform.h"
#include "scene/frame_state.h"
#include "scene/scene.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct Shot {
    const char* name;
    int objectIndex;
    int texGenMode;
    bool useSixMaps;
    bool wireframe;
    bool english;
    const char* held;
    float angles[3];
    bool liveMap = false;   // V: the map ray cast for the camera's view
    float cameraOrbit = 0;  // degrees the camera is carried round the object about +y, still facing it
    ObjectRendering rendering = ObjectRendering::textureGeneration;  // N, C
    bool splitView = false;                                          // Y
    // K: the inspector picks the point under this pointer position (client
    // coordinates) with the start camera; then the camera is carried round.
    int pick[2] = {-1, -1};
};

const Shot shots[] = {
    {"torus_sphere_map", 0, 2, true, false, true, "", {30, 35, 0}},
    {"teapot_sphere_map", 2, 2, true, false, true, "", {20, 30, 0}},
    {"cross_sphere_map", 3, 2, true, false, true, "", {25, 40, 10}},
    {"sphere_object_linear", 1, 0, false, false, true, "", {30, 0, 0}},
    {"torus_wireframe", 0, 2, true, true, true, "", {30, 35, 0}},
    {"help_page", 2, 2, true, false, true, "H", {20, 30, 0}},
    {"help_page_slovak", 2, 2, true, false, false, "H", {20, 30, 0}},
    {"sphere_map_view", 1, 2, true, false, true, "T", {30, 0, 0}},
    {"cube_faces_view", 8, 2, true, false, true, "G", {30, 0, 0}},
    {"live_map", 2, 2, true, false, true, "", {20, 30, 0}, true, 50},
    {"see_why_picked_point",
     0,
     2,
     true,
     false,
     true,
     "",
     {30, 35, 0},
     false,
     35,
     ObjectRendering::textureGeneration,
     false,
     {470, 150}},
    {"see_why_exact_mirror", 0, 2, true, false, true, "", {30, 35, 0}, false, 0, ObjectRendering::exactMirror},
    {"see_why_difference", 1, 2, false, false, true, "", {30, 0, 0}, false, 70, ObjectRendering::difference},
    {"see_why_cube_map", 1, 2, false, false, true, "", {30, 0, 0}, false, 70, ObjectRendering::cubeMap},
    {"see_why_side_by_side",
     0,
     2,
     false,
     false,
     true,
     "",
     {30, 35, 0},
     false,
     60,
     ObjectRendering::textureGeneration,
     true},
};

// The camera's whole frame turned about the world's y axis through the object.
void orbit(Camera& camera, float degrees)
{
    const float a = degrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
    auto turned = [&](const Vec3& v) { return Vec3(v.x * c + v.z * s, v.y, v.z * c - v.x * s); };
    camera.position = turned(camera.position);
    camera.view = turned(camera.view);
    camera.right = turned(camera.right);
    camera.up = turned(camera.up);
}

// Frames keep running for a while so that the frame-rate figure settles.
constexpr double settleSeconds = 0.6;

bool takeShot(const Shot& shot, const std::string& directory)
{
    frameState = FrameState();
    frameState.objectIndex = shot.objectIndex;
    frameState.texGenMode = shot.texGenMode;
    frameState.useSixMaps = shot.useSixMaps;
    frameState.liveMap = shot.liveMap;
    for (int axis = 0; axis < 3; ++axis) {
        frameState.rotationSpeed[axis] = 0;
        frameState.rotationAngle[axis] = shot.angles[axis];
    }
    englishText = shot.english;

    loadError = 0;
    Scene* built = new Scene;
    if (loadError) {
        std::fprintf(stderr, "lumivane_screenshot: the scene could not be built (is data/ here?)\n");
        delete built;
        return false;
    }
    built->wireframe = shot.wireframe;
    frameState.rendering = shot.rendering;
    frameState.splitView = shot.splitView;
    if (shot.pick[0] >= 0) {
        keys['K'] = true;
        built->frame();
        setCursorPos(shot.pick[0], shot.pick[1]);
        keys[vkLButton] = true;
        built->frame();
        keys[vkLButton] = false;
    }
    if (shot.cameraOrbit != 0) orbit(*built->camera, shot.cameraOrbit);
    for (const char* key = shot.held; *key; ++key) keys[unsigned(*key)] = true;
    auto start = std::chrono::steady_clock::now();
    do {
        built->frame();
        swapBuffers(hDC);
    } while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < settleSeconds);
    built->frame();
    Picture picture = readFramePicture(screenWidth, screenHeight);
    for (const char* key = shot.held; *key; ++key) keys[unsigned(*key)] = false;
    delete built;

    std::string path = directory + "/" + shot.name + ".png";
    if (!writePng(path, picture)) {
        std::fprintf(stderr, "lumivane_screenshot: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string directory = argc > 1 ? argv[1] : "docs/images";
    fullscreen = true;  // initGL takes the configured 800 x 600
    if (!openPlainMainWindow(screenWidth, screenHeight, true)) return 1;
    bool allTaken = true;
    for (const Shot& shot : shots) allTaken = takeShot(shot, directory) && allTaken;
    closePlainMainWindow();
    return allTaken ? 0 : 1;
}
