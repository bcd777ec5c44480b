// The test environment cube and its CPU reference.
#include "support/test_environment.h"

#include <sys/stat.h>
#include <filesystem>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Corners of each side at the image's (s, t) = (0, 0), (1, 0), (1, 1), (0, 1).
const double sideCorners[6][4][3] = {
    {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}},  // left
    {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}},  // front
    {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},      // right
    {{1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}},      // back
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},      // top
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},  // down
};

void put16(std::string& s, unsigned v) { s += char(v & 255), s += char(v >> 8 & 255); }
void put32(std::string& s, unsigned v) { put16(s, v & 0xFFFF), put16(s, v >> 16); }

// A file that can't be opened is skipped without a word, so a missing directory shows only when
// something reads the file.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Row j = 0 is written first, which a BMP of positive height shows at the bottom, so j grows
// upwards along with t. Leaving out row padding works only while testImageSize is a multiple of 4.
std::string bmpOfFace(int face)
{
    const int n = testImageSize, rowBytes = n * 3;  // 48: no row padding
    std::string s = "BM";
    put32(s, 54 + rowBytes * n), put32(s, 0), put32(s, 54);
    put32(s, 40), put32(s, n), put32(s, n), put16(s, 1), put16(s, 24);
    put32(s, 0), put32(s, rowBytes * n), put32(s, 2835), put32(s, 2835), put32(s, 0), put32(s, 0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            Rgb p = testFacePixel(face, i, j);
            s += char(p.b), s += char(p.g), s += char(p.r);
        }
    return s;
}

// Blends along s on the bottom and top edges, then along t between them. Side 1 at s = 0.5, t = 0
// gives (0, -1, -1), the middle of its lower edge.
void lerpCorner(int side, double s, double t, double out[3])
{
    const double(*q)[3] = sideCorners[side];
    for (int k = 0; k < 3; ++k) {
        double bottom = q[0][k] + (q[1][k] - q[0][k]) * s;
        double top = q[3][k] + (q[2][k] - q[3][k]) * s;
        out[k] = bottom + (top - bottom) * t;
    }
}

// Turns v by `degrees` about the unit axis (Rodrigues).
void rotate(double v[3], double degrees, const double axis[3])
{
    const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
    // The dot and cross products are taken before the loop because it overwrites v. A turn of 90
    // degrees about y takes (0, 0, 1) to (1, 0, 0).
    const double dot = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
    const double cr[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                          axis[0] * v[1] - axis[1] * v[0]};
    for (int k = 0; k < 3; ++k) v[k] = v[k] * c + cr[k] * s + axis[k] * dot * (1 - c);
}

}  // namespace

// Red tells the column, green the row and blue the side, so a colour read back shows where it came
// from. Both ramps are linear, so blending neighbours gives the value in between.
Rgb testFacePixel(int face, int i, int j) { return Rgb{20 + 14 * i, 20 + 14 * j, testFaceBlue(face)}; }

int testFaceBlue(int face) { return 30 + 40 * face; }

// Picks the side with the nearest blue: 50 to 89 give side 1, whose blue is 70. The clamp keeps
// values beyond either end on sides 0 and 5.
int faceOfBlue(int b) { return std::clamp((b - 30 + 20) / 40, 0, 5); }

// Writes six pictures and a DXF whose layers are named after them, and returns the DXF's path
// relative to directory. That directory must exist, since only "data" is created. Each bit of
// sides admits one side, and each side is cut into split x split faces: split 2 with all six sides
// gives 24.
std::string writeTestEnvironment(const std::string& directory, int split, int sides)
{
    const std::string data = directory + "/data";
    std::filesystem::create_directory(data);
    std::string dxf = "0\nSECTION\n2\nENTITIES\n";
    char line[160];
    for (int side = 0; side < 6; ++side) {
        writeFile(data + "/testface" + std::to_string(side) + ".bmp", bmpOfFace(side));
        // The shift binds tighter than the &, so sides = 5 keeps sides 0 and 2. The pictures are
        // written before this test, so all six exist whatever the mask.
        if (!(sides & 1 << side)) continue;
        for (int a = 0; a < split; ++a)
            for (int b = 0; b < split; ++b) {
                // The corners go round in the order of sideCorners, so each small face turns the
                // same way as its whole side.
                const double st[4][2] = {{double(a) / split, double(b) / split},
                                         {double(a + 1) / split, double(b) / split},
                                         {double(a + 1) / split, double(b + 1) / split},
                                         {double(a) / split, double(b + 1) / split}};
                dxf += "0\n3DFACE\n8\ntestface" + std::to_string(side) + "_bmp\n";
                for (int k = 0; k < 4; ++k) {
                    double p[3];
                    lerpCorner(side, st[k][0], st[k][1], p);
                    // The corner number is the second digit of the group code: corner 2 writes 12,
                    // 22 and 32.
                    std::snprintf(line, sizeof line, "1%d\n%.9g\n2%d\n%.9g\n3%d\n%.9g\n", k, p[0], k, p[1], k, p[2]);
                    dxf += line;
                }
            }
    }
    dxf += "0\nENDSEC\n0\nEOF\n";
    // 0x3F has all six bits set. Other masks go into the name, so sides = 5 gives
    // data/test_sides5.dxf and different subsets don't overwrite each other.
    const std::string name = sides == 0x3F ? "data/test_cube.dxf" : "data/test_sides" + std::to_string(sides) + ".dxf";
    writeFile(directory + "/" + name, dxf);
    return name;
}

