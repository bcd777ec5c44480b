// The ray-cast capture against the per-texel GL capture in the same run: the
// shipped environment, the test cube split into 1,536 faces, a closed lumpy
// mesh with untextured levels seen from off the centre, a cube with a side
// missing, and a face seen edge-on from the eye.
#include "raycast/ray_cast_capture.h"
#include "envmap/sphere_map_capture.h"

#include "capture_checks.h"
#include "core/gl_extensions.h"
#include "core/projection.h"
#include "geometry/dxf_mesh.h"
#include "images/png_encoder.h"
#include "platform/platform_fake.h"
#include "support/dxf_writer.h"
#include "support/gl_test_context.h"
#include "support/scratch_directory.h"
#include "support/test_environment.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// Not in Windows' GL 1.1 header.
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

void captureState(float red = 1, float green = 1, float blue = 1)
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glClearColor(0, 0, 0, 0);
    glColor3f(red, green, blue);
}

// The per-texel capture of a size x size map into the back buffer, read back.
std::vector<unsigned char> glMap(const DxfMesh& mesh, int size, const Vec3& eye, MapOrientation orientation)
{
    glViewport(0, 0, size, size);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadCapturePerspective();
    renderSphereMap(size, size, eye, mesh, orientation);
    return readPixels(size, size);
}

std::vector<unsigned char> castMap(const MapEnvironment& environment, int size, const Vec3& eye,
                                   MapOrientation orientation)
{
    std::vector<unsigned char> map(static_cast<size_t>(size) * size * 3, 7);
    castSphereMap(environment, size, eye, orientationMapTurn(orientation), map.data());
    return map;
}

struct Agreement {
    double meanDifference = 0;
    double farOffShare = 0;  // channels off by more than 8
    int outsideNotBlack = 0;
};

Agreement compare(const std::vector<unsigned char>& byGl, const std::vector<unsigned char>& byRays, int size)
{
    Agreement result;
    long long total = 0, farOff = 0;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            const double x = (double(c) / (size - 1) - 0.5) * 2, y = (double(r) / (size - 1) - 0.5) * 2;
            const size_t at = (static_cast<size_t>(r) * size + c) * 3;
            for (int k = 0; k < 3; ++k) {
                const int difference = std::abs(int(byGl[at + k]) - int(byRays[at + k]));
                total += difference;
                farOff += difference > 8;
                if (x * x + y * y > 1 && (byGl[at + k] || byRays[at + k])) ++result.outsideNotBlack;
            }
        }
    const double channels = 3.0 * size * size;
    result.meanDifference = total / channels;
    result.farOffShare = farOff / channels;
    return result;
}

void expectAgreement(const std::vector<unsigned char>& byGl, const std::vector<unsigned char>& byRays, int size,
                     const std::string& what)
{
    const Agreement a = compare(byGl, byRays, size);
    EXPECT_LE(a.meanDifference, 0.5) << what;
    EXPECT_LE(a.farOffShare, 0.005) << what;
    EXPECT_EQ(a.outsideNotBlack, 0) << what;
    if (a.meanDifference > 0.5 || a.farOffShare > 0.005) {
        // Both maps side by side, the GL one on the left, top row first.
        std::vector<unsigned char> both(static_cast<size_t>(size) * size * 6);
        for (int r = 0; r < size; ++r)
            for (int half = 0; half < 2; ++half)
                std::copy_n(&(half ? byRays : byGl)[static_cast<size_t>(r) * size * 3], size * 3,
                            &both[(static_cast<size_t>(size - 1 - r) * 2 + half) * size * 3]);
        std::string name = what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        const std::string path = std::string(LUMIVANE_TEST_OUTPUT) + "/" + name + ".png";
        writePngImageFile(path, both.data(), 2 * size, size);
        ADD_FAILURE() << what << ": mean " << a.meanDifference << ", far off " << a.farOffShare
                      << "; both maps side by side in " << path;
    }
}

