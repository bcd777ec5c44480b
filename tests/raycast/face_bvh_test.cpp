// FaceBvh seen from inside a convex mesh: which meshes and origins count, and
// that trying the neighbours' triangles first gives every ray the very hit the
// full search of the hierarchy gives it.
#include "raycast/face_bvh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using Point = std::array<double, 3>;

BvhTriangle triangle(const Point& a, const Point& b, const Point& c)
{
    BvhTriangle t;
    for (int k = 0; k < 3; ++k) t.a[k] = a[k], t.b[k] = b[k], t.c[k] = c[k];
    return t;
}

// A box split into split x split quads a side (two triangles each), every
// side but those `missing` names (a letter per side, low and high: x X y Y z Z).
std::vector<BvhTriangle> box(const Point& low, const Point& high, int split = 1, const std::string& missing = "")
{
    std::vector<BvhTriangle> triangles;
    const char names[6] = {'x', 'X', 'y', 'Y', 'z', 'Z'};
    for (int side = 0; side < 6; ++side) {
        if (missing.find(names[side]) != std::string::npos) continue;
        const int axis = side / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
        auto corner = [&](int i, int j) {
            Point p;
            p[axis] = side % 2 ? high[axis] : low[axis];
            p[u] = low[u] + (high[u] - low[u]) * i / split;
            p[v] = low[v] + (high[v] - low[v]) * j / split;
            return p;
        };
        for (int i = 0; i < split; ++i)
            for (int j = 0; j < split; ++j) {
                triangles.push_back(triangle(corner(i, j), corner(i + 1, j), corner(i + 1, j + 1)));
                triangles.push_back(triangle(corner(i, j), corner(i + 1, j + 1), corner(i, j + 1)));
            }
    }
    return triangles;
}

// A ball of `rings` x `segments` quads (fans at the poles): convex, with
// triangles of many sizes and slants.
std::vector<BvhTriangle> ball(double radius, int rings, int segments)
{
    const double pi = std::acos(-1.0);
    auto at = [&](int ring, int segment) {
        const double polar = pi * ring / rings, around = 2 * pi * segment / segments;
        return Point{radius * std::sin(polar) * std::cos(around), radius * std::cos(polar),
                     radius * std::sin(polar) * std::sin(around)};
    };
    std::vector<BvhTriangle> triangles;
    for (int ring = 0; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment) {
            const Point a = at(ring, segment), b = at(ring, segment + 1), c = at(ring + 1, segment + 1),
                        d = at(ring + 1, segment);
            if (ring > 0) triangles.push_back(triangle(a, b, c));
            if (ring < rings - 1) triangles.push_back(triangle(a, c, d));
        }
    return triangles;
}

// The directions of the texels of a size x size sphere map, row by row as the
// cast sends them, turned by a rotation about two axes.
std::vector<float> mapRays(int size, double yaw, double pitch)
{
    std::vector<float> rays;
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            const double x = (double(c) / (size - 1) - 0.5) * 2, y = (double(r) / (size - 1) - 0.5) * 2;
            if (x * x + y * y > 1) continue;
            const double z = std::sqrt(std::max(0.0, 1 - x * x - y * y));
            const double d[3] = {2 * x * z, 2 * y * z, 2 * z * z - 1};
            const double e[3] = {cy * d[0] + sy * d[2], d[1], -sy * d[0] + cy * d[2]};
            const double f[3] = {e[0], cp * e[1] - sp * e[2], sp * e[1] + cp * e[2]};
            const double length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
            for (double k : f) rays.push_back(float(k / length));
        }
    return rays;
}

