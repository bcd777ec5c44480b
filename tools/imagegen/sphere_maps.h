// Start sphere maps computed from the decoded cube-face images, the way the
// program's own capture computes them: per texel the reflected ray of a mirror
// sphere, turned by the orientation, sampled bilinearly on the cube.
#pragma once

#include "cube_faces.h"
#include "picture.h"

// The six orientations in the program's order, with their file names.
enum class MapOrientation { left, front, right, back, top, down };
constexpr MapOrientation allOrientations[] = {MapOrientation::left, MapOrientation::front, MapOrientation::right,
                                              MapOrientation::back, MapOrientation::top,   MapOrientation::down};
const char* sphereMapFileName(MapOrientation orientation);

struct CubeImages {
    Picture faces[6];  // indexed by Face, as decoded from their files
};

// A size x size map (top row first, as files store it): for texel column c and
// row r from the bottom, x = (c / (size - 1) - 0.5) * 2, y likewise; outside
// the unit disc black, else the cube image seen along the reflected ray.
Picture computeSphereMap(const CubeImages& cube, MapOrientation orientation, int size);