DxfTestFace faceOn(const std::string& layer, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    DxfTestFace face;
    face.layer = layer;
    face.corners[0] = a, face.corners[1] = b, face.corners[2] = c, face.corners[3] = d;
    return face;
}

// A closed lumpy ball around the origin: a latitude-longitude grid with a
// random radius per vertex, triangles at the poles, faces on four layers of
// which two name no picture and stay untextured.
std::vector<DxfTestFace> lumpyBall(unsigned seed, int rings = 10, int segments = 16)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> radius(1.5, 3.0);
    std::vector<std::vector<Vec3>> points(rings + 1, std::vector<Vec3>(segments));
    const double top = radius(random), bottom = radius(random);
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double pi = 3.14159265358979323846;
            const double polar = pi * i / rings, around = 2 * pi * j / segments;
            double rho = i == 0 ? top : (i == rings ? bottom : radius(random));
            points[i][j] = Vec3(float(rho * std::sin(polar) * std::cos(around)), float(rho * std::cos(polar)),
                                float(rho * std::sin(polar) * std::sin(around)));
            if (i == 0 || i == rings) points[i][j] = Vec3(0, float(i == 0 ? top : -bottom), 0);
        }
    const char* layers[4] = {"testface0_bmp", "plain_a", "testface3_bmp", "plain_b"};
    std::vector<DxfTestFace> faces;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const int k = (j + 1) % segments;
            const char* layer = layers[random() % 4];
            if (i == 0)
                faces.push_back(faceOn(layer, points[1][j], points[1][k], points[0][j], points[0][j]));
            else if (i == rings - 1)
                faces.push_back(faceOn(layer, points[i][j], points[i][k], points[i + 1][j], points[i + 1][j]));
            else
                faces.push_back(faceOn(layer, points[i][j], points[i][k], points[i + 1][k], points[i + 1][j]));
        }
    return faces;
}

const Vec3 origin(0, 0, 0);

// Every layer naming a picture (a line ending in _jpg or _bmp) renamed to one
// that names none, so that the whole environment is drawn in the current colour.
std::string untextured(const std::string& dxf)
{
    std::string out;
    for (size_t at = 0; at < dxf.size();) {
        size_t end = dxf.find('\n', at);
        if (end == std::string::npos) end = dxf.size();
        std::string line = dxf.substr(at, end - at);
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        const std::string suffix = line.size() > 4 ? line.substr(line.size() - 4) : "";
        if (suffix == "_jpg" || suffix == "_bmp") line = "plain_a";
        out += line + (cr ? "\r" : "") + (end < dxf.size() ? "\n" : "");
        at = end + 1;
    }
    return out;
}

}  // namespace

class RayCastCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        detectEdgeClamp();
        fakeReset();
        captureState();
    }
};

TEST_F(RayCastCapture, AgreesWithTheGlCaptureOnTheShippedEnvironment)
{
    DxfMesh mesh("data/environment_jpg.dxf");
    ASSERT_GT(mesh.levels[0].faceCount, 0);
    const MeshEnvironment environment(mesh);
    EXPECT_EQ(environment.triangleCount(), 12);
    for (MapOrientation orientation : {MapOrientation::front, MapOrientation::top}) {
        expectAgreement(glMap(mesh, mapSize, origin, orientation), castMap(environment, mapSize, origin, orientation),
                        mapSize, "shipped environment, orientation " + std::to_string(int(orientation)));
    }
}

TEST_F(RayCastCapture, AgreesOnACubeOf1536FacesWithEveryWrapMode)
{
    ScratchDirectory scratch;
    const std::string path = writeTestEnvironment(scratch.path(), 16);
    DxfMesh mesh(path.c_str());
    // Each side's picture under another wrap mode: edge clamping, the black
    // border of plain clamping, repetition.
    const int wraps[3] = {GL_CLAMP_TO_EDGE, GL_CLAMP, GL_REPEAT};
    int n = 0;
    for (DxfLevel& level : mesh.levels) {
        if (!level.named) continue;
        glBindTexture(GL_TEXTURE_2D, level.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wraps[n % 3]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wraps[(n + 1) % 3]);
        ++n;
    }
    ASSERT_EQ(n, 6);
    const MeshEnvironment environment(mesh);
    EXPECT_EQ(environment.triangleCount(), 2 * 1536);
    // Off the centre, so that no texel's ray runs exactly into a cube edge,
    // where the two paths may break the tie differently.
    const int size = 64;
    const Vec3 eye(0.12f, -0.07f, 0.05f);
    for (MapOrientation orientation : {MapOrientation::left, MapOrientation::back, MapOrientation::top}) {
        expectAgreement(glMap(mesh, size, eye, orientation), castMap(environment, size, eye, orientation), size,
                        "split cube, orientation " + std::to_string(int(orientation)));
    }
}

