// Sky sources: the face pictures or the panorama read (JPEG and PNG through the
// picture decoders, with size checks before any pixel memory), and bilinear
// lookups by direction.
#include "raycast/sky_source.h"

#include "images/jpeg_decoder.h"
#include "images/picture_file.h"
#include "images/tone_mapping.h"
#include "platform/file_access.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Builds a sky from six face pictures, one cube picture, a panorama or painted test faces, and
// answers which colour lies in a given direction. The file loaders check shapes and then hand over
// to fromFacePictures or fromPanoramaPicture, which check the pixels and make the object. From
// then on the number of pictures held tells the two kinds apart: one is a panorama, six are cube
// faces in the column order of this table. colourAlong and radianceAlong both go through lookUp to
// get a picture and a pixel position. prepareBlur fills the shared levels, so it has to finish
// before threads start reading, and until it has run wide solid angles are answered from the sharp
// pictures.
const char* const skyFaceNames[skyNamingCount][6] = {
    {"px", "nx", "py", "ny", "pz", "nz"},
    {"posx", "negx", "posy", "negy", "posz", "negz"},
    {"right", "left", "top", "bottom", "front", "back"},
};

// The result is the column, whatever the naming: "px", "posx" and "right" all give 0. The match is
// exact, so "PX" gives -1.
int skyFaceIndex(const std::string& name)
{
    for (int naming = 0; naming < skyNamingCount; ++naming)
        for (int face = 0; face < 6; ++face)
            if (name == skyFaceNames[naming][face]) return face;
    return -1;
}

// A cell is a column and a row counted from the top left in units of one face side, plus whether
// the face lies upside down there. The face indexes the tables unchecked, so it must be 0 to 5.
CubeCell cubeCell(CubeLayout layout, int face)
{
    // Crosses: the front in the middle, left and right beside it, the top
    // above and the bottom below; the back right of the right face, or below
    // the bottom upside down.
    static const CubeCell horizontal[6] = {{2, 1, false}, {0, 1, false}, {1, 0, false},
                                           {1, 2, false}, {1, 1, false}, {3, 1, false}};
    // The back sits in column 1, row 3, and its true flag makes cutFace read it from its bottom
    // right corner.
    static const CubeCell vertical[6] = {{2, 1, false}, {0, 1, false}, {1, 0, false},
                                         {1, 2, false}, {1, 1, false}, {1, 3, true}};
    switch (layout) {
    case CubeLayout::horizontalCross:
        return horizontal[face];
    case CubeLayout::verticalCross:
        return vertical[face];
    case CubeLayout::horizontalStrip:
        return {face, 0, false};
    case CubeLayout::verticalStrip:
        return {0, face, false};
    }
    // Reached only when the layout holds a value outside the four enumerators.
    return {0, 0, false};
}

