// The exact mirror's parts without GL: the object's surfaces, the cube-map
// faces' directions, and the mirror of a sphere against the ray-cast sphere
// map of the same sky, direction by direction.
#include "raycast/exact_mirror.h"
#include "raycast/cube_map_faces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A sky whose colour follows the direction smoothly: each channel is one
// component of the direction from 0 to 255, so a wrong direction shows.
class DirectionSky : public MapEnvironment {
public:
    bool colourAlong(const double[3], const double d[3], unsigned char rgb[3]) const override
    {
        for (int k = 0; k < 3; ++k) rgb[k] = static_cast<unsigned char>(std::lround(127.5 * (1 + d[k])));
        return true;
    }
};

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TEST(CubeMapFaces, EveryFaceTexelLooksUpItself)
{
    const double points[][2] = {{0.5, 0.5}, {0.1, 0.2}, {0.9, 0.3}, {0.25, 0.95}, {0.02, 0.98}};
    for (int face = 0; face < cubeFaceCount; ++face)
        for (const auto& p : points) {
            SCOPED_TRACE(testing::Message() << "face " << face << " s " << p[0] << " t " << p[1]);
            double d[3], s = -1, t = -1;
            cubeFaceDirection(face, p[0], p[1], d);
            EXPECT_NEAR(dot(d, d), 1, 1e-12);
            EXPECT_EQ(cubeFaceOf(d, s, t), face);
            EXPECT_NEAR(s, p[0], 1e-12);
            EXPECT_NEAR(t, p[1], 1e-12);
        }
    // GL's table at the centres: +x, -x, +y, -y, +z, -z.
    const double axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < cubeFaceCount; ++face) {
        double d[3];
        cubeFaceDirection(face, 0.5, 0.5, d);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], axes[face][k], 1e-12) << "face " << face;
    }
    // +x face: s grows toward -z, t toward -y (GL's sc = -rz, tc = -ry).
    double d[3];
    cubeFaceDirection(0, 1, 1, d);
    EXPECT_LT(d[2], 0);
    EXPECT_LT(d[1], 0);
}

TEST(MirrorSurface, SphereAndTrianglesMeetRaysWhereTheyAre)
{
    const MirrorSurface sphere = MirrorSurface::sphere(2);
    const double origin[3] = {0, 0, 8}, ahead[3] = {0, 0, -1};
    SurfaceHit hit;
    ASSERT_TRUE(sphere.nearestHit(origin, ahead, 100, hit));
    EXPECT_NEAR(hit.distance, 6, 1e-12);
    EXPECT_NEAR(hit.normal[2], 1, 1e-12);
    const double past[3] = {0, 0.3, -0.95};
    const double length = std::sqrt(dot(past, past));
    const double beside[3] = {past[0] / length, past[1] / length, past[2] / length};
    EXPECT_FALSE(sphere.nearestHit(origin, beside, 100, hit));  // passes above it
    EXPECT_FALSE(sphere.nearestHit(origin, ahead, 5, hit));     // beyond the farthest

    // A square of two triangles in z = 0 with normals leaning toward +x on one
    // side: the hit's normal is their blend; the second triangle does not mirror.
    BvhTriangle first{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}, second{{-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    CornerNormals up{{0, 0, 1}, {1, 0, 1}, {1, 0, 1}}, flat{{0, 0, 1}, {1, 0, 1}, {0, 0, 1}};
    const MirrorSurface square = MirrorSurface::triangles({first, second}, {up, flat}, {true, false});
    const double above[3] = {0.5, -0.5, 4};
    ASSERT_TRUE(square.nearestHit(above, ahead, 100, hit));
    EXPECT_NEAR(hit.distance, 4, 1e-12);
    EXPECT_TRUE(hit.mirror);
    EXPECT_NEAR(hit.normal[0], hit.normal[2] * 0.75, 1e-9);  // weights 0.25, 0.5, 0.25 of the corners
    const double aboveSecond[3] = {-0.5, 0.5, 4};
    ASSERT_TRUE(square.nearestHit(aboveSecond, ahead, 100, hit));
    EXPECT_FALSE(hit.mirror);
    // From below the normal turns to face the ray.
    const double below[3] = {0.5, -0.5, -4}, upward[3] = {0, 0, 1};
    ASSERT_TRUE(square.nearestHit(below, upward, 100, hit));
    EXPECT_LT(hit.normal[2], 0);
    // Lists that don't match give an empty surface.
    EXPECT_TRUE(MirrorSurface::triangles({first}, {}).empty());
}

// Each pixel of the sphere's mirror shows what the sky shows along its
// reflected ray, which is what the sphere map holds at the texel whose
// normal halves the way between that ray and the view axis.
TEST(ExactMirror, SphereEqualsTheRayCastMapForTheSameDirections)
{
    const DirectionSky sky;
    constexpr int mapSide = 256;
    std::vector<unsigned char> map(mapSide * mapSide * 3);
    castSphereMap(sky, mapSide, Vec3(0, 0, 0), MapTurn(), map.data());

    MirrorView view;
    view.width = 320, view.height = 240;
    std::vector<unsigned char> mirror(size_t(view.width) * view.height * 4);
    castExactMirror(MirrorSurface::sphere(2), sky, view, mirror.data());

    int onSphere = 0, distant = 0;
    double total = 0;
    for (int r = 0; r < view.height; ++r)
        for (int c = 0; c < view.width; ++c) {
            const unsigned char* pixel = &mirror[(size_t(r) * view.width + c) * 4];
            // The test's own ray: the sphere's near point and the mirror direction.
            double d[3];
            eyeRayThrough(view, c + 0.5, r + 0.5, d);
            const double b = dot(view.eye, d), q = dot(view.eye, view.eye) - 4;
            const bool hits = b * b - q >= 0;
            ASSERT_EQ(pixel[3] != 0, hits) << "pixel " << c << ", " << r;
            if (!hits) continue;
            const double t = -b - std::sqrt(b * b - q);
            double n[3], reflected[3];
            for (int k = 0; k < 3; ++k) n[k] = (view.eye[k] + t * d[k]) / 2;
            for (int k = 0; k < 3; ++k) reflected[k] = d[k] - 2 * dot(d, n) * n[k];
            // The map texel's normal is halfway between the view axis (+z) and the ray.
            double h[3] = {reflected[0], reflected[1], reflected[2] + 1};
            const double length = std::sqrt(dot(h, h));
            if (length < 0.2) continue;  // the rim, where the map has no resolution left
            const double x = (h[0] / length / 2 + 0.5) * (mapSide - 1), y = (h[1] / length / 2 + 0.5) * (mapSide - 1);
            const int i = int(std::lround(x)), j = int(std::lround(y));
            const unsigned char* texel = &map[(size_t(j) * mapSide + i) * 3];
            int worst = 0;
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(pixel[k]) - int(texel[k])));
            ++onSphere;
            total += worst;
            distant += worst > 3;
        }
    ASSERT_GT(onSphere, 1000);
    EXPECT_LT(total / onSphere, 1.0);
    EXPECT_LT(distant, onSphere / 100) << "pixels more than 3 levels from their texel";
}

}  // namespace
