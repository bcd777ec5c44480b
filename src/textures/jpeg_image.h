// JPEG pictures decoded by libjpeg into RGB rows, bottom row first. Damaged
// files are reported and refused; they never end the program.
#pragma once

#include <cstdio>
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

// Every scan of a progressive file is a pass over the whole picture, so the
// scans a file may hold are bounded twice: never more than maxJpegScans, and
// never more than make maxJpegScanPixels pixels in all (64 scans of a
// picture of maxJpegSide a side, about a second of decoding). A file with
// more is damaged. Real files have 10 to 20 scans.
constexpr int maxJpegScans = 1000;
constexpr long long maxJpegScanPixels = 64LL * maxJpegSide * maxJpegSide;
// The scans allowed for a picture of width x height pixels (at least 1).
int jpegScanLimit(long long width, long long height);

// Decodes the file at path. Returns null when it can't be opened (after the box
// "Unable to load JPG File!", caption "Error", owned by hWnd), when it is a
// CMYK picture or too large (after a box saying so), or when its data is
// damaged, ends early or holds more than maxJpegScans scans (no box here; the
// caller reports the path).
std::unique_ptr<JpegImage> loadJpegImage(const char* path);
// The same for a file opened already (read from its current position; the
// caller closes it), with the same boxes except the one for opening; `name`
// stands for the file in the causes written on standard error.
std::unique_ptr<JpegImage> readJpegImage(std::FILE* file, const char* name = "the JPEG picture");
