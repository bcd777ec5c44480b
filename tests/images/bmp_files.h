// BMP files of every layout the reader takes, written in memory for the
// reader's tests, the hostile-input test and the fuzzers' seed corpus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BmpLayout {
    int depth = 24;            // 1, 4, 8, 16, 24 or 32 bits per pixel
    uint32_t compression = 0;  // 0 rows, 1 RLE8, 2 RLE4, 3 bit fields
    bool topDown = false;      // rows stored top first, negative height
    bool coreHeader = false;   // the 12-byte OS/2 1.x header (3-byte palette entries)
    uint32_t infoBytes = 40;   // header size when not the core header: 40, 56, 108, 124
    uint32_t masks[3] = {};    // bit fields: red, green, blue; all 0 for the defaults below
};

// The colour of palette index i (0 to 7): red, green and blue each full or off.
void bmpTestColour(int index, unsigned char rgb[3]);

// A picture of palette indices (0 to 7; 0 and 1 for 1 bit), top row first,
// written in the layout. Bit-field files use 5-6-5 masks at 16 bits and
// red-green-blue-unused byte order at 32 bits.
std::string encodeBmpLayout(int width, int height, const std::vector<int>& indices, const BmpLayout& layout);
// A direct-colour picture (16, 24 or 32 bits; rows or bit fields) from RGB
// pixels, top row first: each channel stored in its mask's bits, scaled from
// 8 bits with rounding. Without masks 16 bits are 5-5-5 and 32 bits
// 8-8-8 with blue lowest, as files without bit fields hold them.
std::string encodeBmpPixels(int width, int height, const std::vector<unsigned char>& rgb, const BmpLayout& layout);

// Fixed-size little-endian fields, for tests that patch headers.
void putLittle16(std::string& bytes, size_t at, uint32_t value);
void putLittle32(std::string& bytes, size_t at, uint32_t value);