namespace {

constexpr double pi = 3.14159265358979323846;
// The order is the preference: with both px.jpg and px.png in a folder, the .jpg is taken.
const char* const pictureExtensions[] = {".jpg", ".png", ".hdr", ".exr"};

// Only a probe: the file is closed again and opened afresh by readSkyPicture, which reports a
// failure if the file has gone in between.
bool canOpen(const std::string& path)
{
    std::FILE* file = openRegularFile(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// The refusal of a sky picture in one line that names the file.
std::string skyProblem(const std::string& path, PictureFormat format, const PictureResult& read)
{
    // Handled before the size text is built, because a file that did not open has no width or
    // height worth printing.
    if (read.refusal == PictureRefusal::cantOpen) return "can't open " + path;
    const char* kind = format == PictureFormat::jpeg  ? "JPEG"
                       : format == PictureFormat::png ? "PNG"
                       : format == PictureFormat::hdr ? "Radiance HDR"
                                                      : "OpenEXR";
    const std::string size = std::to_string(read.width) + " x " + std::to_string(read.height);
    switch (read.refusal) {
    case PictureRefusal::tooLarge:
        return path + " is " + size + " pixels, more than the " + std::to_string(maxSkyPixels) + " (or " +
               std::to_string(maxSkySide) + " a side) a sky picture may have";
    case PictureRefusal::claimsMore:
        return path + " claims " + size + " pixels, more than its " + std::to_string(read.fileBytes) +
               " bytes can hold";
    case PictureRefusal::noMemory:
        return "not enough memory for the " + size + " pixels of " + path;
    case PictureRefusal::damaged:
        return path + " is damaged (" + read.cause + ")";
    default:
        return path + " is not a readable " + kind + " picture (" + read.cause + ")";
    }
}

// The four texels of a bilinear sample at (x, y) in pixel units from the
// top-left corner, as byte offsets into the pixels, and their weights;
// columns wrap when `wrapColumns` (the panorama's longitude), otherwise both
// clamp.
struct Taps {
    // Each offset points at the first sample of a pixel, with the row order already resolved, and
    // the four weights add up to 1.
    size_t offset[4];
    double weight[4];
};

// Pixel centres lie at half units, hence the shift by 0.5. For x = 3.2, u is 2.7, so columns 2 and
// 3 are blended with weights 0.3 and 0.7; at x = 2.5 column 2 has all the weight.
Taps bilinearTaps(const Picture& picture, double x, double y, bool wrapColumns)
{
    const double u = x - 0.5, v = y - 0.5;
    const double uFloor = std::floor(u), vFloor = std::floor(v);
    const double a = u - uFloor, b = v - vFloor;
    auto column = [&](double i) {
        // Clamped while still a double, since converting a value outside the range of long long is
        // undefined.
        long long k = static_cast<long long>(std::clamp(i, -1.0e9, 1.0e9));
        if (wrapColumns) {
            k %= picture.width;
            // The remainder keeps the sign of k, so column -1 of a picture 8 wide gives -1 and
            // needs the width added to become column 7. This joins the panorama's left and right
            // edges without a seam.
            return int(k < 0 ? k + picture.width : k);
        }
        return int(std::clamp<long long>(k, 0, picture.width - 1));
    };
    auto row = [&](double j) {
        return int(std::clamp<long long>(static_cast<long long>(std::clamp(j, -1.0e9, 1.0e9)), 0, picture.height - 1));
    };
    const int is[2] = {column(uFloor), column(uFloor + 1)}, js[2] = {row(vFloor), row(vFloor + 1)};
    const double wi[2] = {1 - a, a}, wj[2] = {1 - b, b};
    const size_t pixelBytes = size_t(3 * sampleBytes(picture.sampleType));
    Taps taps;
    // Entries 0 and 1 are the upper row, 2 and 3 the lower one. Each weight is the product of its
    // column and row weights.
    for (int y2 = 0; y2 < 2; ++y2)
        for (int x2 = 0; x2 < 2; ++x2) {
            // Rows are held bottom first; y counts from the top.
            taps.offset[y2 * 2 + x2] =
                size_t(picture.height - 1 - js[y2]) * size_t(picture.rowBytes) + size_t(is[x2]) * pixelBytes;
            taps.weight[y2 * 2 + x2] = wi[x2] * wj[y2];
        }
    return taps;
}

// sRGB-encoded 8- and 16-bit samples in linear light, looked up.
const float* linearTable8()
{
    // A local static is initialised once even when several threads arrive together. The vector is
    // never resized, so the pointer handed out stays valid.
    static const std::vector<float> table = [] {
        std::vector<float> values(256);
        for (int i = 0; i < 256; ++i) values[size_t(i)] = float(srgbToLinear(i / 255.0));
        return values;
    }();
    return table.data();
}

// Works as linearTable8 does, with 65536 entries built on the first call, so skies without 16-bit
// pictures never pay for it.
const float* linearTable16()
{
    static const std::vector<float> table = [] {
        std::vector<float> values(65536);
        for (int i = 0; i < 65536; ++i) values[size_t(i)] = float(srgbToLinear(i / 65535.0));
        return values;
    }();
    return table.data();
}

// The linear value of the pixel whose first sample is at `offset`.
void linearPixel(const Picture& picture, size_t offset, double out[3])
{
    // The caller must pass the offset of a whole pixel inside the picture, as nothing is checked
    // here.
    const unsigned char* p = picture.pixels.get() + offset;
    switch (picture.sampleType) {
    case SampleType::uint8: {
        const float* table = linearTable8();
        for (int k = 0; k < 3; ++k) out[k] = table[p[k]];
        break;
    }
    case SampleType::uint16: {
        const float* table = linearTable16();
        uint16_t v[3];
        // Copied out rather than read through a cast pointer, which avoids any question of
        // alignment or aliasing on the byte buffer.
        std::memcpy(v, p, sizeof v);
        for (int k = 0; k < 3; ++k) out[k] = table[v[k]];
        break;
    }
    case SampleType::float32: {
        float v[3];
        std::memcpy(v, p, sizeof v);
        // Infinities and NaNs become 0. Otherwise one such sample would spread into each bilinear
        // sum around it and into the blur levels above it.
        for (int k = 0; k < 3; ++k) out[k] = std::isfinite(v[k]) ? v[k] : 0;
        break;
    }
    }
}

// A square face cut out of a cube picture at (left, top) in pixels from its
// top-left corner, turned half round when `turned`.
bool cutFace(const Picture& cube, int left, int top, int side, bool turned, Picture& face)
{
    // The face takes the cube's sample type, so pixels can be copied as bytes without conversion.
    // The caller must see to it that the square lies within the cube, because the loops do not
    // clip.
    if (!allocatePicture(face, side, side, cube.sampleType)) return false;
    const size_t pixelBytes = size_t(3 * sampleBytes(cube.sampleType));
    for (int j = 0; j < side; ++j) {
        // Face row j from the top, stored bottom first like every picture.
        unsigned char* out = face.row(side - 1 - j);
        // Counting both rows and columns from the far end is a half turn: with side 4, the face's
        // top left pixel comes from row top + 3, column left + 3.
        const int sourceRow = top + (turned ? side - 1 - j : j);
        // Source rows are counted from the top and converted here to the bottom-first storage.
        const unsigned char* in = cube.row(cube.height - 1 - sourceRow);
        for (int i = 0; i < side; ++i) {
            const int sourceColumn = left + (turned ? side - 1 - i : i);
            std::memcpy(out + size_t(i) * pixelBytes, in + size_t(sourceColumn) * pixelBytes, pixelBytes);
        }
    }
    return true;
}

// A square face flipped (left-right, then top-bottom) and then turned
// clockwise by quarter turns, as seen.
bool remapFace(const Picture& from, int quarterTurns, bool flipH, bool flipV, Picture& to)
{
    // One side serves for both directions, so the source must be square; fromFacePictures checks
    // that before calling.
    const int n = from.width;
    if (!allocatePicture(to, n, n, from.sampleType)) return false;
    const size_t pixelBytes = size_t(3 * sampleBytes(from.sampleType));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // (i, j) from the top-left of the result; undo the turn, then the flips.
            int x = i, y = j;
            // For n = 4 and one turn, result pixel (0, 0) goes back to (0, 3): the bottom left
            // corner, which a clockwise turn carries to the top left.
            for (int k = 0; k < quarterTurns; ++k) {
                const int undone = y;  // a clockwise turn takes (x, y) to (n - 1 - y, x)
                y = n - 1 - x;
                x = undone;
            }
            // The flips were applied before the turn, so they are undone after it. Swapping these
            // steps would change the result for odd numbers of quarter turns.
            if (flipV) y = n - 1 - y;
            if (flipH) x = n - 1 - x;
            std::memcpy(to.row(n - 1 - j) + size_t(i) * pixelBytes, from.row(n - 1 - y) + size_t(x) * pixelBytes,
                        pixelBytes);
        }
    return true;
}

// Needs a vector that is not zero, or the division yields NaNs. skyFaceDirection meets this
// because one of its components is always 1 or -1.
void normalise(double d[3])
{
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int k = 0; k < 3; ++k) d[k] /= length;
}

}  // namespace

