// Filtered maps in linear light against their references: one ray per texel
// is the plain map; 16 stratified rays at 256 agree with a 4096 map box-
// filtered down; rough and diffuse maps agree with a brute-force sum over
// every texel of a small environment; padding leaves no black; one cube cut
// into each layout gives the same maps; the test sky's faces and the face
// options land where the docs say.
#include "raycast/filtered_map.h"

#include "images/png_encoder.h"
#include "images/tone_mapping.h"
#include "raycast/sky_source.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// Six float faces of `side` pixels: each face its own colour, a brightness
// ramp across it and, on the top face, one texel 200 times brighter (a sun).
std::vector<Picture> smallFaces(int side)
{
    static const float colours[6][3] = {{0.9f, 0.2f, 0.1f}, {0.1f, 0.5f, 0.9f}, {0.3f, 0.9f, 0.3f},
                                        {0.4f, 0.3f, 0.1f}, {0.9f, 0.8f, 0.2f}, {0.6f, 0.2f, 0.8f}};
    std::vector<Picture> faces(6);
    for (int f = 0; f < 6; ++f) {
        EXPECT_TRUE(allocatePicture(faces[size_t(f)], side, side, SampleType::float32));
        for (int y = 0; y < side; ++y) {
            float* row = reinterpret_cast<float*>(faces[size_t(f)].row(y));
            for (int x = 0; x < side; ++x)
                for (int c = 0; c < 3; ++c) row[x * 3 + c] = colours[f][c] * (0.5f + float(x + y) / float(2 * side));
        }
    }
    float* sun = reinterpret_cast<float*>(faces[2].row(side / 2)) + (side / 3) * 3;
    for (int c = 0; c < 3; ++c) sun[c] = 200;
    return faces;
}

std::unique_ptr<SkyEnvironment> sky(std::vector<Picture> faces)
{
    std::string problem;
    auto made = SkyEnvironment::fromFacePictures(std::move(faces), problem);
    EXPECT_TRUE(made) << problem;
    return made;
}

std::vector<float> linearMap(const RadianceSource& source, int size, const MapFilter& filter)
{
    std::vector<float> map(size_t(size) * size * 3);
    castFilteredMap(source, size, Vec3(0, 0, 0), MapTurn(), filter, map.data());
    return map;
}

// The reflected ray of texel (c, r) of a map of `size`, as the cast takes it.
bool texelRay(int c, int r, int size, double d[3])
{
    const double x = (double(c) / (size - 1) - 0.5) * 2, y = (double(r) / (size - 1) - 0.5) * 2;
    if (x * x + y * y > 1) return false;
    const double z = std::sqrt(1 - x * x - y * y);
    d[0] = 2 * x * z, d[1] = 2 * y * z, d[2] = 2 * z * z - 1;
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int k = 0; k < 3; ++k) d[k] /= length;
    return true;
}

// Every texel of the faces with its direction, solid angle and value.
struct SkyTexel {
    double direction[3], solidAngle, value[3];
};
std::vector<SkyTexel> everyTexel(const std::vector<Picture>& faces)
{
    std::vector<SkyTexel> texels;
    const int side = faces[0].width;
    for (int f = 0; f < 6; ++f)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                SkyTexel texel;
                const double s = (i + 0.5) / side, t = (j + 0.5) / side;
                skyFaceDirection(f, s, t, texel.direction);
                // The solid angle of a cube texel: its area over distance cubed.
                const double u = 2 * s - 1, v = 2 * t - 1, area = 4.0 / (side * side);
                texel.solidAngle = area / std::pow(1 + u * u + v * v, 1.5);
                const float* p = reinterpret_cast<const float*>(faces[size_t(f)].row(side - 1 - j)) + i * 3;
                for (int c = 0; c < 3; ++c) texel.value[c] = p[c];
                texels.push_back(texel);
            }
    return texels;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The brute-force lobe: the GGX one of the filter's roughness, or the cosine one.
