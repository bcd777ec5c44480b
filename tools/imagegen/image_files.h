// Reading and writing the generator's JPEG and BMP files.
#pragma once

#include "picture.h"

#include <string>

// Each returns false after writing the reason to standard error.
bool writeJpeg(const std::string& path, const Picture& picture, int quality);
bool readJpeg(const std::string& path, Picture& picture);
// A 24-bit BMP, rows stored bottom row first as usual.
bool writeBmp(const std::string& path, const Picture& picture);