// The format is chosen from the file's name, not its contents, and names of other formats are
// refused before the file is opened. On failure the cause is a full sentence that callers can pass
// on as their problem text.
PictureResult readSkyPicture(const std::string& path)
{
    const PictureFormat format = pictureFormatOfName(path);
    if (format == PictureFormat::unknown || format == PictureFormat::bmp)
        return refusedPicture(PictureRefusal::notPicture, path + " is not a .jpg, .png, .hdr or .exr picture");
    std::FILE* file = openRegularFile(path.c_str(), "rb");
    if (!file) return refusedPicture(PictureRefusal::cantOpen, "can't open " + path);
    PictureResult read = readPicture(file, format, skyLimits);
    std::fclose(file);
    // skyProblem still reads the decoder's own cause, and its finished string then replaces that
    // cause.
    if (!read) read.cause = skyProblem(path, format, read);
    return read;
}

// Returns null with the reason in problem when faces are missing, unreadable or of unequal size.
// Missing faces are found before any of the six is decoded.
std::unique_ptr<SkyEnvironment> SkyEnvironment::fromFaces(const std::string& folder, std::string& problem,
                                                          const SkyOrientation& orientation)
{
    // The first naming with any face present is the folder's naming; all six must be there.
    const std::string base = folder.empty() || isPathSeparator(folder.back()) ? folder : folder + "/";
    // An empty string means that no extension gave a file that opens.
    auto facePath = [&](int naming, int face) {
        for (const char* extension : pictureExtensions) {
            const std::string path = base + skyFaceNames[naming][face] + extension;
            if (canOpen(path)) return path;
        }
        return std::string();
    };
    for (int naming = 0; naming < skyNamingCount; ++naming) {
        std::string paths[6];
        bool any = false;
        // The assignment stands left of the || so that it runs for all six faces. With any first,
        // the search would stop after the first face found and the rest would be reported missing.
        for (int face = 0; face < 6; ++face) any = !(paths[face] = facePath(naming, face)).empty() || any;
        // A naming is passed over only when it has no face at all. A folder with a lone px.jpg
        // beside a complete posx to negz set is therefore refused for its missing nx.
        if (!any) continue;
        std::vector<Picture> faces(6);
        for (int face = 0; face < 6; ++face) {
            if (paths[face].empty()) {
                problem = "the face " + base + skyFaceNames[naming][face] + ".jpg (or .png, .hdr, .exr) is missing";
                return nullptr;
            }
            PictureResult read = readSkyPicture(paths[face]);
            if (!read) {
                problem = read.cause;
                return nullptr;
            }
            faces[face] = std::move(read.picture);
        }
        // Each face is compared with face 0 and with its own height. An oblong face 0 is caught in
        // the first round, where the message names the same file twice.
        for (int face = 0; face < 6; ++face)
            if (faces[face].width != faces[0].width || faces[face].height != faces[0].height ||
                faces[face].width != faces[face].height) {
                problem = "the faces must be square and of one size: " + paths[0] + " is " +
                          std::to_string(faces[0].width) + " x " + std::to_string(faces[0].height) + ", " +
                          paths[face] + " " + std::to_string(faces[face].width) + " x " +
                          std::to_string(faces[face].height);
                return nullptr;
            }
        return fromFacePictures(std::move(faces), problem, orientation);
    }
    problem = "no skybox faces in " + folder + " (px.jpg .. nz.jpg, posx .. negz or right, left, top, bottom, " +
              "front, back; .jpg, .png, .hdr or .exr)";
    return nullptr;
}

