// Quaternion: a rotation as w + xi + yj + zk in 32-bit floats, and its
// rotation matrix in Matrix4's column-major order.
#pragma once

#include "geometry/matrix4.h"

struct Quaternion {
    float w, x, y, z;

    // The rotation matrix of a unit quaternion (no normalisation first).
    Matrix4 rotationMatrix() const;
};

// The Hamilton product a b: the rotation b followed by a.
Quaternion hamilton(const Quaternion& a, const Quaternion& b);
