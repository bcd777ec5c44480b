// Small picture files for the texture and font tests, encoded in memory.
#pragma once

#include "images/picture.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <memory>
#include <string>
#include <vector>

// Pixels are given top row first, components per pixel as the colour space
// asks (3 for JCS_RGB, 1 for JCS_GRAYSCALE, 4 for JCS_CMYK).
std::string encodeJpeg(int width, int height, const std::vector<unsigned char>& pixels, J_COLOR_SPACE space = JCS_RGB,
                       int quality = 95);
// A 24-bit BMP from RGB pixels given top row first; topDown stores the rows
// top first with a negative height, as some writers do.
std::string encodeBmp(int width, int height, const std::vector<unsigned char>& pixels, bool topDown = false);
// How encodePng stores an RGB picture: 8-bit RGB, 16-bit RGBA (alpha opaque),
// grey from the red channel (8-bit, or with alpha), a palette of its colours
// (at most 256), each optionally interlaced.
enum class PngLayout { rgb8, rgba16, grey8, greyAlpha8, palette8 };
std::string encodePng(int width, int height, const std::vector<unsigned char>& pixels,
                      PngLayout layout = PngLayout::rgb8, bool interlaced = false);
// An RGB picture of one colour per row band: rows [0, splitRow) get top, the
// rest bottom (top row first).
std::vector<unsigned char> twoBandPicture(int width, int height, int splitRow, const unsigned char top[3],
                                          const unsigned char bottom[3]);

// The picture a reader returned, or null when it refused.
std::unique_ptr<Picture> pictureOf(PictureResult read);