std::unique_ptr<SkyEnvironment> SkyEnvironment::fromPanorama(const std::string& path, std::string& problem,
                                                             const SkyOrientation& orientation)
{
    PictureResult read = readSkyPicture(path);
    if (!read) {
        problem = read.cause;
        return nullptr;
    }
    Picture& picture = read.picture;
    // fromPanoramaPicture tests the shape again for pictures that come from elsewhere; testing
    // here lets the message give the file and its size.
    if (picture.width != 2 * picture.height) {
        problem = "the panorama " + path + " is " + std::to_string(picture.width) + " x " +
                  std::to_string(picture.height) + " pixels; it must be twice as wide as high";
        return nullptr;
    }
    return fromPanoramaPicture(std::move(picture), problem, orientation);
}

// All the six-face routes end here, with faces in the order px, nx, py, ny, pz, nz. The pictures
// are taken over and may be replaced by turned copies.
std::unique_ptr<SkyEnvironment> SkyEnvironment::fromFacePictures(std::vector<Picture> faces, std::string& problem,
                                                                 const SkyOrientation& orientation)
{
    if (faces.size() != 6) {
        problem = "a sky needs six faces";
        return nullptr;
    }
    // The row length must be exactly width times pixel size, so rows with padding are refused
    // along with empty pictures.
    for (const Picture& face : faces)
        if (face.width < 1 || face.height < 1 || !face.pixels ||
            face.rowBytes != face.width * 3 * sampleBytes(face.sampleType)) {
            problem = "a face picture is empty";
            return nullptr;
        }
    for (int face = 0; face < 6; ++face) {
        // Brings any count into 0 to 3, negative ones included: -1 becomes 3 and 5 becomes 1.
        const int turns = ((orientation.quarterTurns[face] % 4) + 4) % 4;
        // Untouched faces skip the copy and also the square test, so an oblong face passes as long
        // as it is not turned or flipped.
        if (turns == 0 && !orientation.flipH[face] && !orientation.flipV[face]) continue;
        if (faces[size_t(face)].width != faces[size_t(face)].height) {
            problem = "only square faces can be turned or flipped";
            return nullptr;
        }
        Picture turned;
        if (!remapFace(faces[size_t(face)], turns, orientation.flipH[face], orientation.flipV[face], turned)) {
            problem = "not enough memory to turn the faces";
            return nullptr;
        }
        faces[size_t(face)] = std::move(turned);
    }
    // Comes after the turns, so quarterTurns and the flips are indexed by the faces as they were
    // named, not by where they end up. Entry 4 turns pz, which then moves to the top.
    if (orientation.zUp) {
        // Named for z up: pz is the top, nz the bottom, py the front, ny the back.
        std::swap(faces[2], faces[4]);
        std::swap(faces[3], faces[5]);
    }
    std::unique_ptr<SkyEnvironment> sky(new SkyEnvironment());
    sky->pictures = std::move(faces);
    return sky;
}

