// The environment cube's faces and how each image lies on its face, seen from
// inside the cube (corners at +-1), with s, t in 0..1 and t = 0 the picture's
// bottom row, every image upright and unmirrored:
//   front (-z): point (x, y, -1), s = (x + 1) / 2, t = (y + 1) / 2
//   back  (+z): point (x, y, +1), s = (1 - x) / 2, t = (y + 1) / 2
//   left  (-x): point (-1, y, z), s = (1 - z) / 2, t = (y + 1) / 2
//   right (+x): point (+1, y, z), s = (z + 1) / 2, t = (y + 1) / 2
//   top   (+y): point (x, +1, z), s = (x + 1) / 2, t = (z + 1) / 2  (bottom edge meets front's top)
//   down  (-y): point (x, -1, z), s = (x + 1) / 2, t = (1 - z) / 2  (top edge meets front's bottom)
#pragma once

#include "picture.h"

enum class Face { front, back, left, right, top, down };
constexpr Face allFaces[] = {Face::front, Face::back, Face::left, Face::right, Face::top, Face::down};

// The file name of a face's image ("front.jpg", ...).
const char* faceFileName(Face face);
// The direction from the cube's centre through (s, t) of the face (not normalised).
Direction faceDirection(Face face, double s, double t);
// Where the ray from the centre along d meets the cube: the face and (s, t).
Face faceHit(Direction d, double& s, double& t);