TEST_F(RayCastCapture, AgreesOnAClosedRandomMeshSeenFromOffTheCentre)
{
    ScratchDirectory scratch;
    writeTestEnvironment(scratch.path());
    writeWholeFile("data/lumpy.dxf", dxfText(lumpyBall(11)));
    // Untextured levels take the current colour; textured ones are modulated by it.
    captureState(0.9f, 0.6f, 0.3f);
    DxfMesh mesh("data/lumpy.dxf");
    int untextured = 0;
    for (const DxfLevel& level : mesh.levels) untextured += level.faceCount > 0 && !level.named;
    ASSERT_EQ(untextured, 2);
    const MeshEnvironment environment(mesh);
    const int size = 128;
    for (const Vec3& eye : {Vec3(0.3f, -0.2f, 0.25f), Vec3(-0.5f, 0.4f, -0.1f)}) {
        const auto byGl = glMap(mesh, size, eye, MapOrientation::right);
        expectAgreement(byGl, castMap(environment, size, eye, MapOrientation::right), size, "lumpy ball");
        // Closed around the eye: every texel of the disc shows something.
        EXPECT_EQ(discMismatches(byGl, size), 0);
    }
}

TEST_F(RayCastCapture, RaysThatMeetNothingAndFacesSeenEdgeOnStayBlack)
{
    ScratchDirectory scratch;
    // The cube without its back (+z) side: the centre of the front map looks out through the hole.
    const std::string open = writeTestEnvironment(scratch.path(), 2, 0x3F & ~(1 << faceBack));
    // A white face in the plane y = 0.25 through the eye: it covers no pixel,
    // and the rays in front of and behind it must pass.
    std::vector<DxfTestFace> faces = {faceOn("flat", Vec3(-0.8f, 0.25f, -0.8f), Vec3(0.8f, 0.25f, -0.8f),
                                             Vec3(0.8f, 0.25f, 0.8f), Vec3(-0.8f, 0.25f, 0.8f))};
    writeWholeFile("data/flat.dxf", dxfText(faces));
    const int size = 64;
    {
        DxfMesh mesh(open.c_str());
        const MeshEnvironment environment(mesh);
        const Vec3 eye(0.05f, 0.03f, 0.02f);
        const auto byGl = glMap(mesh, size, eye, MapOrientation::front);
        const auto byRays = castMap(environment, size, eye, MapOrientation::front);
        expectAgreement(byGl, byRays, size, "open cube");
        const size_t centre = (static_cast<size_t>(size / 2) * size + size / 2) * 3;
        EXPECT_EQ(byRays[centre] + byRays[centre + 1] + byRays[centre + 2], 0) << "the ray out of the hole";
    }
    {
        DxfMesh mesh("data/flat.dxf");
        const MeshEnvironment environment(mesh);
        const Vec3 eye(0, 0.25f, 0);
        const auto byRays = castMap(environment, size, eye, MapOrientation::front);
        expectAgreement(glMap(mesh, size, eye, MapOrientation::front), byRays, size, "edge-on face");
        int lit = 0;
        for (unsigned char v : byRays) lit += v != 0;
        EXPECT_EQ(lit, 0);
    }
}