namespace {

// 5 x 7 glyphs of the test sky's labels.
struct Glyph {
    // The rows run from top to bottom, and each '#' is a dot to paint.
    char c;
    const char* rows[7];
};
// Holds just the letters the test sky's labels use. A character not listed paints nothing but
// still takes up its width, leaving a gap.
const Glyph testSkyGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "#   #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
};

// Positions count from the face's top left corner and are clipped to it, so callers may start at
// -1 or run past the edge. Three bytes are written per pixel, which fits 8-bit pictures only.
void paintSquare(Picture& face, int left, int top, int side, const unsigned char colour[3])
{
    for (int y = std::max(0, top); y < std::min(face.height, top + side); ++y)
        for (int x = std::max(0, left); x < std::min(face.width, left + side); ++x)
            std::memcpy(face.row(face.height - 1 - y) + size_t(x) * 3, colour, 3);
}

// Text centred on the face at row `top` (pixels from the top), `scale` pixels a dot.
void paintText(Picture& face, const std::string& text, int top, int scale, const unsigned char colour[3])
{
    // Each letter is 5 dots and a gap of 1, less the gap after the last. "RIGHT" at scale 5 is 5 *
    // 30 - 5 = 145 pixels wide and starts at column 55 of a 256 pixel face.
    const int width = int(text.size()) * 6 * scale - scale;
    int left = (face.width - width) / 2;
    for (char c : text) {
        for (const Glyph& glyph : testSkyGlyphs)
            if (glyph.c == c)
                for (int r = 0; r < 7; ++r)
                    for (int k = 0; k < 5; ++k)
                        if (glyph.rows[r][k] == '#')
                            paintSquare(face, left + k * scale, top + r * scale, scale, colour);
        left += 6 * scale;
    }
}

}  // namespace

// Each face shows its position, its file name and which way is up, so a wrong turn, flip or swap
// in the orientation is visible at once. A null result means a failure, and no reason is passed
// out.
std::unique_ptr<SkyEnvironment> SkyEnvironment::testSky(const SkyOrientation& orientation)
{
    constexpr int side = 256;
    static const unsigned char backgrounds[6][3] = {{200, 60, 60},  {60, 160, 200}, {80, 180, 80},
                                                    {150, 110, 60}, {220, 200, 80}, {150, 80, 190}};
    static const char* const labels[6] = {"RIGHT", "LEFT", "TOP", "BOTTOM", "FRONT", "BACK"};
    static const char* const files[6] = {"PX", "NX", "PY", "NY", "PZ", "NZ"};
    const unsigned char white[3] = {255, 255, 255}, dark[3] = {30, 30, 30};
    std::vector<Picture> faces(6);
    for (int face = 0; face < 6; ++face) {
        Picture& picture = faces[size_t(face)];
        if (!allocatePicture(picture, side, side)) return nullptr;
        // The background goes first, as everything painted later simply overwrites it.
        paintSquare(picture, 0, 0, side, backgrounds[face]);
        // A grid every 32 pixels, and the face's border.
        for (int k = 0; k <= side; k += 32) {
            for (int t = 0; t < side; ++t) {
                paintSquare(picture, k - 1, t, 2, dark);
                paintSquare(picture, t, k - 1, 2, dark);
            }
        }
        // An arrow to the face's top edge.
        for (int r = 0; r < 40; ++r) paintSquare(picture, side / 2 - r / 2, 20 + r, r + 1, white);
        paintSquare(picture, side / 2 - 6, 60, 12, white);
        // Squares of 12 every 4 rows overlap into a solid shaft that ends at row 107, above the
        // label that starts at row 120.
        for (int r = 60; r < 100; r += 4) paintSquare(picture, side / 2 - 6, r, 12, white);
        paintText(picture, labels[face], 120, 5, white);
        paintText(picture, files[face], 180, 5, dark);
    }
    std::string problem;
    return fromFacePictures(std::move(faces), problem, orientation);
}

