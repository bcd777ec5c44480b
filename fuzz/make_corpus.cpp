// Writes the fuzzers' seed corpora (fuzz/corpus/<harness>/) from the tests'
// own file writers: small valid files of every kind the readers take, and the
// hostile cases the readers were found to mishandle. The shipped data files
// are not copied: the replay tests and scripts/fuzz.sh read them from data/.
#include "bmp_files.h"
#include "images/exr_file.h"
#include "images/hdr_file.h"
#include "images/png_encoder.h"
#include "progressive_jpeg.h"
#include "support/dxf_writer.h"
#include "support/image_files.h"
#include "support/writer3ds.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Set once by main before any generator runs, because put builds every path from it.
fs::path root;

// Writes to root/harness/name, making the missing folders on the way and replacing a file of the
// same name. Binary mode keeps line feeds, carriage returns and NUL bytes exactly as the seeds
// spell them, and the string's own length carries embedded NULs through.
void put(const std::string& harness, const std::string& name, const std::string& bytes)
{
    const fs::path folder = root / harness;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

// Gives one palette index per pixel in runs of three: with 8 colours 0 0 0 1 1 1 up to 7 7 7, then
// 0 again. Runs ignore row ends, so at width 13 the last pixel of the first row and the first two
// of the second all hold 4. colours must not be 0, as it is a divisor.
std::vector<int> pattern(int width, int height, int colours)
{
    std::vector<int> indices(size_t(width) * height);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = int(i / 3 % size_t(colours));
    return indices;
}

void settings()
{
    put("settings", "plain.txt", "width=800\nheight=600\ncolorbit=16\nfullscreen=no\nlanguage=0\n");
    put("settings", "comments.txt", "/ settings\r\n WIDTH = 640 / narrow\r\nHeight=480\r\nfullscreen=maybe\r\n");
    put("settings", "slovak.txt", "language=1\nfullscreen=ano\ncolorbit=32\n");
    // A 300-character key and value try the reader's fixed line buffers; the second line holds
    // more than one equals sign.
    put("settings", "long_line.txt", std::string(300, 'w') + "=" + std::string(300, '9') + "\nwidth==1=2\n");
    // The width is one below the smallest 32-bit int, and the height is past 32 bits altogether.
    put("settings", "extremes.txt", "width=-2147483649\nheight=99999999999\ncolorbit=+8\nfullscreen=nie\n");
}

void keyScripts()
{
    put("key_script", "readme.txt", "5:F1 10-40:H 20:CTRL+L 12:MOUSE+20,-5 60:ESC");
    put("key_script", "every_key.txt",
        "1:A 2:Z 3:0 4:9 5:SPACE 6:BACKSPACE 7:UP 8:DOWN 9:LEFT 10:RIGHT 11:HOME 12:END 13:INSERT 14:DELETE "
        "15:PAGEUP 16:PAGEDOWN 17:SHIFT 18:CTRL 19:LMB 20:RMB 21-30:SHIFT+W 31-35:MOUSE+-100,100");
    // Frame 0 lies below the first frame the harness accepts, 5-4 runs backwards, 9999999999 does
    // not fit 32 bits, and the mouse move has one number instead of two.
    put("key_script", "bad.txt", "0:F1 5-4:H 7:NOKEY 9999999999:A 3:MOUSE+1");
}

void options()
{
    // The options harness splits its input at NUL bytes. The separator is built by count, since a
    // string made from the literal "\0" would be empty. The spaces inside a key script do not
    // split it, and the last argument needs no NUL after it.
    const std::string n(1, '\0');
    put("options", "readme.txt", "--headless" + n + "--keys" + n + "5:F1 10-40:H 60:ESC" + n + "--check-gl");
    put("options", "frames.txt", "--headless" + n + "--frames" + n + "3000");
    put("options", "capture.txt", "--capture" + n + "six");
    put("options", "help.txt", "--help" + n + "--version");
    put("options", "bad.txt", "--frames" + n + "-1" + n + "--capture" + n + "many" + n + "--bogus");
}

void dxf()
{
    DxfTestFace square = squareOn("chrome_bmp");
    DxfTestFace triangle = square;
    // A 3DFACE has four corners; repeating the third as the fourth makes it a triangle.
    triangle.corners[3] = triangle.corners[2];
    put("dxf", "square.dxf", dxfText({square}));
    put("dxf", "crlf_no_eof.dxf", dxfText({square, triangle}, {"\r\n", false}));
    std::vector<DxfTestFace> levels;
    for (int i = 0; i < 8; ++i) levels.push_back(squareOn("level_" + std::to_string(i) + "_jpg"));
    // The ninth face, after eight on layers of their own, carries no layer name.
    DxfTestFace unnamed = square;
    unnamed.noLayer = true;
    levels.push_back(unnamed);
    put("dxf", "levels.dxf", dxfText(levels));
    std::string truncated = dxfText({square, triangle});
    put("dxf", "truncated.dxf", truncated.substr(0, truncated.size() / 2));
}

void model3ds()
{
    using namespace w3ds;
    const std::vector<Vec3> vertices{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The four sides of a tetrahedron, as indices into the four vertices above, so 3 is the
    // largest valid index.
    const std::vector<std::array<int, 3>> triangles{{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}};
    // The material group names faces 0 and 1 only, leaving two of the four without one, while the
    // mapping holds one coordinate pair for each vertex.
    const std::string withMaterial = primary(
        version(3) + editor(material(materialName("chrome") + diffuse(200, 200, 200) + textureMap("chrome.jpg")) +
                            object("tetra", mesh(points(vertices) + faces(triangles, materialGroup("chrome", {0, 1})) +
                                                 mapping({{0, 0}, {1, 0}, {0, 1}, {1, 1}})))));
    put("model3ds", "tetrahedron.3ds", withMaterial);
    // Index 9 points past the four vertices; the harness demands that any face it is given names
    // an existing one.
    put("model3ds", "bad_index.3ds", primary(editor(object("bad", mesh(points(vertices) + faces({{0, 1, 9}}))))));
    // One coordinate pair for four vertices: the harness accepts coordinates that cover every
    // vertex, or none.
    put("model3ds", "few_coords.3ds",
        primary(editor(object("few", mesh(points(vertices) + faces(triangles) + mapping({{0, 0}}))))));
    put("model3ds", "truncated.3ds", withMaterial.substr(0, withMaterial.size() * 2 / 3));
}

void bmp()
{
    // Each layout starts with the bits per pixel and the BMP compression value (0 none, 1 RLE8, 2
    // RLE4, 3 bit fields) and ends with the info header's size: 12 core, 40 usual, 124 version 5.
    const struct {
        const char* name;
        BmpLayout layout;
    } layouts[] = {
        {"1bit.bmp", {1, 0, false, false, 40}},          {"4bit.bmp", {4, 0, false, false, 40}},
        {"8bit.bmp", {8, 0, false, false, 40}},          {"16bit.bmp", {16, 0, false, false, 40}},
        {"16bit_fields.bmp", {16, 3, false, false, 40}}, {"24bit.bmp", {24, 0, false, false, 40}},
        {"32bit_v5.bmp", {32, 3, false, false, 124}},    {"rle8.bmp", {8, 1, false, false, 40}},
        {"rle4.bmp", {4, 2, false, false, 40}},          {"top_down.bmp", {24, 0, true, false, 40}},
        {"core.bmp", {8, 0, false, true, 12}},
    };
    // One bit can tell only two colours apart, so that layout gets a pattern of 2 instead of 8. At
    // 13 pixels most rows need padding to a multiple of four bytes: 39 bytes become 40 at 24 bits.
    for (const auto& entry : layouts)
        put("bmp", entry.name, encodeBmpLayout(13, 5, pattern(13, 5, entry.layout.depth == 1 ? 2 : 8), entry.layout));
    // The short headers the platform's old check let through.
    std::string claim = encodeBmpLayout(8, 8, pattern(8, 8, 8), {});
    // Width and height sit at bytes 18 and 22, after the 14-byte file header and the info header's
    // size field. The same string is patched again for each file below, so the order of these
    // steps matters.
    putLittle32(claim, 18, 30000);
    putLittle32(claim, 22, 30000);
    // Thirty bytes end just after the bit depth, before the compression field; the 29 of the next
    // file split the bit depth itself.
    put("bmp", "short_30000.bmp", claim.substr(0, 30));
    putLittle32(claim, 18, 8);
    // 8 x 989909088 is 7919272704 pixels, more than a 32-bit count can hold.
    putLittle32(claim, 22, 989909088);
    put("bmp", "short_tall.bmp", claim.substr(0, 29));
    // As a signed height this is -2147483648. A negative height means rows stored top first, but
    // this one has no positive counterpart in an int. The width is still 8 from above.
    putLittle32(claim, 22, 0x80000000u);
    put("bmp", "height_int_min.bmp", claim);
}

void jpeg()
{
    std::vector<unsigned char> rgb(24 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (unsigned char)(i * 7);
    const std::string colour = encodeJpeg(24, 16, rgb);
    put("jpeg", "colour.jpg", colour);
    // One byte per pixel here, 16 x 8 = 128, and four for CMYK below, 8 x 8 x 4 = 256.
    put("jpeg", "grey.jpg", encodeJpeg(16, 8, std::vector<unsigned char>(128, 90), JCS_GRAYSCALE));
    put("jpeg", "cmyk.jpg", encodeJpeg(8, 8, std::vector<unsigned char>(256, 40), JCS_CMYK));
    put("jpeg", "truncated.jpg", colour.substr(0, colour.size() / 2));
    put("jpeg", "progressive.jpg", progressiveJpegWithScans(32, 32, 6));
    // A decoder goes over the picture again for each scan, so a small file can ask for much work.
    put("jpeg", "many_scans.jpg", progressiveJpegWithScans(16, 16, 1200));
}

// The checksum PNG chunks use, worked bit by bit from the lowest bit up, starting from all ones
// and inverted at the end. "123456789" gives 0xCBF43926, and no bytes give 0.
uint32_t crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // The subtraction makes a mask of all ones when the low bit is set and of zeros otherwise,
        // so the polynomial is applied only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four existing bytes, highest first as PNG stores numbers: 30000 becomes 00 00 75 30.
// The string must already reach at + 4.
void putBig32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (24 - 8 * i));
}

void png()
{
    std::vector<unsigned char> rgb(13 * 7 * 3);
    // Steps through seven levels from 0 to 216, the first pixel being 0, 216, 180. The pixels
    // repeat after seven, so the picture has few enough colours for the palette layout.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (unsigned char)(i * 13 % 7 * 36);
    const struct {
        const char* name;
        PngLayout layout;
        bool interlaced;
    } layouts[] = {
        {"rgb8.png", PngLayout::rgb8, false},
        {"rgba16.png", PngLayout::rgba16, false},
        {"grey8.png", PngLayout::grey8, false},
        {"grey_alpha.png", PngLayout::greyAlpha8, false},
        {"palette.png", PngLayout::palette8, false},
        {"rgb8_interlaced.png", PngLayout::rgb8, true},
        {"palette_interlaced.png", PngLayout::palette8, true},
    };
    for (const auto& entry : layouts) put("png", entry.name, encodePng(13, 7, rgb, entry.layout, entry.interlaced));
    // The header claiming 30000 x 30000, its checksum made right (IHDR's
    // data starts at byte 16, its CRC follows 13 bytes later).
    std::string huge = encodePng(13, 7, rgb);
    putBig32(huge, 16, 30000);
    putBig32(huge, 20, 30000);
    // The CRC covers the chunk's type and data, 4 + 13 = 17 bytes from byte 12, so it must be
    // computed after both sides are patched. With a stale one, a reader that checks it would stop
    // before looking at the size.
    putBig32(huge, 29, crc32(huge.substr(12, 17)));
    put("png", "claims_30000.png", huge);
    // The signature and the IHDR chunk take 33 bytes, so the cut falls 27 bytes into what follows
    // them.
    put("png", "truncated.png", encodePng(13, 7, rgb).substr(0, 60));
}

// The sky harness's inputs: a selector byte (bit 0 faces, bit 1 PNG, bit 2 the
// last face cut), then one picture.
void sky()
{
    auto picture = [](int width, int height) {
        std::vector<unsigned char> rgb(size_t(width) * height * 3);
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (unsigned char)(i * 29 % 251);
        return rgb;
    };
    put("sky", "panorama.jpg", std::string(1, '\0') + encodeJpeg(32, 16, picture(32, 16), JCS_RGB));
    put("sky", "panorama.png", std::string(1, '\2') + encodePng(32, 16, picture(32, 16)));
    put("sky", "panorama_3_to_1.png", std::string(1, '\2') + encodePng(24, 8, picture(24, 8)));
    put("sky", "panorama_1x1.png", std::string(1, '\2') + encodePng(1, 1, picture(1, 1)));
    put("sky", "faces.jpg", std::string(1, '\1') + encodeJpeg(16, 16, picture(16, 16), JCS_RGB));
    put("sky", "faces.png", std::string(1, '\3') + encodePng(16, 16, picture(16, 16)));
    put("sky", "faces_not_square.png", std::string(1, '\3') + encodePng(16, 8, picture(16, 8)));
    // 7 sets all three bits. The harness writes this one picture as all six faces and halves only
    // the sixth.
    put("sky", "faces_last_cut.png", std::string(1, '\7') + encodePng(16, 16, picture(16, 16)));
}

}  // namespace

