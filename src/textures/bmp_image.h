// BMP pictures for textures and the font, read by the platform's BMP reader.
#pragma once

#include "platform/bmp_reader.h"

#include <memory>

// Returns the picture at path, or null when path is null, the file can't be
// opened as a regular file (no box here), or the BMP reader refuses it (the
// reader has shown its own box).
std::unique_ptr<BmpImage> loadBmpImage(const char* path);