// The layout is deduced from the picture's proportions alone, and no two of the four shapes can
// match the same size. The whole picture and the six cut faces are in memory together until this
// returns.
std::unique_ptr<SkyEnvironment> SkyEnvironment::fromCube(const std::string& path, std::string& problem,
                                                         const SkyOrientation& orientation)
{
    PictureResult read = readSkyPicture(path);
    if (!read) {
        problem = read.cause;
        return nullptr;
    }
    const Picture& cube = read.picture;
    // Held as long long so that the products in the tests below cannot overflow.
    const long long w = cube.width, h = cube.height;
    CubeLayout layout;
    int side;
    // A 4096 x 3072 picture passes, as 3 * 4096 = 4 * 3072, and has faces of 1024. A 1536 x 256
    // picture falls through to the horizontal strip with faces of 256.
    if (3 * w == 4 * h && w % 4 == 0)
        layout = CubeLayout::horizontalCross, side = int(w / 4);
    else if (4 * w == 3 * h && w % 3 == 0)
        layout = CubeLayout::verticalCross, side = int(w / 3);
    else if (w == 6 * h)
        layout = CubeLayout::horizontalStrip, side = int(h);
    else if (h == 6 * w)
        layout = CubeLayout::verticalStrip, side = int(w);
    else {
        problem = "the cube picture " + path + " is " + std::to_string(w) + " x " + std::to_string(h) +
                  " pixels; it must be a horizontal cross (4:3), a vertical cross (3:4), a horizontal strip (6:1) " +
                  "or a vertical strip (1:6) of square faces";
        return nullptr;
    }
    std::vector<Picture> faces(6);
    for (int face = 0; face < 6; ++face) {
        // The cell times the side gives the corner in pixels: the front of a horizontal cross,
        // cell (1, 1) with side 1024, starts at (1024, 1024). The shape test guarantees that all
        // the cells lie inside the picture.
        const CubeCell cell = cubeCell(layout, face);
        if (!cutFace(cube, cell.column * side, cell.row * side, side, cell.turned, faces[size_t(face)])) {
            problem = "not enough memory for the faces of " + path;
            return nullptr;
        }
    }
    return fromFacePictures(std::move(faces), problem, orientation);
}

// The orientation has no effect here: its turns, flips and z-up swap apply to cube faces. The
// smallest picture accepted is 2 x 1.
std::unique_ptr<SkyEnvironment> SkyEnvironment::fromPanoramaPicture(Picture panorama, std::string& problem,
                                                                    const SkyOrientation&)
{
    if (panorama.width < 2 || panorama.width != 2 * panorama.height || !panorama.pixels ||
        panorama.rowBytes != panorama.width * 3 * sampleBytes(panorama.sampleType)) {
        problem = "a panorama must be twice as wide as high";
        return nullptr;
    }
    std::unique_ptr<SkyEnvironment> sky(new SkyEnvironment());
    sky->pictures.push_back(std::move(panorama));
    return sky;
}

// Gives the picture's index and a position in level-0 pixels from its top left, and returns false
// for a direction that points nowhere. The panorama branch needs a unit direction because it takes
// dy as a sine; the cube branch divides by the largest component, so any length will do.
bool SkyEnvironment::lookUp(const double direction[3], int& picture, double& x, double& y) const
{
    const double dx = direction[0], dy = direction[1], dz = direction[2];
    if (pictures.size() == 1) {
        const Picture& panorama = pictures[0];
        // Longitude 0 is -z, which lands in the middle column, and +x gives u = 0.75. The clamp
        // keeps asin from returning NaN when rounding leaves dy slightly beyond 1.
        const double longitude = std::atan2(dx, -dz), latitude = std::asin(std::clamp(dy, -1.0, 1.0));
        const double u = 0.5 + longitude / (2 * pi), v = 0.5 - latitude / pi;
        picture = 0, x = u * panorama.width, y = v * panorama.height;
        return std::isfinite(x) && std::isfinite(y);
    }
    // The cube-map lookup on (x, y, -z): the map's +z is our front.
    const double lx = dx, ly = dy, lz = -dz;
    const double ax = std::fabs(lx), ay = std::fabs(ly), az = std::fabs(lz);
    int face;
    double sc, tc, major;
    // The largest component picks the face, and ties go to x, then y, so a direction on an edge or
    // corner gets one definite face. For (0.5, 0.25, -1), lz = 1 wins: face 4, sc = 0.5, tc =
    // -0.25, hence s = 0.75 and t = 0.375, or pixel (192, 96) of a 256 face.
    if (ax >= ay && ax >= az) {
        face = lx > 0 ? 0 : 1, major = ax, sc = lx > 0 ? -lz : lz, tc = -ly;
    } else if (ay >= az) {
        face = ly > 0 ? 2 : 3, major = ay, sc = lx, tc = ly > 0 ? lz : -lz;
    } else {
        face = lz > 0 ? 4 : 5, major = az, sc = lz > 0 ? lx : -lx, tc = -ly;
    }
    // A zero direction ends here, before the divisions. Written with a negation so that a NaN in
    // major is turned away too.
    if (!(major > 0)) return false;
    const double s = (sc / major + 1) / 2, t = (tc / major + 1) / 2;
    picture = face, x = s * pictures[face].width, y = t * pictures[face].height;
    return true;
}

