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
};

// The colour of palette index i (0 to 7): red, green and blue each full or off.
void bmpTestColour(int index, unsigned char rgb[3]);

// A picture of palette indices (0 to 7; 0 and 1 for 1 bit), top row first,
// written in the layout. Bit-field files use 5-6-5 masks at 16 bits and
// red-green-blue-unused byte order at 32 bits.
std::string encodeBmpLayout(int width, int height, const std::vector<int>& indices, const BmpLayout& layout);

// Fixed-size little-endian fields, for tests that patch headers.
void putLittle16(std::string& bytes, size_t at, uint32_t value);
void putLittle32(std::string& bytes, size_t at, uint32_t value);
