// Corners of the DXF models. Faces of the convex solids are found from their
// vertices and turned so that they run counter-clockwise seen from outside.
#include "solids.h"

#include <cmath>

namespace {

// Orients a face so that (c1 - c0) x (c2 - c1) points away from `inside`.
Face oriented(const std::string& layer, std::vector<Vec> corners, Vec inside)
{
    if (corners.size() == 3) corners.push_back(corners[2]);
    Vec n = cross(corners[1] - corners[0], corners[2] - corners[1]);
    Vec centre = (corners[0] + corners[1] + corners[2]) * (1.0 / 3);
    if (dot(n, centre - inside) < 0) {
        if (corners[3].x == corners[2].x && corners[3].y == corners[2].y && corners[3].z == corners[2].z)
            corners = {corners[0], corners[2], corners[1], corners[1]};
        else
            corners = {corners[0], corners[3], corners[2], corners[1]};
    }
    Face f;
    f.layer = layer;
    for (int k = 0; k < 4; ++k) f.corners[k] = corners[k];
    return f;
}

std::vector<Vec> scaledTo(std::vector<Vec> vertices, double radius)
{
    for (Vec& v : vertices) v = v * (radius / length(v));
    return vertices;
}

// Triangles of a convex solid whose edges all have the length of its shortest one.
std::vector<Face> triangles(const std::string& layer, const std::vector<Vec>& v)
{
    double edge = 1e30;
    for (size_t i = 0; i < v.size(); ++i)
        for (size_t j = i + 1; j < v.size(); ++j) edge = std::fmin(edge, length(v[i] - v[j]));
    auto isEdge = [&](size_t a, size_t b) { return std::fabs(length(v[a] - v[b]) - edge) < 1e-9 * edge; };
    std::vector<Face> faces;
    for (size_t i = 0; i < v.size(); ++i)
        for (size_t j = i + 1; j < v.size(); ++j)
            for (size_t k = j + 1; k < v.size(); ++k)
                if (isEdge(i, j) && isEdge(j, k) && isEdge(i, k))
                    faces.push_back(oriented(layer, {v[i], v[j], v[k]}, Vec{}));
    return faces;
}

// The six squares of the cube centred at c with half edge a, facing away from c.
void cubeFaces(std::vector<Face>& faces, const std::string& layer, Vec c, double a, int skipAxis = -1, int skipSign = 0)
{
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1}) {
            if (axis == skipAxis && sign == skipSign) continue;
            std::vector<Vec> corners;
            const double uv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& p : uv) {
                double w[3];
                w[axis] = sign * a;
                w[(axis + 1) % 3] = p[0] * a;
                w[(axis + 2) % 3] = p[1] * a;
                corners.push_back(c + Vec{w[0], w[1], w[2]});
            }
            faces.push_back(oriented(layer, corners, c));
        }
}

}  // namespace

std::vector<Face> tetrahedron(const std::string& layer)
{
    return triangles(layer, scaledTo({{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}, 2));
}

std::vector<Face> hexahedron(const std::string& layer)
{
    std::vector<Face> faces;
    cubeFaces(faces, layer, Vec{}, 2 / std::sqrt(3.0));
    return faces;
}

std::vector<Face> octahedron(const std::string& layer)
{
    return triangles(layer, {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}});
}

std::vector<Face> icosahedron(const std::string& layer)
{
    const double phi = (1 + std::sqrt(5.0)) / 2;
    std::vector<Vec> v;
    for (double a : {-1.0, 1.0})
        for (double b : {-phi, phi}) {
            v.push_back({0, a, b});
            v.push_back({a, b, 0});
            v.push_back({b, 0, a});
        }
    return triangles(layer, scaledTo(v, 2));
}

std::vector<Face> cross3d(const std::string& layer)
{
    // Half edge a: the arms reach 3a = 2 along each axis.
    const double a = 2.0 / 3;
    std::vector<Face> faces;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1}) {
            double c[3] = {0, 0, 0};
            c[axis] = sign * 2 * a;
            // The side touching the centre cube is inside the solid.
            cubeFaces(faces, layer, Vec{c[0], c[1], c[2]}, a, axis, -sign);
        }
    return faces;
}

std::vector<Face> environmentCube()
{
    // Corner positions at (s, t) = (0,0), (1,0), (1,1), (0,1) of each image,
    // seen from inside the cube: upright and unmirrored, neighbours meeting
    // along shared edges.
    struct Side {
        const char* layer;
        Vec corners[4];
    } sides[] = {
        {"back_jpg", {{1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}}},
        {"top_jpg", {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}},
        {"down_jpg", {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}},
        {"right_jpg", {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}}},
        {"left_jpg", {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}}},
        {"front_jpg", {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}},
    };
    std::vector<Face> faces;
    for (const Side& s : sides) {
        Face f;
        f.layer = s.layer;
        for (int k = 0; k < 4; ++k) f.corners[k] = s.corners[k];
        faces.push_back(f);
    }
    return faces;
}
