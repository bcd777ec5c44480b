// PNG pictures decoded by libpng into 8-bit RGB rows, bottom row first.
// Damaged or oversized files are refused; they never end the program.
#pragma once

#include "textures/jpeg_image.h"

#include <cstdio>
#include <memory>
#include <string>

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

// Why decodePngPicture gave no picture.
enum class PngRefusal {
    none,        // decoded
    notPng,      // not a PNG file, or its header is damaged
    tooLarge,    // a side above the limit, or more pixels than allowed
    claimsMore,  // the header claims more pixels than the file's bytes can hold
    damaged,     // the pixel data is damaged or ends early
    noMemory,
};

struct PngDecoding {
    std::unique_ptr<PngImage> image;  // null unless refusal is none
    PngRefusal refusal = PngRefusal::none;
    int width = 0, height = 0;  // as the header gave them, once it was read
    long fileBytes = -1;        // the file's length from where it was read; -1 when unknown
    std::string message;        // libpng's words for the damage, when it gave any
};

// Decodes the file (from its current position; the caller closes it) without
// any box: sides up to maxSide and at most maxPixels pixels. Every way of
// reading a PNG file goes through here, with the same bounds on what a file can
// make libpng reserve.
PngDecoding decodePngPicture(std::FILE* file, int maxSide, long long maxPixels);

// Decodes the file at path. Returns null when it can't be opened (after the
// box "Unable to load PNG File!", caption "Error", owned by hWnd), when the
// picture is too large (after a box saying so), or when its data is damaged
// or ends early (no box here; the caller reports the path). Palette, grey,
// 16-bit and interlaced pictures are converted; alpha is dropped.
std::unique_ptr<PngImage> loadPngImage(const char* path);
// The same on a file the caller opened (and closes), such as a memory buffer
// through fmemopen.
std::unique_ptr<PngImage> readPngImage(std::FILE* file);
