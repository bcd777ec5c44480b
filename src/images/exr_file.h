// OpenEXR files read and written through the OpenEXR library: half and float
// channels, scanline and tiled files, every compression the library knows,
// as linear float RGB pictures, bottom row first.
#pragma once

#include "images/picture.h"
#include "images/raw_image_file.h"

#include <cstdio>
#include <string>

// Decodes the file from its current position (the caller closes it) into a
// float32 picture: R, G and B channels, or Y (luminance) on all three. The
// library refuses a header whose data window exceeds the side limit before it
// reserves anything; more pixels than limits.maxPixels are refused after the
// header. A cut or damaged file is refused with the library's words.
PictureResult decodeExr(std::FILE* file, PictureLimits limits);

// Writes a float32 picture as a scanline OpenEXR file with float R, G, B
// channels and ZIP compression, encoded in memory and then written as
// writeRawImageFile writes (whole or not at all).
RawWriteResult writeExrFile(const std::string& name, const Picture& linear);