void reference(const std::vector<SkyTexel>& texels, const double axis[3], const MapFilter& filter, double out[3])
{
    const double alpha = filter.roughness * filter.roughness;
    double sum[3] = {0, 0, 0}, weight = 0;
    for (const SkyTexel& texel : texels) {
        const double cosine = dot(axis, texel.direction);
        if (cosine <= 0) continue;
        double w = cosine * texel.solidAngle;
        if (!filter.irradiance) {
            double h[3];
            for (int k = 0; k < 3; ++k) h[k] = axis[k] + texel.direction[k];
            const double length = std::sqrt(dot(h, h));
            w *= ggxDistribution(alpha, dot(axis, h) / length);
        }
        for (int k = 0; k < 3; ++k) sum[k] += w * texel.value[k];
        weight += w;
    }
    for (int k = 0; k < 3; ++k) out[k] = filter.irradiance ? sum[k] / pi : sum[k] / weight;
}

TEST(FilteredMap, OneRayPerTexelIsThePlainMap)
{
    auto environment = sky(smallFaces(16));
    constexpr int size = 64;
    std::vector<unsigned char> plain(size * size * 3);
    castSphereMap(*environment, size, Vec3(0, 0, 0), MapTurn(), plain.data());
    const std::vector<float> linear = linearMap(*environment, size, MapFilter());
    int largest = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        const int encoded = int(std::floor(linearToSrgb(linear[i]) * 255 + 0.5));
        largest = std::max(largest, std::abs(encoded - int(plain[i])));
    }
    EXPECT_LE(largest, 1);
}

TEST(FilteredMap, SixteenSamplesAgreeWithALargeMapBoxFilteredDown)
{
    // The test sky: sharp edges, letters and a grid, the hardest case for one ray.
    auto environment = SkyEnvironment::testSky();
    ASSERT_TRUE(environment);
    constexpr int small = 256, large = 4096;
    MapFilter sixteen;
    sixteen.samples = 16;
    const std::vector<float> one = linearMap(*environment, small, MapFilter());
    const std::vector<float> many = linearMap(*environment, small, sixteen);
    const std::vector<float> fine = linearMap(*environment, large, MapFilter());
    // The box of a coarse texel: the fine texels whose centres lie within
    // half a coarse texel of its centre (centres at c / (size - 1) across
    // the map), counted whole where it reaches past the map's edge, whose
    // missing part is outside the disc and black.
    const double ratio = double(large - 1) / (small - 1);
    auto first = [&](int c) { return int(std::ceil((c - 0.5) * ratio)); };
    auto last = [&](int c) { return int(std::floor((c + 0.5) * ratio - 1e-9)); };
    double errorOne = 0, errorMany = 0;
    for (int r = 0; r < small; ++r)
        for (int c = 0; c < small; ++c)
            for (int k = 0; k < 3; ++k) {
                double sum = 0;
                for (int j = std::max(0, first(r)); j <= std::min(large - 1, last(r)); ++j)
                    for (int i = std::max(0, first(c)); i <= std::min(large - 1, last(c)); ++i)
                        sum += fine[(size_t(j) * large + i) * 3 + k];
                const double mean = sum / (double(last(r) - first(r) + 1) * (last(c) - first(c) + 1));
                const size_t at = (size_t(r) * small + c) * 3 + k;
                errorOne += std::fabs(one[at] - mean);
                errorMany += std::fabs(many[at] - mean);
            }
    errorOne /= small * small * 3;
    errorMany /= small * small * 3;
    std::printf("mean difference from the filtered 4096 map: 1 sample %.5f, 16 samples %.5f\n", errorOne, errorMany);
    EXPECT_LT(errorMany, 0.006);
    EXPECT_LT(errorMany, errorOne / 2);
}

TEST(FilteredMap, RoughAndDiffuseMapsAgreeWithTheBruteForceSum)
{
    // Faces of 32 pixels: fine enough for the sum over texel centres to
    // stand for the integral of lobes this wide.
    const std::vector<Picture> faces = smallFaces(32);
    const std::vector<SkyTexel> texels = everyTexel(faces);
    auto environment = sky(smallFaces(32));
    ASSERT_TRUE(environment->prepareBlur());
    constexpr int size = 24;
    struct Case {
        const char* name;
        MapFilter filter;
        double meanLimit;  // mean relative difference, measured and bounded
    };
    MapFilter rough, smooth, diffuse;
    rough.roughness = 0.5, smooth.roughness = 0.3, diffuse.irradiance = true;
    for (const Case& entry :
         {Case{"roughness 0.5", rough, 0.03}, Case{"roughness 0.3", smooth, 0.03}, Case{"irradiance", diffuse, 0.03}}) {
        SCOPED_TRACE(entry.name);
        const std::vector<float> map = linearMap(*environment, size, entry.filter);
        double difference = 0, total = 0;
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c) {
                double axis[3], expected[3];
                if (!texelRay(c, r, size, axis)) continue;
                reference(texels, axis, entry.filter, expected);
                for (int k = 0; k < 3; ++k) {
                    difference += std::fabs(map[(size_t(r) * size + c) * 3 + k] - expected[k]);
                    total += std::fabs(expected[k]);
                }
            }
        std::printf("%s: mean relative difference from the brute-force sum %.4f\n", entry.name, difference / total);
        EXPECT_LT(difference / total, entry.meanLimit);
    }
}