// A float picture of a few colours, some far above 1.
Picture lightPicture(int width, int height)
{
    Picture picture;
    allocatePicture(picture, width, height, SampleType::float32);
    float* v = reinterpret_cast<float*>(picture.pixels.get());
    // Every seventh value is scaled by 40 and the rest by 0.1: value 7 is 6 x 40 = 240, value 1 is
    // 4 x 0.1 = 0.4. Only the scaled ones exceed 1, up to 400.
    for (size_t i = 0; i < size_t(width) * height * 3; ++i) v[i] = float((i * 37) % 11) * (i % 7 == 0 ? 40.0f : 0.1f);
    return picture;
}

// What a writer of ours puts in a file, as bytes.
template <typename Write>
std::string written(Write write)
{
    // The writers take a path, not a buffer, so their output goes through a temporary file. Every
    // call uses the same name, so calls must follow one another.
    const fs::path scratch = fs::temp_directory_path() / "lumivane-corpus-picture";
    write(scratch.string());
    std::ifstream in(scratch, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(scratch);
    return bytes;
}

void hdr()
{
    // Radiance run-length rows need a width of at least 8, so 64 columns can use them and the 5 of
    // the next picture cannot.
    const std::string runs = written([](const std::string& path) { writeHdrFile(path, lightPicture(64, 4)); });
    put("hdr", "run_length.hdr", runs);
    put("hdr", "flat.hdr", written([](const std::string& path) { writeHdrFile(path, lightPicture(5, 3)); }));
    const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";
    put("hdr", "claims_huge_sides.hdr", header + "-Y 1000000 +X 1000000\n" + std::string(16, '\x01'));
    // 16 million pixels are claimed, but 64 bytes hold only 16 at four bytes each.
    put("hdr", "claims_more_than_its_bytes.hdr", header + "-Y 4000 +X 4000\n" + std::string(64, '\x01'));
    std::string overflow = header + "-Y 1 +X 64\n\x02\x02";
    // The row starts with 2, 2 and its width, 0 x 256 + 64. A count above 128 is a run, so 255
    // repeats the 9 for 127 values in a row of 64.
    overflow += char(0), overflow += char(64), overflow += char(128 + 127), overflow += char(9);
    put("hdr", "run_overflows_its_row.hdr", overflow + std::string(64, '\x01'));
    put("hdr", "cut.hdr", runs.substr(0, runs.size() - 40));
    std::string zero = header + "-Y 1 +X 64\n\x02\x02";
    // A count of 0 gives neither a run nor literal values, so a reader that accepted it would get
    // no further along the row.
    zero += char(0), zero += char(64), zero += char(0);
    put("hdr", "run_count_zero.hdr", zero + std::string(64, '\x01'));
}

void exr()
{
    const std::string good = written([](const std::string& path) { writeExrFile(path, lightPicture(8, 6)); });
    put("exr", "zip.exr", good);
    std::string huge = good;
    const size_t at = huge.find("dataWindow");
    if (at != std::string::npos) {
        const int32_t corner[2] = {99999, 99999};
        // An attribute is its name, a NUL, its type, a NUL, a 4-byte size and the data. The last 8
        // skips the window's minimum corner, so only the maximum is replaced. Corners are
        // inclusive: from 0 to 99999 is 100000 pixels a side.
        std::memcpy(&huge[at + std::strlen("dataWindow") + 1 + std::strlen("box2i") + 1 + 4 + 8], corner, 8);
        put("exr", "claims_huge_window.exr", huge);
    }
    put("exr", "cut.exr", good.substr(0, good.size() / 2));
}

void cube()
{
    // The first byte picks the type: 0 PNG, 1 Radiance HDR, 2 OpenEXR.
    auto eightBit = [](int width, int height) {
        Picture picture;
        allocatePicture(picture, width, height);
        for (size_t i = 0; i < picture.byteCount(); ++i) picture.pixels[i] = static_cast<unsigned char>(i * 13);
        return picture;
    };
    // With faces of 8 pixels the first four are 4 x 3, 3 x 4, 6 x 1 and 1 x 6 faces; 30 x 20
    // matches none of these shapes.
    const struct {
        const char* name;
        int width, height;
    } layouts[] = {{"horizontal_cross", 32, 24},
                   {"vertical_cross", 24, 32},
                   {"horizontal_strip", 48, 8},
                   {"vertical_strip", 8, 48},
                   {"wrong_proportions", 30, 20}};
    for (const auto& layout : layouts) {
        const Picture picture = eightBit(layout.width, layout.height);
        put("cube", std::string(layout.name) + ".png",
            std::string(1, '\0') + written([&](const std::string& path) { writePngFile(path, picture); }));
    }
    put("cube", "strip.hdr",
        std::string(1, '\1') + written([](const std::string& path) { writeHdrFile(path, lightPicture(48, 8)); }));
    put("cube", "cross.exr",
        std::string(1, '\2') + written([](const std::string& path) { writeExrFile(path, lightPicture(32, 24)); }));
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus DIRECTORY (fuzz/corpus)\n");
        return 2;
    }
    // Must come before the generators, which all write below it. They share nothing else, so their
    // own order is free.
    root = argv[1];
    settings();
    keyScripts();
    options();
    dxf();
    model3ds();
    bmp();
    jpeg();
    png();
    sky();
    hdr();
    exr();
    cube();
    return 0;
}
