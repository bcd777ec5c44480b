// The exact mirror: every pixel of the viewer's picture cast on the CPU, the
// eye ray to the object's surface, then the reflected ray from the point it
// meets out to the environment. What a sphere map approximates, per pixel.
#pragma once

#include "raycast/mirror_surface.h"
#include "raycast/ray_cast_capture.h"

// The viewer and the object as the frame draws them: a look-at camera with a
// vertical field of view over a width x height viewport, the object turned
// by `turn` (world = turn * object) at the origin, the environment drawn
// `environmentScale` times its own size about the origin.
struct MirrorView {
    double eye[3] = {0, 0, 8};
    double forward[3] = {0, 0, -1};  // unit; the look-at's f
    double side[3] = {1, 0, 0};      // unit; f x up, as gluLookAt makes it
    double up[3] = {0, 1, 0};        // unit; side x f
    double fieldOfView = 45;         // degrees, vertical
    int width = 1, height = 1;
    double turn[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double environmentScale = 1;
};

// The world direction (unit) of the eye ray through point (x, y) of the
// viewport, in pixels from its lower-left corner (pixel centres at + 0.5).
void eyeRayThrough(const MirrorView& view, double x, double y, double direction[3]);

// One pixel's path, in world coordinates (the environment's hit point in the
// environment's own, unscaled frame, as MapEnvironment sees it).
struct MirrorTrace {
    bool onObject = false;  // the eye ray met the object
    double point[3] = {0, 0, 0};
    double normal[3] = {0, 0, 1};
    double reflected[3] = {0, 0, 1};  // unit
    bool mirror = true;               // false: a part drawn untextured, white
    bool metEnvironment = false;      // the reflected ray met the environment
    unsigned char rgb[3] = {0, 0, 0};
};

// Follows the eye ray from `origin` along the unit world `direction`.
void traceMirror(const MirrorSurface& surface, const MapEnvironment& environment, const MirrorView& view,
                 const double origin[3], const double direction[3], MirrorTrace& trace);

// Fills `bottomFirst` (view.width x view.height RGBA, GL row order) with the
// exact mirror: alpha 255 and the reflected colour where the object is,
// alpha 0 and black elsewhere. Rows are shared out over `threads` (0: one per core).
void castExactMirror(const MirrorSurface& surface, const MapEnvironment& environment, const MirrorView& view,
                     unsigned char* bottomFirst, int threads = 0);
