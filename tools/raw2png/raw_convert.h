// Conversion of raw images (headerless RGB, top row first) to PNG and JPEG,
// and the rule that picks a raw file's size when none is given.
#pragma once

#include <string>
#include <vector>

struct RawImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // width x height x 3, top row first
};

// Largest side accepted, the same bound the window system has.
constexpr int largestRawSide = 16384;

// Parses "WxH" (both 1..largestRawSide). False for anything else.
bool parseRawSize(const std::string& text, int& width, int& height);

// The size a raw file has when none is given: 256 x 256 for files whose name
// (without directory) begins with "spheremap", else the configured screen size.
void defaultRawSize(const std::string& path, int configuredWidth, int configuredHeight, int& width, int& height);

// Reads a raw file of exactly width x height x 3 bytes. On failure returns
// false with the reason in `problem`; nothing is read from a file of the
// wrong size.
bool readRawImage(const std::string& path, int width, int height, RawImage& image, std::string& problem);

// Write the picture, replacing `path`. On failure return false with the
// reason in `problem` and leave no partial file under `path`.
bool writePng(const std::string& path, const RawImage& image, std::string& problem);
bool writeJpeg(const std::string& path, const RawImage& image, int quality, std::string& problem);
