// JPEG files decoded by libjpeg into 8-bit RGB pictures, bottom row first.
// Damaged files are refused with libjpeg's own words; they never end the
// program, and nothing here shows a box.
#pragma once

#include "images/picture.h"

#include <cstdio>

// The side limit of JPEG pictures shown as textures: larger ones are refused
// before pixel memory is reserved (a few bytes of header could otherwise ask
// for gigabytes).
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

// Decodes the file from its current position (the caller closes it).
// Colour and greyscale files arrive as RGB; CMYK pictures are refused as
// unsupported, pictures beyond the limits as tooLarge, and data that is
// damaged, ends early or holds more scans than jpegScanLimit allows as
// damaged with libjpeg's message as the cause.
PictureResult decodeJpeg(std::FILE* file, PictureLimits limits);
