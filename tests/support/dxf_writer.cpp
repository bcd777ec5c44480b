// DXF and BMP fixtures for the geometry tests.
#include "support/dxf_writer.h"

#include <cstdio>

namespace {

// Fixed notation with six decimals, so 0.5 becomes 0.500000 and no exponent appears; text beyond
// 31 characters is cut.
std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

}  // namespace

std::string dxfFaceText(const DxfTestFace& face, const std::string& lineEnd)
{
    std::string text = "  0" + lineEnd + "3DFACE" + lineEnd;
    if (!face.noLayer) text += "  8" + lineEnd + face.layer + lineEnd;
    std::vector<int> codes = face.codes;
    // An empty list means the plain order, corner by corner: 10, 20, 30, then 11, 21, 31 and so
    // on.
    if (codes.empty())
        for (int k = 0; k < 4; ++k)
            for (int axis = 0; axis < 3; ++axis) codes.push_back(10 * (axis + 1) + k);
    for (int code : codes) {
        if (code == 999) {
            text += "999" + lineEnd + "a comment in a face" + lineEnd;
            continue;
        }
        // The last digit picks the corner and the tens digit the axis: 23 is corner 3, xyz[1], its
        // y. Nothing checks the index, so codes other than 999 must be 10-13, 20-23 or 30-33.
        const float* xyz = &face.corners[code % 10].x;
        text += " " + std::to_string(code) + lineEnd + number(xyz[code / 10 - 1]) + lineEnd;
    }
    return text;
}

// Corners run from 3 down to 0; each value still follows its own code, so only the order in the
// text changes.
std::vector<int> lightWaveCornerCodes() { return {13, 23, 33, 12, 22, 32, 11, 21, 31, 10, 20, 30}; }

std::string dxfText(const std::vector<DxfTestFace>& faces, const DxfTestOptions& options)
{
    const std::string& e = options.lineEnd;
    std::string text = "  0" + e + "SECTION" + e + "  2" + e + "ENTITIES" + e;
    for (const DxfTestFace& face : faces) text += dxfFaceText(face, e);
    text += "  0" + e + "ENDSEC" + e;
    if (options.endMarker) text += "  0" + e + "EOF" + e;
    return text;
}

std::string dxfCommented(const std::string& comment, const std::string& text)
{
    return "999\n" + comment + "\n" + text;
}

// A unit square in the plane z = 0, counter-clockwise seen from +z.
DxfTestFace squareOn(const std::string& layer)
{
    DxfTestFace face;
    face.layer = layer;
    face.corners[0] = Vec3(0, 0, 0);
    face.corners[1] = Vec3(1, 0, 0);
    face.corners[2] = Vec3(1, 1, 0);
    face.corners[3] = Vec3(0, 1, 0);
    return face;
}

std::string bmpBytes(int width, int height, unsigned char red, unsigned char green, unsigned char blue)
{
    // BMP rows are padded to a multiple of four bytes: width 3 gives 9 bytes, rounded up to 12.
    int rowBytes = (width * 3 + 3) & ~3;
    int dataBytes = rowBytes * height;
    std::string b;
    auto put16 = [&](int v) { b += char(v & 255), b += char((v >> 8) & 255); };
    auto put32 = [&](int v) { put16(v & 0xFFFF), put16((v >> 16) & 0xFFFF); };
    b += "BM";
    // The pixels start after 54 bytes, a 14-byte file header and a 40-byte info header.
    put32(54 + dataBytes);
    put32(0);
    put32(54);
    put32(40);
    put32(width);
    put32(height);
    put16(1);
    put16(24);
    put32(0);
    put32(dataBytes);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) b += char(blue), b += char(green), b += char(red);
        for (int p = width * 3; p < rowBytes; ++p) b += char(0);
    }
    return b;
}
