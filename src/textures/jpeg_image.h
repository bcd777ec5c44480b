// JPEG pictures decoded by libjpeg into RGB rows, bottom row first. Damaged
// files are reported and refused; they never end the program.
#pragma once

#include <cstdlib>
#include <memory>

struct FreeDeleter {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using PixelBuffer = std::unique_ptr<unsigned char[], FreeDeleter>;

// A decoded JPEG picture, owned by whoever receives it.
struct JpegImage {
    int rowBytes = 0;  // width x 3: colour and greyscale files both arrive as RGB
    int width = 0;
    int height = 0;
    PixelBuffer pixels;  // height x rowBytes bytes, the picture's bottom row first
};

// Pictures with a side longer than this are refused before pixel memory is
// reserved (a few bytes of header could otherwise ask for gigabytes).
constexpr int maxJpegSide = 4096;

// Decodes the file at path. Returns null when it can't be opened (after the box
// "Unable to load JPG File!", caption "Error", owned by hWnd), when it is a
// CMYK picture or too large (after a box saying so), or when its data is
// damaged or ends early (no box here; the caller reports the path).
std::unique_ptr<JpegImage> loadJpegImage(const char* path);