// Inverts a sphere map: the texel's place in the unit disc is the normal's x and y. Texels outside
// the disc return false and leave direction untouched. size must be above 1, as the outermost
// texels are placed at exactly -1 and 1.
bool texelDirection(int c, int r, int size, int orientation, double direction[3])
{
    const double x = (double(c) / (size - 1) - 0.5) * 2, y = (double(r) / (size - 1) - 0.5) * 2;
    if (x * x + y * y > 1) return false;
    const double z = std::sqrt(1 - x * x - y * y);
    // Reflects (0, 0, 1) about the normal (x, y, z). The centre gives (0, 0, 1), the rim (0, 0,
    // -1), and x = 0.6, y = 0 gives (0.96, 0, 0.28).
    direction[0] = 2 * x * z, direction[1] = 2 * y * z, direction[2] = 2 * z * z - 1;
    // The map turns the environment by R; the world direction seen is R^-1 applied to the ray.
    static const double yAxis[3] = {0, 1, 0}, xAxis[3] = {1, 0, 0};
    switch (orientation) {
    case 0:
        rotate(direction, 90, yAxis);
        break;
    case 2:
        rotate(direction, -90, yAxis);
        break;
    case 3:
        rotate(direction, -180, yAxis);
        break;
    case 4:
        rotate(direction, 90, xAxis);
        break;
    case 5:
        rotate(direction, -90, xAxis);
        break;
    default:
        break;
    }
    return true;
}

// The component of largest size names the side the ray hits; on a tie x goes before y and y before
// z. Dividing by it moves the point onto the cube, so d needn't have length 1 but mustn't be zero.
Rgb environmentColour(const double d[3], double* edgeDistance)
{
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    int side;
    double m;
    if (ax >= ay && ax >= az)
        side = d[0] < 0 ? faceLeft : faceRight, m = ax;
    else if (ay >= az)
        side = d[1] < 0 ? faceDown : faceTop, m = ay;
    else
        side = d[2] < 0 ? faceFront : faceBack, m = az;
    const double x = d[0] / m, y = d[1] / m, z = d[2] / m;
    // Each case undoes sideCorners for its side: on the left side s is 0 at z = 1 and 1 at z = -1.
    double s = 0, t = 0;
    switch (side) {
    case faceFront:
        s = (x + 1) / 2, t = (y + 1) / 2;
        break;
    case faceBack:
        s = (1 - x) / 2, t = (y + 1) / 2;
        break;
    case faceLeft:
        s = (1 - z) / 2, t = (y + 1) / 2;
        break;
    case faceRight:
        s = (z + 1) / 2, t = (y + 1) / 2;
        break;
    case faceTop:
        s = (x + 1) / 2, t = (z + 1) / 2;
        break;
    case faceDown:
        s = (x + 1) / 2, t = (1 - z) / 2;
        break;
    }
    // 0 on the side's border and 1 at its centre, so a caller can tell how near a seam the ray
    // fell.
    if (edgeDistance) *edgeDistance = 2 * std::min(std::min(s, 1 - s), std::min(t, 1 - t));
    const int n = testImageSize;
    // Texel centres lie at (i + 0.5) / n. With 16 texels s = 0.5 gives u = 7.5, half way between
    // columns 7 and 8, whose reds 118 and 132 blend to 125.
    const double u = s * n - 0.5, v = t * n - 0.5;
    const int i0 = int(std::floor(u)), j0 = int(std::floor(v));
    const double fu = u - i0, fv = v - j0;
    // Beyond the border the edge texel repeats, so neighbouring sides never mix.
    auto at = [&](int i, int j) { return testFacePixel(side, std::clamp(i, 0, n - 1), std::clamp(j, 0, n - 1)); };
    Rgb p00 = at(i0, j0), p10 = at(i0 + 1, j0), p01 = at(i0, j0 + 1), p11 = at(i0 + 1, j0 + 1);
    auto mix = [&](int a, int b, int c, int e) {
        return int(std::lround((a * (1 - fu) + b * fu) * (1 - fv) + (c * (1 - fu) + e * fu) * fv));
    };
    return Rgb{mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g), mix(p00.b, p10.b, p01.b, p11.b)};
}
