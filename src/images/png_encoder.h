// PNG files written by libpng from 8-bit RGB rows, replaced whole or not at all.
#pragma once

#include "images/picture.h"
#include "images/raw_image_file.h"

#include <string>

// Writes width x height RGB pixels (top row first, packed) as an 8-bit RGB PNG
// file, encoded in memory first and then written as writeRawImageFile writes,
// so the same rule holds: a failure leaves any earlier file whole. A picture
// that can't be encoded counts as notWritten.
RawWriteResult writePngImageFile(const std::string& name, const unsigned char* topRowFirst, int width, int height);

// Writes an 8- or 16-bit picture (bottom row first, as every picture) as an
// RGB PNG file of the same depth, sRGB-encoded samples as they are, whole or
// not at all as writeRawImageFile writes. Float pictures count as notWritten.
RawWriteResult writePngFile(const std::string& name, const Picture& picture);
