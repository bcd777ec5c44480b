// The teapot mesh from Newell's 32 bicubic Bezier patches: tessellated,
// welded by position, turned to y up, centred and scaled to about radius 2.
#pragma once

#include "vec.h"

#include <array>
#include <string>
#include <vector>

struct TeapotMesh {
    std::vector<Vec> vertices;
    std::vector<std::array<double, 2>> texCoords;  // one per vertex
    std::vector<std::array<int, 3>> triangles;     // counter-clockwise seen from outside
};

// Reads the patch file (a line "patches N", N lines of 16 one-based control
// point indices, a line "vertices M", M lines "x y z"); steps is the number
// of grid steps per patch side. Empty mesh when the file can't be read.
TeapotMesh buildTeapot(const std::string& patchFile, int steps);
