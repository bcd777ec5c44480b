// PNG files written by libpng from 8-bit RGB rows, replaced whole or not at all.
#pragma once

#include "images/picture.h"
#include "images/raw_image_file.h"

#include <png.h>
#include <zlib.h>

#include <string>
#include <vector>

// How a PNG is encoded: the zlib level (0 to 9), the row filters libpng may
// choose from (PNG_FILTER_NONE ... PNG_ALL_FILTERS) and zlib's strategy. The
// defaults are what the program writes with, chosen by measuring 4096 maps
// (bench/images/png_bench): the Paeth filter with zlib's run-length strategy
// encodes 17 to 25 times as fast as libpng's default (level 6, every filter
// tried on every row, two passes in the simplified writer) for 4% more bytes.
// With that strategy zlib's level makes no difference above 0.
struct PngEncoding {
    int level = 6;
    int filters = PNG_FILTER_PAETH;
    int strategy = Z_RLE;  // Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY or Z_RLE
};

// Encodes width x height RGB pixels (top row first, packed) into `encoded`;
// false when libpng gives up or memory runs out.
bool encodePng(const unsigned char* topRowFirst, int width, int height, const PngEncoding& encoding,
               std::vector<unsigned char>& encoded);

// Writes width x height RGB pixels (top row first, packed) as an 8-bit RGB PNG
// file with the default encoding, encoded in memory first and then written as
// writeRawImageFile writes,
// so the same rule holds: a failure leaves any earlier file whole. A picture
// that can't be encoded counts as notWritten.
RawWriteResult writePngImageFile(const std::string& name, const unsigned char* topRowFirst, int width, int height);

// Writes an 8- or 16-bit picture (bottom row first, as every picture) as an
// RGB PNG file of the same depth, sRGB-encoded samples as they are, whole or
// not at all as writeRawImageFile writes. Float pictures count as notWritten.
RawWriteResult writePngFile(const std::string& name, const Picture& picture);
