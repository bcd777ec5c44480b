// PNG pictures decoded by libpng into 8-bit RGB rows, bottom row first.
// Damaged or oversized files are refused; they never end the program.
#pragma once

#include "textures/jpeg_image.h"

#include <cstdio>
#include <memory>

// A decoded PNG picture, owned by whoever receives it.
struct PngImage {
    int rowBytes = 0;  // width x 3: every colour type arrives as 8-bit RGB
    int width = 0;
    int height = 0;
    PixelBuffer pixels;  // height x rowBytes bytes, the picture's bottom row first
};

// The same side limit as JPEG and BMP pictures: larger ones are refused
// before pixel memory is reserved.
constexpr int maxPngSide = maxJpegSide;

// Decodes the file at path. Returns null when it can't be opened (after the
// box "Unable to load PNG File!", caption "Error", owned by hWnd), when the
// picture is too large (after a box saying so), or when its data is damaged
// or ends early (no box here; the caller reports the path). Palette, grey,
// 16-bit and interlaced pictures are converted; alpha is dropped.
std::unique_ptr<PngImage> loadPngImage(const char* path);
// The same on a file the caller opened (and closes), such as a memory buffer
// through fmemopen.
std::unique_ptr<PngImage> readPngImage(std::FILE* file);
