// Radiance HDR files (RGBE, flat or run-length rows) as linear float RGB
// pictures, bottom row first: read by our own bounded reader, written through
// stb_image_write.
#pragma once

#include "images/picture.h"
#include "images/raw_image_file.h"

#include <cstdio>
#include <string>

// Decodes the file from its current position (the caller closes it) into a
// float32 picture. The header's sides are checked against the limits and
// against the bytes the file holds before pixel memory is reserved; a file
// that ends before its last row, or whose run-length data overflows a row, is
// refused as damaged.
PictureResult decodeHdr(std::FILE* file, PictureLimits limits);

// Writes a float32 picture as a run-length Radiance file, encoded in memory and
// then written as writeRawImageFile writes (whole or not at all). Other
// sample types count as notWritten.
RawWriteResult writeHdrFile(const std::string& name, const Picture& linear);
