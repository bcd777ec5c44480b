// What the explaining views share between their files: the ray-cast
// environment and object of the current Scene, the viewer as the ray cast
// sees it, the heat map's scale and the texts they show.
#pragma once

#include "raycast/exact_mirror.h"
#include "raycast/ray_cast_capture.h"

class Camera;
class Scene;

// The error (largest channel difference, 0..255) at the top of the heat
// map's scale; larger errors show in its top colour.
constexpr int heatScaleFull = 128;
// The scale bar in the 800 x 600 2D space, its labels on the font's rows 27, 18, 9.
constexpr float heatBarLeft = 20, heatBarWidth = 16, heatBarBottom = 152, heatBarTop = 440;
// The inspector's map panel in the same space; smaller below the split view's panels.
constexpr float inspectorPanelLeft = 590, inspectorPanelBottom = 60, inspectorPanelSide = 200;
constexpr float inspectorPanelSplitSide = 136;

constexpr const char* cubeMapsMissingText = "C: no cube maps in this GL (needs GL 1.3)";

// Panel 0, 1 or 2 of the split view in a width x height viewport: x, y,
// width, height. A third of the width each, at the viewport's own aspect, in
// the middle of its height.
void splitPanel(int panel, int width, int height, int rect[4]);

// The heat map's colour for an error as a fraction of its full scale.
void heatScaleColour(double error, unsigned char rgb[3]);

// The current object's surface and the environment for the ray cast, built
// on first use and kept by the Scene's SeeWhy (the environment is read from
// the GL textures: the Scene's context must be current).
const MirrorSurface& shownSurface(Scene& scene);
const MeshEnvironment* rayCastEnvironment(Scene& scene);
// The camera and the object's current turn over a width x height viewport.
MirrorView mirrorViewOf(const Camera& camera, int width, int height);