// Closed environments in one colour, cast at every texel of large maps: a
// black texel inside the disc is a ray that slipped between the triangles of
// an edge (the diagonal of a face, or the seam of two faces) or through a
// corner. The shipped cube, the cube split into 6 x 48 x 48 faces and a lumpy
// ball of 2,560 faces, from the centre and off it.
TEST_F(RayCastCapture, NoRaySlipsThroughAClosedMesh)
{
    const std::string shipped = readWholeFile("data/environment_jpg.dxf");
    ASSERT_FALSE(shipped.empty());
    ScratchDirectory scratch;
    writeWholeFile("data/split_plain.dxf", untextured(readWholeFile(writeTestEnvironment(scratch.path(), 48))));
    writeWholeFile("data/shipped_plain.dxf", untextured(shipped));
    writeWholeFile("data/ball_plain.dxf", untextured(dxfText(lumpyBall(5, 40, 64))));
    struct Case {
        const char* file;
        int triangles;
    };
    const Case cases[] = {{"data/shipped_plain.dxf", 12},
                          {"data/split_plain.dxf", 2 * 6 * 48 * 48},
                          {"data/ball_plain.dxf", 2 * 40 * 64}};
    for (const Case& c : cases) {
        DxfMesh mesh(c.file);
        const MeshEnvironment environment(mesh);
        ASSERT_EQ(environment.triangleCount(), c.triangles) << c.file;
        // A map holds nearly every direction; two orientations put the seams
        // and diagonals at other texels.
        for (int size : {256, 1024, 2048})
            for (const Vec3& eye : {origin, Vec3(0.12f, -0.07f, 0.05f)})
                for (int o : {int(MapOrientation::front), int(MapOrientation::top)}) {
                    const auto map = castMap(environment, size, eye, static_cast<MapOrientation>(o));
                    EXPECT_EQ(discMismatches(map, size), 0) << c.file << " at " << size << ", orientation " << o
                                                            << ", eye " << eye.x << " " << eye.y << " " << eye.z;
                }
    }
}

// Neither the thread count nor RGBA output changes the map: the RGBA cast is
// the RGB one with alpha 255 everywhere, also outside the disc, whatever the
// buffer held before.
TEST_F(RayCastCapture, ThreadCountAndRgbaDoNotChangeTheMap)
{
    ScratchDirectory scratch;
    DxfMesh mesh(writeTestEnvironment(scratch.path(), 4).c_str());
    const MeshEnvironment environment(mesh);
    const int size = 96;
    std::vector<unsigned char> one(size * size * 3), many(size * size * 3), rgba(size * size * 4, 7);
    const MapTurn turn = orientationMapTurn(MapOrientation::down);
    castSphereMap(environment, size, origin, turn, one.data(), 1);
    castSphereMap(environment, size, origin, turn, many.data(), 7);
    EXPECT_TRUE(one == many);
    castSphereMap(environment, size, origin, turn, rgba.data(), 3, nullptr, 4);
    int wrong = 0;
    for (int i = 0; i < size * size; ++i)
        wrong += !std::equal(&one[3 * i], &one[3 * i] + 3, &rgba[4 * i]) || rgba[4 * i + 3] != 255;
    EXPECT_EQ(wrong, 0);
}

