// Length, normalisation and cross product of Vec3.
#include "geometry/vec3.h"

#include <cmath>

void normalize(Vec3& v)
{
    // Double precision, so that a very short vector does not underflow to zero length.
    double x = v.x, y = v.y, z = v.z;
    double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) {
        v = Vec3(0, 0, 0);
        return;
    }
    v = Vec3(float(x / length), float(y / length), float(z / length));
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Vec3::length() const { return std::sqrt(x * x + y * y + z * z); }

Vec3 Vec3::normalized() const
{
    float l = length();
    if (l >= 1e-18f && l <= 1e18f) return Vec3(x / l, y / l, z / l);
    // Beyond that the squares leave float's range (a model drawn at 1e-20
    // units, or at 1e30) and lose their digits: the length is taken in double.
    Vec3 unit = *this;
    normalize(unit);
    return unit;
}