// The sample type decides where blending happens: 8-bit pictures are blended as stored, the others
// in linear light and then encoded as sRGB. On a miss rgb is left as it was.
bool SkyEnvironment::colourAlong(const double origin[3], const double direction[3], unsigned char rgb[3]) const
{
    int index;
    double x, y;
    if (!lookUp(direction, index, x, y)) return false;
    const Picture& picture = pictures[size_t(index)];
    if (picture.sampleType == SampleType::uint8) {
        // 8-bit skies blend their stored values, as a texture of them would.
        const Taps taps = bilinearTaps(picture, x, y, pictures.size() == 1);
        double sum[3] = {0, 0, 0};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) sum[k] += taps.weight[i] * picture.pixels[taps.offset[i] + size_t(k)];
        for (int k = 0; k < 3; ++k)
            rgb[k] = static_cast<unsigned char>(std::clamp(std::floor(sum[k] + 0.5), 0.0, 255.0));
        return true;
    }
    double linear[3];
    // Solid angle 0 selects the sharp picture even after prepareBlur. The returned flag can be
    // ignored, since the same lookUp has just succeeded for this direction.
    radianceAlong(origin, direction, 0, linear);
    for (int k = 0; k < 3; ++k) rgb[k] = static_cast<unsigned char>(std::floor(linearToSrgb(linear[k]) * 255 + 0.5));
    return true;
}

namespace {

// Bilinear linear light from a picture of any sample type.
void bilinearLinear(const Picture& picture, double x, double y, bool wrapColumns, double rgb[3])
{
    // Pixels are made linear before they are weighted. Averaging encoded values instead would make
    // blends between dark and bright pixels too dark.
    const Taps taps = bilinearTaps(picture, x, y, wrapColumns);
    rgb[0] = rgb[1] = rgb[2] = 0;
    for (int i = 0; i < 4; ++i) {
        double value[3];
        linearPixel(picture, taps.offset[i], value);
        for (int k = 0; k < 3; ++k) rgb[k] += taps.weight[i] * value[k];
    }
}

// The next level: each pixel the mean of the 2 x 2 pixels under it (edges
// repeated for odd sides), in linear float.
bool halfLevel(const Picture& from, Picture& to)
{
    // A side of 1 stays 1 while the other goes on halving, and the clamped sx or sy below then
    // counts its single pixel twice, so the weights of 1/4 still add up to 1.
    const int width = std::max(1, from.width / 2), height = std::max(1, from.height / 2);
    if (!allocatePicture(to, width, height, SampleType::float32)) return false;
    const size_t pixelBytes = size_t(3 * sampleBytes(from.sampleType));
    float* out = reinterpret_cast<float*>(to.pixels.get());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int sx = std::min(2 * x + dx, from.width - 1), sy = std::min(2 * y + dy, from.height - 1);
                    double value[3];
                    // Both pictures are walked in storage order, bottom row first, so no row needs
                    // flipping here.
                    linearPixel(from, size_t(sy) * size_t(from.rowBytes) + size_t(sx) * pixelBytes, value);
                    for (int k = 0; k < 3; ++k) sum[k] += value[k] / 4;
                }
            for (int k = 0; k < 3; ++k) out[(size_t(y) * width + x) * 3 + k] = float(sum[k]);
        }
    return true;
}

}  // namespace

