// The platform's Windows BMP reader: a file name in, tightly packed 24-bit RGB
// rows out (bottom row of the picture first), or nothing after telling the user.
// It reads the format itself, every read bounded by the file's own bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// A decoded BMP picture, owned by whoever receives it.
struct BmpImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // width x height x 3 bytes: red, green, blue; bottom row first
};

// Pictures with a side longer than this are refused before any pixel memory
// is reserved, so a damaged header can't ask for gigabytes.
constexpr int maxBmpSide = 4096;
// Files longer than this are refused unread: the largest picture the reader
// accepts (32 bits a pixel at maxBmpSide a side) with room for its headers.
constexpr long long maxBmpFileBytes = 4LL * maxBmpSide * maxBmpSide + (1 << 20);

// Decodes a whole BMP file held in memory: core (OS/2 1.x) and info headers
// of every later size, 1, 4 and 8 bits with a palette, 16 and 32 bits with or
// without bit fields, 24 bits, RLE8 and RLE4, bottom-up and top-down rows.
// Returns null with the reason in `reason` (English, for the message) when the
// header is short, foreign or claims more than the file holds or maxBmpSide a
// side; nothing is reserved for pixels before those checks pass.
std::unique_ptr<BmpImage> decodeBmp(const unsigned char* bytes, size_t size, std::string& reason);

// Reads and decodes the file. On failure shows a message box (caption "BMP",
// the path and the reason, error icon, no owner) and returns null.
std::unique_ptr<BmpImage> readBmpFile(const char* path);
