// The DXF models: four regular solids, the 3D cross and the environment cube.
#pragma once

#include "dxf_file.h"

#include <vector>

// Circumradius 2, centred at the origin, every face's first three corners
// counter-clockwise seen from outside.
std::vector<Face> tetrahedron(const std::string& layer);
std::vector<Face> hexahedron(const std::string& layer);
std::vector<Face> octahedron(const std::string& layer);
std::vector<Face> icosahedron(const std::string& layer);
// A centre cube with a cube on each of its six sides: the 30 outer squares,
// reaching 2 along each axis.
std::vector<Face> cross3d(const std::string& layer);
// The cube at +-1 around the scene: levels back, top, down, right, left,
// front; each face's corners are its image's (s, t) = (0,0), (1,0), (1,1), (0,1).
std::vector<Face> environmentCube();
