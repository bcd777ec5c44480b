// Scene: owns everything the program draws (font, camera, meshes, teapot, the
// seven map textures) inside the GL context it was built in, and runs the frame.
#pragma once

#include "core/frame_timer.h"
#include "geometry/display_list.h"

#include <string>

class BitmapFont;
class Camera;
class DxfMesh;
class LiveSphereMap;
class Model3ds;
struct SeeWhy;
enum class ObjectRendering;

class Scene {
public:
    // Builds everything in order; failures only set loadError.
    Scene();
    // Releases everything, also after a construction that stopped early.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void frame();
    void resize(int width, int height);
    void initGL();
    // Replaces the environment cube's face pictures by the sky of --faces or
    // --panorama, when one is given, and returns true; a sky that can't be
    // read is reported and sets loadError.
    bool paintEnvironmentSky();
    // Ray casts the one and six maps from the environment cube into
    // sphereMapTexture and sixMapTextures, as U and I would compute them.
    // Changes the GL_TEXTURE_2D binding.
    void castEnvironmentMaps();
    // Replaces the single map by the picture of --spheremap and the six by
    // those of --spheremaps, when given; false after a message when one
    // can't be read or isn't square, or the folder lacks a map. Changes the
    // GL_TEXTURE_2D binding.
    bool loadUserSphereMaps();
    void restorePerspective();
    void setOrtho();

    // The frame's drawing: the object under texture-coordinate generation and
    // the environment cube; the T and G views; the status line and help page.
    void drawObjectAndEnvironment();
    void drawMapViews();
    void drawOverlay();
    // Records the objects that never change after loading (torus, sphere,
    // teapot, solids, environment cube) into display lists; called once by
    // the constructor.
    void prepareDrawing();

    // The other steps of the frame, in the order frame() runs them (see frame.cpp).
    void languageKeys();
    void turningSpeeds();
    void turningStops();
    void turnReset();
    void turnObject();
    void wireframeKey();
    void clearAndPerspective();
    void sphereMapCapture();
    void sixMapCapture();
    void cameraUpdate();
    void liveMapKey();
    void mapCountKey();
    void mapSelection();
    void liveMapSelection();
    void mappingModeKeys();
    void objectKeys();
    void screenGrab();
    // Puts a failure that had no box (of U, I or F) on the status line for noticeDuration seconds.
    void showNotice(const std::string& text);

    // The views that explain the reflection (see_why.cpp, picked_point.cpp):
    // the exact mirror or the difference over the object, the split view of
    // three renderings, the inspector's rays, map panel and numbers, the
    // heat map's scale, and their keys (K, N, C, Y).
    void exactMirrorStep();
    void splitViewStep();
    void inspectorRays();
    void seeWhyPanels();
    void seeWhyKeys();
    void seeWhyStatus();
    // Step 13's drawing with the object shown one way; the frame's step draws
    // it as frameState.rendering says.
    void drawObjectAndEnvironmentAs(ObjectRendering rendering);
    // The exact mirror (or the difference) of the object into the viewport
    // (x, y, width, height) that the frame's matrices were set for.
    void drawExactMirror(int x, int y, int width, int height, bool difference);
    // The current object as the table of objects draws it, under the caller's
    // texture state; and the same under the cube map of the environment.
    void drawObject(bool immediate);
    void drawCubeMappedObject(bool immediate);
    // The inspector's point picked at the pointer, when the button is held;
    // its reading; its map panel (2D) and its lines of the status.
    void inspectorPick();
    void inspectorReading();
    void drawInspectorPanel();
    void printInspectorStatus();

    BitmapFont* font = nullptr;
    Camera* camera = nullptr;
    DxfMesh* crossMesh = nullptr;
    DxfMesh* tetrahedronMesh = nullptr;
    DxfMesh* hexahedronMesh = nullptr;
    DxfMesh* octahedronMesh = nullptr;
    DxfMesh* icosahedronMesh = nullptr;
    DxfMesh* environmentMesh = nullptr;
    Model3ds* teapotModel = nullptr;  // the teapot, or the user's .3ds model in its place
    DxfMesh* userMesh = nullptr;      // the user's .dxf model in the teapot's place, or null
    FrameTimer frameTimer;
    unsigned int sphereMapTexture = 0;
    unsigned int sixMapTextures[6] = {0, 0, 0, 0, 0, 0};
    LiveSphereMap* liveMap = nullptr;  // the live mode's map and its worker, while the mode is on
    SeeWhy* seeWhy = nullptr;          // the explaining views' resources and the inspector's state
    float framesPerSecond = 200;
    FrameRateAverager fpsAverager;
    char fpsText[30] = {};
    static constexpr float noticeDuration = 6;
    std::string notice;       // the status line's second row while noticeSeconds > 0
    float noticeSeconds = 0;  // frame time the notice has left
    bool wireframe = false;
    // Draw the objects vertex by vertex as they are computed instead of from
    // what prepareDrawing made: the same pictures, slower; for comparisons.
    bool immediateDrawing = false;
    DisplayList torusList;
    DisplayList sphereList;
    int viewportWidth = 0;
    int viewportHeight = 0;
    // A U or I capture is running: the window's messages are handled meanwhile,
    // and a resize waits for its end (the capture owns viewport and projection).
    bool capturing = false;
    bool resizedWhileCapturing = false;

private:
    // Runs a capture of the frame, then applies a resize that came meanwhile
    // and clears the buffers for the rest of the frame.
    template <typename Capture>
    void runCapture(Capture capture);
};
