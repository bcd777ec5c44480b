// What the views that explain the reflection keep: the environment and the
// objects as the CPU ray cast sees them, the exact mirror's picture and
// texture, the cube map, and the inspector's pick and reading. One per Scene.
#pragma once

#include "raycast/exact_mirror.h"
#include "raycast/ray_cast_capture.h"

#include <memory>
#include <vector>

// The inspector's numbers for the picked point, in world coordinates.
struct InspectorReading {
    bool valid = false;  // a point is picked and lies on the object
    double eye[3] = {0, 0, 0};
    double point[3] = {0, 0, 0};
    double normal[3] = {0, 0, 1};
    double reflected[3] = {0, 0, 1};
    // The texel the texture generation gives the point: (s, t) as generated
    // and wrapped into the map, and the map's colour there.
    double s = 0, t = 0;
    unsigned int map = 0;  // the texture the object read
    unsigned char mapColour[3] = {0, 0, 0};
    // Where the reflected ray meets the environment: the level (cube face),
    // the pixel of its picture, the point in world coordinates, the colour.
    bool metEnvironment = false;
    int face = -1;
    int pixel[2] = {0, 0};
    double environmentPoint[3] = {0, 0, 0};
    unsigned char exactColour[3] = {0, 0, 0};
};

struct SeeWhy {
    SeeWhy() = default;
    // Deletes the textures (the Scene's context must be current).
    ~SeeWhy();
    SeeWhy(const SeeWhy&) = delete;
    SeeWhy& operator=(const SeeWhy&) = delete;

    std::unique_ptr<MeshEnvironment> environment;  // built when first needed
    std::unique_ptr<MirrorSurface> surfaces[9];    // per object, built when first needed

    std::vector<unsigned char> mirrorPixels;       // the last exact mirror, RGBA rows bottom first
    const MirrorSurface* mirrorSurface = nullptr;  // ... of this surface
    MirrorView mirrorView;                         // ... seen so
    std::vector<unsigned char> framePixels;        // the frame read back, then the difference's colours
    unsigned int mirrorTexture = 0;
    int mirrorTextureSide = 0;  // the texture's power-of-two side

    unsigned int cubeTexture = 0;
    bool cubeChecked = false, cubeAvailable = false;

    // The frame's matrices as the object was drawn: the eye frame before the
    // object's turns, and with them; the 2D map bound for it.
    bool recorded = false;
    float eyeFrame[16] = {};
    float objectModelview[16] = {};
    unsigned int objectMap = 0;

    bool inspecting = false;
    bool picked = false;
    double pickedPoint[3] = {0, 0, 0};  // on the object, in its own frame
    double pickedEye[3] = {0, 0, 0};    // the eye when it was picked, world
    InspectorReading reading;
    SampledImage mapImage;  // the map the reading samples, read back from GL
};
