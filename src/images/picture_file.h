// One way to read a picture file of any format the program knows: the format
// is recognised by the file's first bytes, or by its extension when they are
// of no known format.
#pragma once

#include "images/picture.h"

#include <cstddef>
#include <cstdio>
#include <string>

enum class PictureFormat { unknown, bmp, jpeg, png, hdr, exr };

// The limits of pictures shown as textures: 4096 a side.
constexpr PictureLimits texturePictureLimits{4096, 4096LL * 4096};

// The format whose signature the bytes start with; unknown when none.
PictureFormat pictureFormatOfBytes(const unsigned char* bytes, size_t size);
// The format the file name's last extension names, in any letter case
// (.bmp, .jpg, .jpeg, .png, .hdr, .exr); unknown when none.
PictureFormat pictureFormatOfName(const std::string& path);

// Decodes the open file (from its current position; the caller closes it) as
// the given format within the limits (BMP pictures within their own side
// limit as well).
PictureResult readPicture(std::FILE* file, PictureFormat format, PictureLimits limits);

// Opens the file at path and reads it as the format its first bytes show,
// else as the one its extension names. Refused as cantOpen (with the file
// name and the system's reason) when it can't be opened as a regular file,
// as notPicture when neither tells a known format.
PictureResult loadPicture(const std::string& path, PictureLimits limits);