std::vector<BvhTriangle> joined(std::vector<BvhTriangle> a, const std::vector<BvhTriangle>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Convex meshes with the origin well inside, and the ways a mesh or an origin
// fails to be one: outside, on or next to a side's plane, two boxes, a box
// with a dent, a flat mesh, one past the size checked, a negative near range.
TEST(FaceBvhSeenFromInside, ConvexMeshesAndTheOriginsInsideThem)
{
    std::vector<BvhTriangle> dented = box({-1, -1, -1}, {1, 1, 1}, 2);
    // The middle corner of the top side pushed down into the box.
    for (BvhTriangle& t : dented)
        for (double* p : {t.a, t.b, t.c})
            if (p[1] == 1 && p[0] == 0 && p[2] == 0) p[1] = 0.8;
    struct Case {
        const char* what;
        std::vector<BvhTriangle> mesh;
        Point origin;
        float nearest;
        bool inside;
    };
    const Case cases[] = {
        {"cube, centre", box({-1, -1, -1}, {1, 1, 1}), {0, 0, 0}, 0.1f, true},
        {"cube, off the centre", box({-1, -1, -1}, {1, 1, 1}), {0.9, -0.8, 0.3}, 0.1f, true},
        {"long box, split sides", box({-10, -1, -2}, {10, 3, 2}, 6), {-9, 2.5, 0}, 0.1f, true},
        {"ball of 480 triangles", ball(5, 10, 24), {1, 2, -1}, 0.1f, true},
        {"cube without its top", box({-1, -1, -1}, {1, 1, 1}, 1, "Y"), {0, 0, 0}, 0.1f, true},
        {"cube, outside", box({-1, -1, -1}, {1, 1, 1}), {0, 0, 3}, 0.1f, false},
        {"cube, in a side's plane", box({-1, -1, -1}, {1, 1, 1}), {1, 0, 0}, 0.1f, false},
        {"cube, a hair inside a side", box({-1, -1, -1}, {1, 1, 1}), {0, 0, 0.99999}, 0.1f, false},
        {"cube, negative near range", box({-1, -1, -1}, {1, 1, 1}), {0, 0, 0}, -1.0f, false},
        {"two boxes", joined(box({-1, -1, -1}, {1, 1, 1}), box({3, -1, -1}, {5, 1, 1})), {0, 0, 0}, 0.1f, false},
        {"box in a box", joined(box({-2, -2, -2}, {2, 2, 2}), box({-1, -1, -1}, {1, 1, 1})), {0, 0, 0}, 0.1f, false},
        {"dented cube", dented, {0, 0, 0}, 0.1f, false},
        {"one flat side", box({-1, -1, -1}, {1, 1, 1}, 1, "xXyYz"), {0, 0, 0}, 0.1f, false},
        {"cube of more triangles than checked", box({-1, -1, -1}, {1, 1, 1}, 7), {0, 0, 0}, 0.1f, false},
    };
    for (const Case& c : cases) {
        const FaceBvh bvh(c.mesh);
        const float origin[3] = {float(c.origin[0]), float(c.origin[1]), float(c.origin[2])};
        EXPECT_EQ(bvh.seenFromInside(origin, c.nearest), c.inside) << c.what;
    }
}

// From inside convex meshes, with either kernel, every ray of dense maps (the
// neighbours' triangles mostly right) and of scattered directions (mostly
// wrong) gets the triangle, distance and weights the full search gives, to
// the bit; the rays are sent in stretches of several lengths, and guesses
// are carried from stretch to stretch and from mesh to mesh.
TEST(FaceBvhSeenFromInside, TryingTheNeighboursTrianglesChangesNoHit)
{
    struct Case {
        const char* what;
        std::vector<BvhTriangle> mesh;
        Point origin;
    };
    const Case cases[] = {
        {"cube, centre", box({-10, -10, -10}, {10, 10, 10}), {0, 0, 0}},
        {"cube, off the centre", box({-10, -10, -10}, {10, 10, 10}), {1.2, -0.7, 0.5}},
        {"long box, split sides", box({-10, -1, -2}, {10, 3, 2}, 6), {-9, 2.5, 0.3}},
        {"ball", ball(5, 10, 24), {1, 2, -1}},
        {"cube without its top", box({-1, -1, -1}, {1, 1, 1}, 3, "Y"), {0.1, 0.2, -0.3}},
    };
    std::vector<float> rays = mapRays(181, 0, 0);
    for (const auto& more : {mapRays(128, 0.7, 0.3), mapRays(64, -2.1, 1.2)})
        rays.insert(rays.end(), more.begin(), more.end());
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-1, 1);
    for (int i = 0; i < 3000; ++i) {
        float d[3] = {coordinate(random), coordinate(random), coordinate(random)};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (float k : d) rays.push_back(k / length);
    }
    const int count = int(rays.size() / 3);
    const auto directions = reinterpret_cast<const float(*)[3]>(rays.data());
    for (BvhKernel kernel : {BvhKernel::sse, BvhKernel::avx2}) {
        if (chooseBvhKernel(kernel) != kernel) continue;  // no AVX2 here
        for (const Case& c : cases) {
            FaceBvh bvh(c.mesh);
            const float origin[3] = {float(c.origin[0]), float(c.origin[1]), float(c.origin[2])};
            ASSERT_TRUE(bvh.seenFromInside(origin, 0.05f)) << c.what;
            std::vector<BvhHit> searched(count), guessed(count);
            int met = 0, wrong = 0;
            for (int stretch : {256, 61, 7}) {
                // The packets are the same both ways: a ray through an edge
                // the mesh's two triangles there both claim goes to whichever
                // its packet reaches first.
                for (bool every : {true, false}) {
                    bvh.searchEveryRay(every);
                    BvhHit* hits = every ? searched.data() : guessed.data();
                    for (int first = 0; first < count; first += stretch)
                        bvh.nearestHits(origin, directions + first, std::min(stretch, count - first), 0.05f, 1000.0f,
                                        hits + first);
                }
                for (int i = 0; i < count; ++i) {
                    met += searched[i].triangle >= 0;
                    wrong += guessed[i].triangle != searched[i].triangle ||
                             guessed[i].distance != searched[i].distance || guessed[i].u != searched[i].u ||
                             guessed[i].v != searched[i].v;
                }
            }
            EXPECT_EQ(wrong, 0) << c.what << ", " << bvhKernelName(kernel);
            // Only the missing side lets rays out.
            if (std::string(c.what).find("without") == std::string::npos)
                EXPECT_EQ(met, 3 * count) << c.what;
            else
                EXPECT_GT(met, 2 * count) << c.what;
        }
    }
    chooseBvhKernel(BvhKernel::automatic);
}
