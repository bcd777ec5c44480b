// PNG files decoded by libpng into 8-bit RGB pictures, bottom row first.
// Damaged or oversized files are refused with the reason; they never end the
// program, and nothing here shows a box.
#pragma once

#include "images/jpeg_decoder.h"
#include "images/picture.h"

#include <cstdio>

// The same side limit for textures as JPEG and BMP pictures: larger ones are
// refused before pixel memory is reserved.
constexpr int maxPngSide = maxJpegSide;

// Decodes the file from its current position (the caller closes it): sides up
// to limits.maxSide and at most limits.maxPixels pixels. Every way of reading
// a PNG file goes through here, with the same bounds on what a file can make
// libpng reserve. Palette, grey and interlaced pictures are converted to RGB,
// 16-bit ones to 8 bits unless limits.keepSixteenBits; alpha is dropped. Refusals: notPicture (no PNG signature or a
// damaged header), tooLarge, claimsMore (more pixels than the file's length
// can hold), damaged (libpng's words as the cause), noMemory.
PictureResult decodePng(std::FILE* file, PictureLimits limits);
