// The texture loader's picture readers: a file read through the picture
// decoders within the texture limits, and every refusal told to the user as
// the texture loader tells it (boxes, and their causes on standard error).
#pragma once

#include "images/picture.h"
#include "platform/platform.h"

// Reads the JPEG file at path. A file that can't be opened gives the box
// "Unable to load JPG File!" (caption "Error", owned by `owner`); a CMYK
// picture, one above 4096 a side and one there is no memory for give a box
// saying so (same caption and owner); damaged data only notes its cause (the
// caller reports the path).
PictureResult loadJpegImage(const char* path, WindowHandle owner);
// The same for PNG files ("Unable to load PNG File!" when the file can't be
// opened; boxes for a picture too large or no memory; no box for a damaged one).
PictureResult loadPngImage(const char* path, WindowHandle owner);
// Reads the BMP file at path: refused without a box when path is null or the
// file can't be opened as a regular file; otherwise a refusal of the BMP
// decoder is told in a box "Unable to read the picture <path>: <reason>"
// (caption "BMP", error icon, no owner).
PictureResult loadBmpImage(const char* path);
