// BMP writer for tests: every layout the reader understands, from one picture.
#include "bmp_files.h"

#include <algorithm>

namespace {

// Writing byte by byte gives the file's little-endian order on any machine: 0x1234 becomes 34 12.
// Bits above the sixteenth are dropped.
void append16(std::string& bytes, uint32_t value)
{
    bytes.push_back(char(value & 0xFF));
    bytes.push_back(char(value >> 8 & 0xFF));
}

void append32(std::string& bytes, uint32_t value)
{
    append16(bytes, value & 0xFFFF);
    append16(bytes, value >> 16);
}

// The test colours have channels of 0 or 255 only, so a channel is either its whole mask or
// nothing and needs no scaling. Index 3, red and green, gives 0x7FE0 in 5-5-5 and 0xFFE0 in 5-6-5.
// The constants must equal the defaults in masksOf, which go into the header. The layout's own
// masks aren't used here.
uint32_t pixelValue(int index, const BmpLayout& layout)
{
    unsigned char rgb[3];
    bmpTestColour(index, rgb);
    const bool on[3] = {rgb[0] != 0, rgb[1] != 0, rgb[2] != 0};
    if (layout.depth == 16)
        return layout.compression == 3 ? (on[0] ? 0xF800u : 0) | (on[1] ? 0x07E0u : 0) | (on[2] ? 0x001Fu : 0)
                                       : (on[0] ? 0x7C00u : 0) | (on[1] ? 0x03E0u : 0) | (on[2] ? 0x001Fu : 0);
    if (layout.compression == 3)
        return (on[0] ? 0x000000FFu : 0) | (on[1] ? 0x0000FF00u : 0) | (on[2] ? 0x00FF0000u : 0);
    return (on[0] ? 0xFF0000u : 0) | (on[1] ? 0xFF00u : 0) | (on[2] ? 0xFFu : 0);
}

std::string plainRows(int width, int height, const std::vector<int>& indices, const BmpLayout& layout)
{
    std::string data;
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        // BMP rows normally start at the bottom: with 7 rows, file row 0 is picture row 6. Only a
        // top-down layout keeps the order.
        const int row = layout.topDown ? fileRow : height - 1 - fileRow;
        std::string bits;
        if (layout.depth <= 8) {
            unsigned accumulator = 0;
            int used = 0;
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel ends up in the highest bits: at 4 bits the indices 1 and 2
                // make 0x12. An index too large for the depth would spill into its neighbour.
                accumulator = accumulator << layout.depth | unsigned(indices[size_t(row) * width + x]);
                used += layout.depth;
                if (used == 8) {
                    bits.push_back(char(accumulator));
                    accumulator = 0;
                    used = 0;
                }
            }
            // A part-filled last byte is moved up so that its pixels start at the high end. 13
            // pixels of 1 bit leave 5 bits, shifted by 3.
            if (used > 0) bits.push_back(char(accumulator << (8 - used)));
        } else {
            for (int x = 0; x < width; ++x) {
                const int index = indices[size_t(row) * width + x];
                if (layout.depth == 24) {
                    unsigned char rgb[3];
                    bmpTestColour(index, rgb);
                    bits.push_back(char(rgb[2]));
                    bits.push_back(char(rgb[1]));
                    bits.push_back(char(rgb[0]));
                } else if (layout.depth == 16) {
                    append16(bits, pixelValue(index, layout));
                } else {
                    append32(bits, pixelValue(index, layout));
                }
            }
        }
        while (bits.size() % 4) bits.push_back(0);
        // The row has been filled up to a multiple of 4 bytes, as the format requires: 13 pixels
        // of 24 bits grow from 39 to 40.
        data += bits;
    }
    return data;
}

