// Pictures and colours of the image generator: RGB bytes, top row first, as
// the files store them.
#pragma once

#include <cmath>
#include <string>
#include <vector>

// Holds the arithmetic and storage that painting shares. Colours are computed as floats, with 0 to
// 1 spanning the byte range, and turn into bytes in Picture::set through toByte. Sums may pass 1
// on the way if they are scaled back before set.
struct Colour {
    float r = 0, g = 0, b = 0;
};

inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Colour operator*(Colour a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Colour operator*(Colour a, Colour b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Colour mix(Colour a, Colour b, float k) { return a * (1.0f - k) + b * k; }

struct Direction {
    double x = 0, y = 0, z = 0;
};

// d must not have zero length, since its components are divided by it.
inline Direction normalised(Direction d)
{
    double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / length, d.y / length, d.z / length};
}
inline double dot(Direction a, Direction b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // width x height x 3, top row first

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 3, 0) {}
    // Points at the pixel's red byte, with the rest of the row following it; x and row must lie
    // inside the picture.
    unsigned char* at(int x, int row) { return &pixels[(size_t(row) * size_t(width) + size_t(x)) * 3]; }
    const unsigned char* at(int x, int row) const { return &pixels[(size_t(row) * size_t(width) + size_t(x)) * 3]; }
    void set(int x, int row, Colour c);
};

inline unsigned char toByte(float v)
{
    // Written as a negation so that NaN also becomes 0 instead of reaching lround.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<unsigned char>(std::lround(v * 255.0f));
}

inline void Picture::set(int x, int row, Colour c)
{
    unsigned char* p = at(x, row);
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
}
