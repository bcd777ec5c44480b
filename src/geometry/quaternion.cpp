// The Hamilton product and the rotation matrix of a quaternion.
#include "geometry/quaternion.h"

Quaternion hamilton(const Quaternion& a, const Quaternion& b)
{
    // Order matters: for a = i and b = j the last component is 1 * 1, giving k, while b a gives
    // -k.
    return Quaternion{a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                      a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Matrix4 Quaternion::rotationMatrix() const
{
    Matrix4 r;
    // The terms assume unit length: w = z = 0.7071 gives 0 here, -1 beside it and 1 below, a
    // quarter turn about z.
    at(r, 0, 0) = 1 - 2 * (y * y + z * z);
    at(r, 0, 1) = 2 * (x * y - w * z);
    at(r, 0, 2) = 2 * (x * z + w * y);
    at(r, 1, 0) = 2 * (x * y + w * z);
    at(r, 1, 1) = 1 - 2 * (x * x + z * z);
    at(r, 1, 2) = 2 * (y * z - w * x);
    at(r, 2, 0) = 2 * (x * z - w * y);
    at(r, 2, 1) = 2 * (y * z + w * x);
    at(r, 2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}