// Even rows as runs of equal indices, odd rows (of 3 or more pixels) as
// literal runs, so both kinds of command are exercised.
std::string runLengths(int width, int height, const std::vector<int>& indices, const BmpLayout& layout)
{
    const bool fourBits = layout.compression == 2;
    std::string data;
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        // Rows go from the bottom up whatever topDown says, because compressed pictures have no
        // top-down form.
        const int* row = indices.data() + size_t(height - 1 - fileRow) * width;
        if (fileRow % 2 == 1 && width >= 3) {
            for (int x = 0; x < width;) {
                int count = std::min(width - x, 254);
                // After a zero byte the values 0, 1 and 2 mean end of row, end of picture and
                // jump, so a literal run needs at least 3 pixels. Of a 256-pixel row, 254 go out
                // as literals and the last 2 as runs of one.
                if (count < 3) count = 0;
                if (count == 0) {
                    data.push_back(char(1));
                    data.push_back(char(fourBits ? row[x] << 4 : row[x]));
                    ++x;
                    continue;
                }
                data.push_back(0);
                data.push_back(char(count));
                std::string literal;
                for (int i = 0; i < count; ++i) {
                    // In 4-bit data two literal pixels share a byte, the first in the high half: 5
                    // pixels take 3 bytes.
                    if (!fourBits)
                        literal.push_back(char(row[x + i]));
                    else if (i % 2 == 0)
                        literal.push_back(char(row[x + i] << 4));
                    else
                        literal.back() = char(literal.back() | row[x + i]);
                }
                // Literal data must fill an even number of bytes, or the reader would take the
                // next command from the wrong place. The count still gives the real number of
                // pixels.
                if (literal.size() % 2) literal.push_back(0);
                data += literal;
                x += count;
            }
        } else {
            for (int x = 0; x < width;) {
                int count = 1;
                while (x + count < width && count < 255 && row[x + count] == row[x]) ++count;
                data.push_back(char(count));
                // A 4-bit run alternates between the two halves of its byte, so both hold the same
                // index.
                data.push_back(char(fourBits ? row[x] << 4 | row[x] : row[x]));
                x += count;
            }
        }
        data.push_back(0);
        data.push_back(0);
    }
    // The end-of-picture mark follows the last row's own end mark, so up to 4 bytes can be lost
    // without losing a pixel.
    data.push_back(0);
    data.push_back(1);
    return data;
}

}  // namespace

// Each of the lowest three bits switches one channel fully on: 1 is red, 2 green, 4 blue, so 3 is
// yellow and 7 white. Higher bits are ignored.
void bmpTestColour(int index, unsigned char rgb[3])
{
    rgb[0] = (index & 1) ? 255 : 0;
    rgb[1] = (index & 2) ? 255 : 0;
    rgb[2] = (index & 4) ? 255 : 0;
}

namespace {

// The red, green and blue masks the layout's pixels are stored with.
void masksOf(const BmpLayout& layout, uint32_t masks[3])
{
    // One mask that isn't zero makes all three count, so a layout can leave out a channel by
    // giving it a zero mask. Three zeros select the depth's defaults.
    if (layout.masks[0] || layout.masks[1] || layout.masks[2]) {
        for (int c = 0; c < 3; ++c) masks[c] = layout.masks[c];
    } else if (layout.compression == 3) {
        masks[0] = layout.depth == 16 ? 0xF800 : 0x000000FF;
        masks[1] = layout.depth == 16 ? 0x07E0 : 0x0000FF00;
        masks[2] = layout.depth == 16 ? 0x001F : 0x00FF0000;
    } else {
        masks[0] = layout.depth == 16 ? 0x7C00 : 0xFF0000;
        masks[1] = layout.depth == 16 ? 0x03E0 : 0x00FF00;
        masks[2] = layout.depth == 16 ? 0x001F : 0x0000FF;
    }
}

// The file around its pixel data: file header, info header (with the masks
// of bit fields) and palette.
std::string fileAround(int width, int height, const std::string& data, const BmpLayout& layout)
{
    std::string info;
    // A core header has 16-bit sides and no compression field, so top-down rows and bit fields
    // can't be expressed in it.
    if (layout.coreHeader) {
        append32(info, 12);
        append16(info, uint32_t(width));
        append16(info, uint32_t(height));
        append16(info, 1);
        append16(info, uint32_t(layout.depth));
    } else {
        append32(info, layout.infoBytes);
        append32(info, uint32_t(width));
        append32(info, uint32_t(layout.topDown ? -height : height));
        append16(info, 1);
        append16(info, uint32_t(layout.depth));
        append32(info, layout.compression);
        append32(info, uint32_t(data.size()));
        append32(info, 2835);
        append32(info, 2835);
        // Zero colours used means the full palette for the depth, which is what the loop below
        // writes.
        append32(info, 0);
        append32(info, 0);
        std::string masks;
        if (layout.compression == 3) {
            uint32_t channelMasks[3];
            masksOf(layout, channelMasks);
            for (uint32_t mask : channelMasks) append32(masks, mask);
        }
        // A 40-byte header is followed by the masks, while a longer one holds them in its own
        // bytes from 40 on, with zeros after them. At 56 bytes that is 12 bytes of masks and 4
        // zeros.
        if (layout.infoBytes > 40) {
            std::string extension = masks;
            extension.resize(layout.infoBytes - 40, '\0');
            info += extension;
        } else {
            info += masks;
        }
    }
    // Palette entries are stored blue, green, red, with a fourth zero byte except after a core
    // header. The eight test colours repeat through the table.
    if (layout.depth <= 8) {
        for (int i = 0; i < (1 << layout.depth); ++i) {
            unsigned char rgb[3];
            bmpTestColour(i & 7, rgb);
            info.push_back(char(rgb[2]));
            info.push_back(char(rgb[1]));
            info.push_back(char(rgb[0]));
            if (!layout.coreHeader) info.push_back(0);
        }
    }
    std::string file = "BM";
    append32(file, uint32_t(14 + info.size() + data.size()));
    append32(file, 0);
    // The pixels start after the 14-byte file header and all of `info`, masks and palette
    // included: byte 54 for plain 24 bits, 1078 for 8 bits with a 40-byte header.
    append32(file, uint32_t(14 + info.size()));
    return file + info + data;
}

}  // namespace

