// Pictures of the program's frames: reading the frame back from GL, scaling it
// down, and PNG files (libpng) for screenshots and reference pictures.
#pragma once

#include <string>
#include <vector>

// RGB bytes, rows from the top of the picture down, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// The current read buffer's lower-left width x height pixels, top row first.
Picture readFramePicture(int width, int height);
// Each factor x factor block averaged into one pixel (sides divided, rounded down).
Picture shrinkPicture(const Picture& picture, int factor);
bool writePng(const std::string& path, const Picture& picture);
// False when the file can't be read as a PNG; any PNG becomes 8-bit RGB.
bool readPng(const std::string& path, Picture& picture);