TEST(FilteredMap, PaddingFillsTheCornersWithTheRim)
{
    auto environment = sky(smallFaces(8));
    MapFilter padded;
    padded.pad = true;
    padded.samples = 4;
    const std::vector<float> plain = linearMap(*environment, 32, MapFilter());
    const std::vector<float> filled = linearMap(*environment, 32, padded);
    // The corner is outside the disc: black without padding, with it the
    // colour the rim reflects, the one straight ahead beyond the sphere.
    double behind[3];
    const double back[3] = {0, 0, -1};
    environment->radianceAlong(back, back, 0, behind);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(plain[k], 0.0f);
        EXPECT_NEAR(filled[k], behind[k], 1e-3 * (1 + behind[k]));
    }
    for (float v : filled) EXPECT_GT(v, 0.0f);
}

// A cube picture of the layout from six 8-bit faces of `side` pixels.
Picture layoutPicture(const std::vector<Picture>& faces, CubeLayout layout, int columns, int rows)
{
    const int side = faces[0].width;
    Picture cube;
    EXPECT_TRUE(allocatePicture(cube, columns * side, rows * side));
    std::memset(cube.pixels.get(), 17, cube.byteCount());
    for (int f = 0; f < 6; ++f) {
        const CubeCell cell = cubeCell(layout, f);
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                const int fi = cell.turned ? side - 1 - i : i, fj = cell.turned ? side - 1 - j : j;
                const unsigned char* from = faces[size_t(f)].row(side - 1 - fj) + fi * 3;
                unsigned char* to = cube.row(cube.height - 1 - (cell.row * side + j)) + (cell.column * side + i) * 3;
                std::memcpy(to, from, 3);
            }
    }
    return cube;
}

std::vector<Picture> eightBitFaces(int side)
{
    std::vector<Picture> faces(6);
    for (int f = 0; f < 6; ++f) {
        EXPECT_TRUE(allocatePicture(faces[size_t(f)], side, side));
        for (size_t i = 0; i < faces[size_t(f)].byteCount(); ++i)
            faces[size_t(f)].pixels[i] = static_cast<unsigned char>(f * 40 + (i * 7) % 37 + (i / 3 / side) * 3);
    }
    return faces;
}

TEST(CubeLayouts, EveryLayoutGivesTheMapsOfTheSixFaces)
{
    ScratchDirectory scratch;
    constexpr int side = 16, size = 64;
    auto separate = sky(eightBitFaces(side));
    std::vector<unsigned char> expected(size * size * 3), got(expected.size());
    castSphereMap(*separate, size, Vec3(0, 0, 0), MapTurn(), expected.data());
    const struct {
        const char* name;
        CubeLayout layout;
        int columns, rows;
    } layouts[] = {
        {"horizontal cross", CubeLayout::horizontalCross, 4, 3},
        {"vertical cross", CubeLayout::verticalCross, 3, 4},
        {"horizontal strip", CubeLayout::horizontalStrip, 6, 1},
        {"vertical strip", CubeLayout::verticalStrip, 1, 6},
    };
    for (const auto& entry : layouts) {
        SCOPED_TRACE(entry.name);
        ASSERT_EQ(writePngFile("cube.png", layoutPicture(eightBitFaces(side), entry.layout, entry.columns, entry.rows)),
                  RawWriteResult::written);
        std::string problem;
        auto cube = SkyEnvironment::fromCube("cube.png", problem);
        ASSERT_TRUE(cube) << problem;
        castSphereMap(*cube, size, Vec3(0, 0, 0), MapTurn(), got.data());
        EXPECT_EQ(got, expected);
    }
    // A picture of no layout's aspect is refused, saying which are accepted.
    Picture odd;
    ASSERT_TRUE(allocatePicture(odd, 50, 30));
    std::memset(odd.pixels.get(), 0, odd.byteCount());
    ASSERT_EQ(writePngFile("odd.png", odd), RawWriteResult::written);
    std::string problem;
    EXPECT_FALSE(SkyEnvironment::fromCube("odd.png", problem));
    EXPECT_NE(problem.find("50 x 30"), std::string::npos) << problem;
    EXPECT_NE(problem.find("horizontal cross (4:3)"), std::string::npos) << problem;
}

