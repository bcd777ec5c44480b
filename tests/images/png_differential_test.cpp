// The PNG decoder against libpng's own writer: pictures of known samples in
// every colour type and bit depth PNG has, interlaced or not, with and without
// tRNS and gAMA chunks, written by libpng and decoded pixel for pixel into the
// 8-bit RGB the program uses (grey spread to three channels, fewer than 8 bits
// scaled up, 16 bits cut to their high byte, alpha dropped, the file's gamma
// left alone).
#include "images/png_decoder.h"

#include "support/portable.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int width = 13, height = 7;  // odd sides: partial bytes, every interlace pass short

struct Layout {
    int colourType;
    int bitDepth;
};

int channelsOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// Sample c of pixel (x, y) from the top, over the whole range of the depth.
unsigned sampleAt(int x, int y, int c, int bitDepth)
{
    const unsigned top = (1u << bitDepth) - 1;
    return (unsigned(x) * 7919u + unsigned(y) * 104729u + unsigned(c) * 15485863u) % (top + 1);
}

// A palette of 2^depth entries (at most 256), each a colour of its own.
std::vector<png_color> paletteOf(int bitDepth)
{
    std::vector<png_color> palette(size_t(1) << bitDepth);
    for (size_t k = 0; k < palette.size(); ++k)
        palette[k] = {png_byte(k * 37 + 11), png_byte(255 - k * 13), png_byte(k * 101 + 50)};
    return palette;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// The file libpng writes for the layout; empty if libpng refused.
std::string writePng(const Layout& layout, bool interlaced, bool transparency, bool gamma)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &bytes, appendBytes, nullptr);
    png_set_IHDR(png, info, width, height, layout.bitDepth, layout.colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const std::vector<png_color> palette = paletteOf(layout.bitDepth <= 8 ? layout.bitDepth : 8);
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (transparency) {
        if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
            std::vector<png_byte> alpha(palette.size());
            for (size_t k = 0; k < alpha.size(); ++k) alpha[k] = png_byte(k * 53);
            png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
        } else {
            png_color_16 key{};
            key.gray = png_uint_16(sampleAt(1, 1, 0, layout.bitDepth));
            key.red = png_uint_16(sampleAt(1, 1, 0, layout.bitDepth));
            key.green = png_uint_16(sampleAt(1, 1, 1, layout.bitDepth));
            key.blue = png_uint_16(sampleAt(1, 1, 2, layout.bitDepth));
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    if (gamma) png_set_gAMA(png, info, 1 / 1.8);
    png_write_info(png, info);

    // Rows packed as PNG stores them: samples of fewer than 8 bits filled in
    // from the high bit, 16-bit samples big-endian.
    const int channels = channelsOf(layout.colourType);
    const size_t rowBytes = (size_t(width) * channels * layout.bitDepth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(rowBytes, 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned value = sampleAt(x, y, c, layout.bitDepth);
                const size_t bit = (size_t(x) * channels + c) * layout.bitDepth;
                if (layout.bitDepth == 16) {
                    rows[y][bit / 8] = png_byte(value >> 8);
                    rows[y][bit / 8 + 1] = png_byte(value & 255);
                } else {
                    rows[y][bit / 8] |= png_byte(value << (8 - layout.bitDepth - bit % 8));
                }
            }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// What the decoder must give for pixel (x, y) from the top.
void expectedPixel(const Layout& layout, int x, int y, unsigned char rgb[3])
{
    const auto eightBits = [&](unsigned value) {
        if (layout.bitDepth == 16) return (unsigned char)(value >> 8);
        return (unsigned char)(value * 255 / ((1u << layout.bitDepth) - 1));
    };
    switch (layout.colourType) {
    case PNG_COLOR_TYPE_PALETTE: {
        const png_color colour = paletteOf(layout.bitDepth)[sampleAt(x, y, 0, layout.bitDepth)];
        rgb[0] = colour.red, rgb[1] = colour.green, rgb[2] = colour.blue;
        break;
    }
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        rgb[0] = rgb[1] = rgb[2] = eightBits(sampleAt(x, y, 0, layout.bitDepth));
        break;
    default:
        for (int c = 0; c < 3; ++c) rgb[c] = eightBits(sampleAt(x, y, c, layout.bitDepth));
    }
}

const char* nameOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        return "grey";
    case PNG_COLOR_TYPE_PALETTE:
        return "palette";
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return "grey+alpha";
    case PNG_COLOR_TYPE_RGB:
        return "RGB";
    default:
        return "RGBA";
    }
}

}  // namespace

TEST(PngDifferential, EveryLayoutDecodesToTheSamplesWritten)
{
    const Layout layouts[] = {
        {PNG_COLOR_TYPE_GRAY, 1},        {PNG_COLOR_TYPE_GRAY, 2},    {PNG_COLOR_TYPE_GRAY, 4},
        {PNG_COLOR_TYPE_GRAY, 8},        {PNG_COLOR_TYPE_GRAY, 16},   {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {PNG_COLOR_TYPE_RGB, 8},     {PNG_COLOR_TYPE_RGB, 16},
        {PNG_COLOR_TYPE_RGBA, 8},        {PNG_COLOR_TYPE_RGBA, 16},   {PNG_COLOR_TYPE_PALETTE, 1},
        {PNG_COLOR_TYPE_PALETTE, 2},     {PNG_COLOR_TYPE_PALETTE, 4}, {PNG_COLOR_TYPE_PALETTE, 8},
    };
    int files = 0;
    for (const Layout& layout : layouts)
        for (bool interlaced : {false, true})
            for (bool transparency : {false, true})
                for (bool gamma : {false, true}) {
                    // Colour types with an alpha channel have no tRNS chunk.
                    if (transparency && (layout.colourType & PNG_COLOR_MASK_ALPHA)) continue;
                    SCOPED_TRACE(::testing::Message() << nameOf(layout.colourType) << " " << layout.bitDepth << " bits"
                                                      << (interlaced ? ", interlaced" : "")
                                                      << (transparency ? ", tRNS" : "") << (gamma ? ", gAMA" : ""));
                    const std::string bytes = writePng(layout, interlaced, transparency, gamma);
                    ASSERT_FALSE(bytes.empty());
                    std::FILE* file = memoryFile(bytes);
                    ASSERT_NE(file, nullptr);
                    const PictureResult result = decodePng(file, {maxPngSide, 1 << 24});
                    std::fclose(file);
                    ++files;
                    ASSERT_TRUE(result) << result.cause;
                    ASSERT_EQ(result.picture.width, width);
                    ASSERT_EQ(result.picture.height, height);
                    ASSERT_EQ(result.picture.sampleType, SampleType::uint8);
                    int wrong = 0;
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x) {
                            unsigned char want[3];
                            expectedPixel(layout, x, y, want);
                            // Rows come bottom first.
                            const unsigned char* got = result.picture.row(height - 1 - y) + 3 * x;
                            for (int c = 0; c < 3; ++c)
                                if (got[c] != want[c] && wrong++ < 3)
                                    ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << ": "
                                                  << int(got[c]) << " instead of " << int(want[c]);
                        }
                    EXPECT_EQ(wrong, 0);
                }
    EXPECT_EQ(files, 2 * 2 * 2 * 11 + 2 * 2 * 4);
}
