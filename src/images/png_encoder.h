// PNG files written by libpng from 8-bit RGB rows, replaced whole or not at all.
#pragma once

#include "images/raw_image_file.h"

#include <string>

// Writes width x height RGB pixels (top row first, packed) as an 8-bit RGB PNG
// file, encoded in memory first and then written as writeRawImageFile writes,
// so the same rule holds: a failure leaves any earlier file whole. A picture
// that can't be encoded counts as notWritten.
RawWriteResult writePngImageFile(const std::string& name, const unsigned char* topRowFirst, int width, int height);