// A cast watched from another thread stops between rows: every row is cast
// whole or left as it was, the rows cast are the ones counted, and a stop
// asked before the start casts nothing.
TEST(CastWatch, StopsBetweenRowsLeavingTheRestAsItWas)
{
    // Grey everywhere; asks the watch to stop at its `stopAt`-th ray.
    class StoppingSky : public MapEnvironment {
    public:
        StoppingSky(CastWatch& watch, long long stopAt) : watch(watch), stopAt(stopAt) {}
        bool colourAlong(const double*, const double*, unsigned char rgb[3]) const override
        {
            rgb[0] = rgb[1] = rgb[2] = 200;
            if (++rays == stopAt) watch.stop = true;
            return true;
        }

    private:
        CastWatch& watch;
        long long stopAt;
        mutable std::atomic<long long> rays{0};
    };

    constexpr int size = 64;
    const struct {
        const char* name;
        bool stopFirst;
        long long stopAt;  // 0: never
        int threads;
    } cases[] = {
        {"never stopped", false, 0, 4},
        {"stopped before the start", true, 0, 4},
        {"stopped a third of the way, one thread", false, 1000, 1},
        {"stopped a third of the way, four threads", false, 1000, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CastWatch watch;
        watch.stop = c.stopFirst;
        StoppingSky sky(watch, c.stopAt);
        std::vector<unsigned char> map(static_cast<size_t>(size) * size * 3, 7);
        const bool whole = castSphereMap(sky, size, Vec3(0, 0, 0), MapTurn(), map.data(), c.threads, &watch);

        int rowsCast = 0, firstUntouched = size;
        for (int r = 0; r < size; ++r) {
            const auto first = map.begin() + static_cast<long>(r) * size * 3, last = first + size * 3;
            const long untouched = std::count(first, last, 7);
            EXPECT_TRUE(untouched == 0 || untouched == size * 3) << "row " << r << " was cast in part";
            rowsCast += untouched == 0;
            if (untouched != 0) firstUntouched = std::min(firstUntouched, r);
        }
        EXPECT_EQ(watch.rowsDone.load(), rowsCast);
        EXPECT_EQ(whole, rowsCast == size);
        if (c.stopFirst) {
            EXPECT_EQ(rowsCast, 0);
        } else if (c.stopAt == 0) {
            EXPECT_EQ(rowsCast, size);
        } else {
            EXPECT_GT(rowsCast, 0);
            EXPECT_LT(rowsCast, size);
        }
        // One thread casts its rows bottom up: the ones cast are the lowest.
        if (c.threads == 1) {
            EXPECT_EQ(firstUntouched, rowsCast);
        }
    }
}

// A hierarchy large enough to be built on several threads is the same one as
// built on one: every ray meets the same triangle at the same place.
TEST_F(RayCastCapture, ThreadCountDoesNotChangeTheHierarchy)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-5, 5);
    std::vector<BvhTriangle> triangles(70000);
    for (BvhTriangle& t : triangles)
        for (double* corner : {t.a, t.b, t.c})
            for (int axis = 0; axis < 3; ++axis) corner[axis] = coordinate(random);
    const FaceBvh oneThread(triangles, 1), everyCore(triangles, 0);
    ASSERT_EQ(oneThread.triangleCount(), 70000);
    std::uniform_real_distribution<float> direction(-1, 1);
    std::vector<float> rays;
    for (int i = 0; i < 4096; ++i) {
        float d[3] = {direction(random), direction(random), direction(random)};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (float x : d) rays.push_back(x / length);
    }
    const float eye[3] = {0.5f, -0.25f, 0.1f};
    const auto directions = reinterpret_cast<const float(*)[3]>(rays.data());
    std::vector<BvhHit> a(4096), b(4096);
    oneThread.nearestHits(eye, directions, 4096, 0.1f, 100.0f, a.data());
    everyCore.nearestHits(eye, directions, 4096, 0.1f, 100.0f, b.data());
    int met = 0;
    for (int i = 0; i < 4096; ++i) {
        met += a[i].triangle >= 0;
        ASSERT_EQ(a[i].triangle, b[i].triangle) << "ray " << i;
        ASSERT_EQ(a[i].distance, b[i].distance) << "ray " << i;
    }
    EXPECT_GT(met, 3000);
}

// The nearest triangle along a ray by testing every one in double precision
// (Moller and Trumbore): the distance, or -1 where none lies in the range.
double nearestByEveryTriangle(const std::vector<BvhTriangle>& triangles, const float eye[3], const float d[3],
                              double nearest, double farthest)
{
    double best = -1;
    for (const BvhTriangle& t : triangles) {
        double e1[3], e2[3], s[3];
        for (int k = 0; k < 3; ++k) e1[k] = t.b[k] - t.a[k], e2[k] = t.c[k] - t.a[k], s[k] = eye[k] - t.a[k];
        const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
        const double determinant = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
        if (determinant == 0) continue;
        const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / determinant;
        const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
        const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / determinant;
        const double distance = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / determinant;
        if (u < 0 || v < 0 || u + v > 1 || distance < nearest || distance > farthest) continue;
        if (best < 0 || distance < best) best = distance;
    }
    return best;
}

