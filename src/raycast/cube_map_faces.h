// The six faces of a GL cube map of what the environment shows from one
// point, in GL's face order and texel orientation, for reflection-map texture
// generation to look up by direction.
#pragma once

#include "raycast/ray_cast_capture.h"

// Faces in GL's order: +x, -x, +y, -y, +z, -z.
constexpr int cubeFaceCount = 6;

// The unit direction that texel coordinates (s, t), both 0..1, of cube-map
// face `face` stand for (GL's major-axis table read backwards).
void cubeFaceDirection(int face, double s, double t, double direction[3]);
// The face and (s, t) a direction looks up, as GL selects them.
int cubeFaceOf(const double direction[3], double& s, double& t);

// Fills `rows` (size x size RGB, row j at t = (j + 0.5) / size, as
// glTexImage2D takes it) with the colours seen from `eye` through each texel
// of `face`. Rows are shared out over threads (0: one per core).
void castCubeFace(const MapEnvironment& environment, int face, int size, const double eye[3], unsigned char* rows,
                  int threads = 0);
