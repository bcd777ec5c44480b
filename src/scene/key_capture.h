// The maps U and I compute while the program runs. One implementation is
// linked: key_capture_gl.cpp renders the environment once per texel (the
// desktop's), key_capture_ray_cast.cpp casts the rays on the CPU (the
// browser's, whose page must not be held for the seconds the GL takes).
#pragma once

#include "envmap/sphere_map_capture.h"

class DxfMesh;

// U: the single map into `texture` and spheremap.raw. Leaves GL as
// captureSphereMap does, and tells what failed as it does.
CaptureResult captureKeySphereMap(unsigned int texture, const DxfMesh& environment, const CaptureWindow& window);
// I: the six maps into `textures` and their files, each shown as it is done
// (the window's buffers are swapped after each).
CaptureResult captureKeySixMaps(const unsigned int textures[6], const DxfMesh& environment,
                                const CaptureWindow& window);