// Both kernels, through a small mesh's surface-area tree and a large mesh's
// median tree, find the nearest triangle every ray meets, as testing every
// triangle finds it, and find the same hits as each other.
TEST_F(RayCastCapture, EveryKernelFindsTheNearestTriangleInEitherTree)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> centre(-5, 5), offset(-0.6, 0.6);
    std::uniform_real_distribution<float> direction(-1, 1);
    const float eye[3] = {0.3f, -0.2f, 0.1f};
    std::vector<float> rays;
    for (int i = 0; i < 1024; ++i) {
        float d[3] = {direction(random), direction(random), direction(random)};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (float x : d) rays.push_back(x / length);
    }
    const auto directions = reinterpret_cast<const float(*)[3]>(rays.data());
    for (int count : {600, 40000}) {
        // Small triangles scattered through a box around the eye.
        std::vector<BvhTriangle> triangles(count);
        for (BvhTriangle& t : triangles) {
            const double middle[3] = {centre(random), centre(random), centre(random)};
            for (double* corner : {t.a, t.b, t.c})
                for (int axis = 0; axis < 3; ++axis) corner[axis] = middle[axis] + offset(random);
        }
        const FaceBvh bvh(triangles);
        std::vector<BvhHit> byKernel[2];
        const BvhKernel kernels[2] = {BvhKernel::sse, BvhKernel::avx2};
        for (int k = 0; k < 2; ++k) {
            if (chooseBvhKernel(kernels[k]) != kernels[k]) continue;  // no AVX2 here
            byKernel[k].resize(rays.size() / 3);
            bvh.nearestHits(eye, directions, int(byKernel[k].size()), 0.1f, 100.0f, byKernel[k].data());
        }
        chooseBvhKernel(BvhKernel::automatic);
        // Rays that graze an edge may go either way between float and double.
        int met = 0, disagreements = 0;
        for (size_t i = 0; i < byKernel[0].size(); ++i) {
            const double expected = nearestByEveryTriangle(triangles, eye, directions[i], 0.1, 100.0);
            const BvhHit& hit = byKernel[0][i];
            met += expected >= 0;
            if ((expected >= 0) != (hit.triangle >= 0) ||
                (expected >= 0 && std::fabs(hit.distance - expected) > 1e-4 * expected))
                ++disagreements;
            if (!byKernel[1].empty()) {
                EXPECT_EQ(byKernel[1][i].triangle, hit.triangle) << count << " triangles, ray " << i;
                EXPECT_EQ(byKernel[1][i].distance, hit.distance) << count << " triangles, ray " << i;
            }
        }
        EXPECT_GT(met, 200) << count << " triangles";
        EXPECT_LE(disagreements, 2) << count << " triangles";
    }
}

// The SSE and AVX2 forms of the whole cast (reflections, hierarchy, shading)
// make the same map to the bit, on the textured shipped environment from the
// centre and from off it.
TEST_F(RayCastCapture, BothInstructionSetsCastTheSameMap)
{
    DxfMesh mesh("data/environment_jpg.dxf");
    const MeshEnvironment environment(mesh);
    const Vec3 off(0.12f, -0.07f, 0.05f);
    for (const Vec3& eye : {origin, off}) {
        chooseBvhKernel(BvhKernel::sse);
        const auto plain = castMap(environment, 200, eye, MapOrientation::left);
        const bool haveAvx2 = chooseBvhKernel(BvhKernel::avx2) == BvhKernel::avx2;
        const auto avx2 = castMap(environment, 200, eye, MapOrientation::left);
        chooseBvhKernel(BvhKernel::automatic);
        if (!haveAvx2) GTEST_SKIP() << "the processor has no AVX2";
        EXPECT_TRUE(plain == avx2) << "eye " << eye.x << " " << eye.y << " " << eye.z;
    }
}
