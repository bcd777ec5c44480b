// Windows BMP files read by the program itself: bytes or a file in, an 8-bit
// RGB picture out (bottom row first), or the refusal with its reason. Every
// read is bounded by the file's own bytes; nothing here shows a box.
#pragma once

#include "images/picture.h"

#include <cstddef>
#include <cstdio>

// Pictures with a side longer than this are refused before any pixel memory
// is reserved, so a damaged header can't ask for gigabytes.
constexpr int maxBmpSide = 4096;
// Files longer than this are refused unread: the largest picture the reader
// accepts (32 bits a pixel at maxBmpSide a side) with room for its headers.
constexpr long long maxBmpFileBytes = 4LL * maxBmpSide * maxBmpSide + (1 << 20);

// Decodes a whole BMP file held in memory: core (OS/2 1.x) and info headers
// of every later size, 1, 4 and 8 bits with a palette, 16 and 32 bits with or
// without bit fields, 24 bits, RLE8 and RLE4, bottom-up and top-down rows.
// Refuses, with the reason in English as the cause, a header that is short,
// foreign or claims more than the file holds or maxBmpSide a side; nothing is
// reserved for pixels before those checks pass.
PictureResult decodeBmp(const unsigned char* bytes, size_t size);

// Reads the rest of the open file (the caller closes it), at most
// maxBmpFileBytes, and decodes it.
PictureResult readBmp(std::FILE* file);
// Opens, reads and decodes the file at path; a file that can't be opened is
// refused as cantOpen with the cause "the file can't be opened".
PictureResult readBmpFile(const char* path);