// The indices run from the top row and must fit the depth. The pixel data is made first because
// both headers record sizes that depend on it.
std::string encodeBmpLayout(int width, int height, const std::vector<int>& indices, const BmpLayout& layout)
{
    const bool runLength = layout.compression == 1 || layout.compression == 2;
    return fileAround(
        width, height,
        runLength ? runLengths(width, height, indices, layout) : plainRows(width, height, indices, layout), layout);
}

std::string encodeBmpPixels(int width, int height, const std::vector<unsigned char>& rgb, const BmpLayout& layout)
{
    uint32_t masks[3];
    masksOf(layout, masks);
    std::string data;
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        const int row = layout.topDown ? fileRow : height - 1 - fileRow;
        std::string bytes;
        for (int x = 0; x < width; ++x) {
            const unsigned char* pixel = &rgb[(size_t(row) * width + x) * 3];
            // 24-bit pixels have a fixed byte order of blue, green, red, so masks play no part in
            // them.
            if (layout.depth == 24) {
                bytes.push_back(char(pixel[2]));
                bytes.push_back(char(pixel[1]));
                bytes.push_back(char(pixel[0]));
                continue;
            }
            uint32_t value = 0;
            for (int c = 0; c < 3; ++c) {
                // A channel without a mask is skipped, since the search for its lowest set bit
                // would never end.
                if (!masks[c]) continue;
                int shift = 0;
                while (!((masks[c] >> shift) & 1u)) ++shift;
                uint64_t largest = 1;
                while (largest < (masks[c] >> shift)) largest = largest << 1 | 1;
                // Scales 0..255 to the mask's range with rounding. For 0x07E0 the shift is 5 and
                // the largest value 63, so 200 becomes (200 * 63 + 127) / 255 = 49, stored as
                // 0x0620. The product is 64 bits wide so that wide masks don't overflow, and the
                // mask must be one unbroken group of bits.
                value |= uint32_t((uint64_t(pixel[c]) * largest + 127) / 255 << shift) & masks[c];
            }
            for (int k = 0; k < layout.depth / 8; ++k) bytes.push_back(char(value >> (8 * k) & 0xFF));
        }
        while (bytes.size() % 4) bytes.push_back(0);
        data += bytes;
    }
    return fileAround(width, height, data, layout);
}

// Overwrites bytes in place and never lengthens the string, so `at` + 2 must not exceed its size.
void putLittle16(std::string& bytes, size_t at, uint32_t value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8 & 0xFF);
}

void putLittle32(std::string& bytes, size_t at, uint32_t value)
{
    // Two 16-bit writes, low half first. The position needs no alignment, which matters for header
    // fields such as the width at byte 18.
    putLittle16(bytes, at, value & 0xFFFF);
    putLittle16(bytes, at + 2, value >> 16);
}
