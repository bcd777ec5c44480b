// Sphere maps from the cube images by the texel formulas of the capture.
#include "sphere_maps.h"

#include <algorithm>
#include <cmath>

const char* sphereMapFileName(MapOrientation orientation)
{
    switch (orientation) {
    case MapOrientation::left:
        return "spheremap_left.jpg";
    case MapOrientation::front:
        return "spheremap_front.jpg";
    case MapOrientation::right:
        return "spheremap_right.jpg";
    case MapOrientation::back:
        return "spheremap_back.jpg";
    case MapOrientation::top:
        return "spheremap_top.jpg";
    case MapOrientation::down:
        return "spheremap_down.jpg";
    }
    return "";
}

namespace {

// The capture turns the environment by R_o before its look-at; the world
// direction seen along a view ray v is therefore R_o^-1 v.
Direction worldDirection(MapOrientation orientation, Direction v)
{
    switch (orientation) {
    case MapOrientation::left:  // inverse of -90 degrees about y
        return {v.z, v.y, -v.x};
    case MapOrientation::right:  // inverse of +90 degrees about y
        return {-v.z, v.y, v.x};
    case MapOrientation::back:
        return {-v.x, v.y, -v.z};
    case MapOrientation::top:  // inverse of -90 degrees about x
        return {v.x, -v.z, v.y};
    case MapOrientation::down:  // inverse of +90 degrees about x
        return {v.x, v.z, -v.y};
    case MapOrientation::front:
        break;
    }
    return v;
}

// Bilinear lookup at (s, t), t = 0 the picture's bottom, texel centres at
// (i + 0.5) / size, clamped at the picture's edges like GL_CLAMP_TO_EDGE.
Colour sampleFace(const Picture& face, double s, double t)
{
    const double x = std::clamp(s * face.width - 0.5, 0.0, double(face.width - 1));
    const double y = std::clamp(t * face.height - 0.5, 0.0, double(face.height - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, face.width - 1), y1 = std::min(y0 + 1, face.height - 1);
    const float fx = float(x - x0), fy = float(y - y0);
    auto texel = [&](int px, int py) {
        const unsigned char* p = face.at(px, face.height - 1 - py);  // rows are stored top first
        return Colour{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    };
    return mix(mix(texel(x0, y0), texel(x1, y0), fx), mix(texel(x0, y1), texel(x1, y1), fx), fy);
}

}  // namespace

Picture computeSphereMap(const CubeImages& cube, MapOrientation orientation, int size)
{
    Picture map(size, size);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            const float x = (float(c) / float(size - 1) - 0.5f) * 2.0f;
            const float y = (float(r) / float(size - 1) - 0.5f) * 2.0f;
            if (x * x + y * y > 1.0f) continue;  // stays black
            const float z = std::sqrt(1.0f - x * x - y * y);
            const Direction reflected{2.0 * x * z, 2.0 * y * z, 2.0 * z * z - 1.0};
            double s = 0, t = 0;
            const Face face = faceHit(worldDirection(orientation, reflected), s, t);
            map.set(c, size - 1 - r, sampleFace(cube.faces[int(face)], s, t));
        }
    return map;
}