// Builds for each picture a chain of halved copies down to 1 x 1; a 256 face gets 8, from 128 to
// 1. Later calls return at once. It changes the object without a lock, so no other thread may be
// looking up colours meanwhile.
bool SkyEnvironment::prepareBlur()
{
    if (!levels.empty()) return true;
    std::vector<std::vector<Picture>> made(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        for (;;) {
            // This reference may point into made[i], and push_back can move that vector's
            // elements, so it must not be used after the push at the end of the round.
            const Picture& last = made[i].empty() ? pictures[i] : made[i].back();
            if (last.width <= 1 && last.height <= 1) break;
            Picture next;
            if (!halfLevel(last, next)) return false;
            made[i].push_back(std::move(next));
        }
    }
    // Stored only once all chains are complete. Running out of memory midway leaves levels empty
    // and the sharp lookups working.
    levels = std::move(made);
    return true;
}

// The solid angle is the patch of sky to average over, and rgb is linear light. On a miss rgb is
// set to black, unlike in colourAlong.
bool SkyEnvironment::radianceAlong(const double*, const double direction[3], double solidAngle, double rgb[3]) const
{
    rgb[0] = rgb[1] = rgb[2] = 0;
    int index;
    double x, y;
    if (!lookUp(direction, index, x, y)) return false;
    const Picture& picture = pictures[size_t(index)];
    const bool panorama = pictures.size() == 1;
    // A level-0 pixel covers about this much of the sphere.
    const double pixelAngle = panorama ? 4 * 3.14159265358979323846 / (double(picture.width) * picture.height)
                                       : 4 * 3.14159265358979323846 / (6.0 * picture.width * picture.height);
    // A pixel covers four times the area at each further level, hence half the base-2 logarithm: a
    // solid angle of 16 pixels gives level 2. Anything up to one pixel stays at level 0.
    const double level = solidAngle > pixelAngle && !levels.empty() ? 0.5 * std::log2(solidAngle / pixelAngle) : 0;
    if (level <= 0) {
        bilinearLinear(picture, x, y, panorama, rgb);
        return true;
    }
    const std::vector<Picture>& own = levels[size_t(index)];
    // Level 0 is the picture itself and level l is own[l - 1]. Level 2.3 blends 0.7 of own[1] with
    // 0.3 of own[2]; a level beyond the chain is cut to its end, where blend is 0 and the 1 x 1
    // picture answers alone.
    const int lower = std::min(int(level), int(own.size()));
    const double blend = std::min(level, double(own.size())) - lower;
    double at[2][3];
    for (int i = 0; i < 2; ++i) {
        const int l = std::min(lower + i, int(own.size()));
        const Picture& p = l == 0 ? picture : own[size_t(l - 1)];
        // The position is in level-0 pixels and is scaled to this level's size: x = 192 of 256
        // becomes 48 in a level 64 wide.
        bilinearLinear(p, x * p.width / picture.width, y * p.height / picture.height, panorama, at[i]);
    }
    for (int k = 0; k < 3; ++k) rgb[k] = (1 - blend) * at[0][k] + blend * at[1][k];
    return true;
}

// The inverse of lookUp's cube branch, with s and t from 0 to 1 starting at the face's top left.
// Face 4 at (0.75, 0.375) gives (0.5, 0.25, -1) before normalising, the direction that lookUp
// takes back there. The two must be changed together.
void skyFaceDirection(int face, double s, double t, double direction[3])
{
    const double sc = 2 * s - 1, tc = 2 * t - 1;
    double l[3];
    switch (face) {
    case 0:
        l[0] = 1, l[1] = -tc, l[2] = -sc;
        break;
    case 1:
        l[0] = -1, l[1] = -tc, l[2] = sc;
        break;
    case 2:
        l[0] = sc, l[1] = 1, l[2] = tc;
        break;
    case 3:
        l[0] = sc, l[1] = -1, l[2] = -tc;
        break;
    case 4:
        l[0] = sc, l[1] = -tc, l[2] = 1;
        break;
    // Face 5, and also any index outside 0 to 5.
    default:
        l[0] = -sc, l[1] = -tc, l[2] = -1;
        break;
    }
    // Undoes the sign change of z that lookUp makes before it picks a face.
    direction[0] = l[0], direction[1] = l[1], direction[2] = -l[2];
    normalise(direction);
}

// The inverse of lookUp's panorama branch: (0.75, 0.5) gives +x. The result has unit length by
// construction, so it needs no normalising. u = 0 and u = 1 both point to +z, where the picture's
// two side edges meet.
void panoramaDirection(double u, double v, double direction[3])
{
    const double longitude = (u - 0.5) * 2 * pi, latitude = (0.5 - v) * pi;
    direction[0] = std::cos(latitude) * std::sin(longitude);
    direction[1] = std::sin(latitude);
    direction[2] = -std::cos(latitude) * std::cos(longitude);
}
