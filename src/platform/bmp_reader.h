// The platform's Windows BMP reader: a file name in, tightly packed 24-bit RGB
// rows out (bottom row of the picture first), or nothing after telling the user.
#pragma once

#include <memory>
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

// Reads any BMP variant the window system's decoder understands (SDL's loader
// or Windows' GDI: 1 to 32 bits per pixel, palettes, bit fields, RLE, top-down
// files) and converts it. On failure shows
// a message box (caption "BMP", the path and the reason, error icon, no owner)
// and returns null.
std::unique_ptr<BmpImage> readBmpFile(const char* path);