// The colour the sky shows straight along a direction, and at a face's
// corner as seen (s, t from the face's top-left).
void colourAt(const SkyEnvironment& environment, int face, double s, double t, unsigned char rgb[3])
{
    double d[3];
    skyFaceDirection(face, s, t, d);
    environment.colourAlong(d, d, rgb);
}

TEST(SkyOrientation, TheTestSkyAndTheFaceOptionsLandWhereTheTableSays)
{
    // Each face's background at the centre of its direction: px red, nx blue,
    // py green, ny brown, pz yellow (ahead), nz violet (behind).
    auto test = SkyEnvironment::testSky();
    ASSERT_TRUE(test);
    const unsigned char backgrounds[6][3] = {{200, 60, 60},  {60, 160, 200}, {80, 180, 80},
                                             {150, 110, 60}, {220, 200, 80}, {150, 80, 190}};
    for (int face = 0; face < 6; ++face) {
        unsigned char rgb[3];
        colourAt(*test, face, 0.3, 0.9, rgb);  // beside the text, inside a grid cell
        EXPECT_EQ(std::memcmp(rgb, backgrounds[face], 3), 0) << skyFaceNames[0][face];
    }
    const double ahead[3] = {0, 0, -1}, up[3] = {0, 1, 0};

    // Faces with one marked corner: the top-left pixel of each.
    auto marked = [] {
        std::vector<Picture> faces = eightBitFaces(8);
        for (int f = 0; f < 6; ++f) {
            unsigned char* topLeft = faces[size_t(f)].row(7);
            topLeft[0] = 255, topLeft[1] = 0, topLeft[2] = 255;
        }
        return faces;
    };
    auto markAt = [&](const SkyEnvironment& environment, int face, double s, double t) {
        unsigned char got[3];
        colourAt(environment, face, s, t, got);
        return got[0] == 255 && got[1] == 0 && got[2] == 255;
    };
    const double near = 0.5 / 8, far = 1 - 0.5 / 8;
    std::string problem;
    // A clockwise quarter turn takes the top-left corner to the top right; a
    // left-right flip takes it to the top right too, a top-bottom flip to the
    // bottom left.
    const struct {
        const char* name;
        int turns;
        bool flipH, flipV;
        double s, t;
    } cases[] = {
        {"as stored", 0, false, false, near, near}, {"90", 1, false, false, far, near},
        {"180", 2, false, false, far, far},         {"270", 3, false, false, near, far},
        {"h", 0, true, false, far, near},           {"v", 0, false, true, near, far},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        SkyOrientation orientation;
        orientation.quarterTurns[0] = entry.turns;
        orientation.flipH[0] = entry.flipH;
        orientation.flipV[0] = entry.flipV;
        auto turned = SkyEnvironment::fromFacePictures(marked(), problem, orientation);
        ASSERT_TRUE(turned) << problem;
        EXPECT_TRUE(markAt(*turned, 0, entry.s, entry.t));
    }
    // z up: the file named pz is the top face, py the front.
    SkyOrientation zUp;
    zUp.zUp = true;
    auto named = SkyEnvironment::fromFacePictures(eightBitFaces(8), problem, zUp);
    auto plain = SkyEnvironment::fromFacePictures(eightBitFaces(8), problem);
    unsigned char top[3], front[3];
    named->colourAlong(up, up, top);
    plain->colourAlong(ahead, ahead, front);
    EXPECT_EQ(std::memcmp(top, front, 3), 0);
}

}  // namespace
