// The BMP reader against the tests' BMP writer with colours of every value:
// direct-colour pictures (16, 24 and 32 bits) with the default layouts and
// bit-field masks of every width and order, in every header kind the reader
// takes, rows bottom or top first; each channel is stored as its mask holds
// it and must decode to that value scaled to 8 bits, rounded.
#include "images/bmp_decoder.h"

#include "bmp_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int width = 11, height = 5;  // odd: every row padded

// Pixel (x, y) from the top: channel values spread over 0..255.
unsigned char colourAt(int x, int y, int c) { return (unsigned char)((x * 23 + y * 71 + c * 97) % 256); }

// What a channel stored under `mask` decodes to: the value the writer kept,
// scaled back to 8 bits with rounding.
unsigned char roundTrip(unsigned char value, uint32_t mask)
{
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1u)) ++shift;
    uint64_t largest = 1;
    while (largest < (mask >> shift)) largest = largest << 1 | 1;
    const uint64_t stored = (uint64_t(value) * largest + 127) / 255;
    return (unsigned char)((stored * 255 + largest / 2) / largest);
}

struct MaskCase {
    const char* name;
    int depth;
    uint32_t compression;  // 0: the depth's default layout, 3: bit fields
    uint32_t masks[3];     // red, green, blue
};

const MaskCase maskCases[] = {
    {"16 bits 5-5-5", 16, 0, {0x7C00, 0x03E0, 0x001F}},
    {"24 bits", 24, 0, {0xFF0000, 0x00FF00, 0x0000FF}},
    {"32 bits", 32, 0, {0xFF0000, 0x00FF00, 0x0000FF}},
    {"16 bits 5-6-5", 16, 3, {0xF800, 0x07E0, 0x001F}},
    {"16 bits 4-4-4", 16, 3, {0x0F00, 0x00F0, 0x000F}},
    {"16 bits blue first 5-5-5", 16, 3, {0x001F, 0x03E0, 0x7C00}},
    {"16 bits one bit each", 16, 3, {0x0004, 0x0002, 0x0001}},
    {"16 bits no blue", 16, 3, {0xF800, 0x07E0, 0}},
    {"32 bits 8-8-8 red low", 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}},
    {"32 bits 8-8-8 high bytes", 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00}},
    {"32 bits 10-10-10", 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}},
    {"32 bits 12-10-10", 32, 3, {0xFFF00000, 0x000FFC00, 0x000003FF}},
};

}  // namespace

TEST(BmpDifferential, EveryMaskAndHeaderDecodesToTheStoredColours)
{
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) pixels.push_back(colourAt(x, y, c));
    int files = 0;
    for (const MaskCase& masks : maskCases)
        for (uint32_t infoBytes : {40u, 56u, 108u, 124u})
            for (bool topDown : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << masks.name << ", header of " << infoBytes << " bytes" << (topDown ? ", top-down" : ""));
                BmpLayout layout;
                layout.depth = masks.depth;
                layout.compression = masks.compression;
                layout.topDown = topDown;
                layout.infoBytes = infoBytes;
                for (int c = 0; c < 3; ++c) layout.masks[c] = masks.masks[c];
                const std::string file = encodeBmpPixels(width, height, pixels, layout);
                const PictureResult result =
                    decodeBmp(reinterpret_cast<const unsigned char*>(file.data()), file.size());
                ++files;
                ASSERT_TRUE(result) << result.cause;
                ASSERT_EQ(result.picture.width, width);
                ASSERT_EQ(result.picture.height, height);
                int wrong = 0;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const unsigned char* got = result.picture.row(height - 1 - y) + 3 * x;
                        for (int c = 0; c < 3; ++c) {
                            const unsigned char want = roundTrip(colourAt(x, y, c), masks.masks[c]);
                            if (got[c] != want && wrong++ < 3)
                                ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << ": " << int(got[c])
                                              << " instead of " << int(want);
                        }
                    }
                EXPECT_EQ(wrong, 0);
            }
    EXPECT_EQ(files, 12 * 4 * 2);
}
