// Vec3: a point or direction of three 32-bit floats, tightly packed so that an
// address can go to glVertex3fv and glNormal3fv. Right-handed, y up.
#pragma once

struct Vec3 {
    float x = 0, y = 0, z = 0;

    Vec3() = default;
    Vec3(float x, float y, float z) : x(x), y(y), z(z) {}

    Vec3 operator+(const Vec3& b) const { return Vec3(x + b.x, y + b.y, z + b.z); }
    Vec3 operator-(const Vec3& b) const { return Vec3(x - b.x, y - b.y, z - b.z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    // Length in single precision, as the face and vertex normals use it.
    float length() const;
    // This vector divided by its length; (0, 0, 0) when the length is not positive.
    Vec3 normalized() const;
    Vec3& operator+=(const Vec3& b)
    {
        x += b.x, y += b.y, z += b.z;
        return *this;
    }
};

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 must stay three packed floats");

// Scales v to unit length; a vector of length exactly 0 becomes (0, 0, 0).
void normalize(Vec3& v);
// Right-handed cross product a x b.
Vec3 cross(const Vec3& a, const Vec3& b);
