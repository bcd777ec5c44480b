// A part of the frame buffer saved as a raw image file, and the names of the
// screen grabs' files.
#pragma once

#include "images/raw_image_file.h"

#include <string>

enum class FrameSaveResult { saved, noMemory, notCreated, notWritten };

// Reads the lower-left width x height pixels of the current read buffer (rows
// packed tightly; the pack alignment is put back afterwards), turns them top
// row first and writes them to `name` with writeRawImageFile. The two buffers
// come from allocatePixelBuffer; when either can't be had, nothing is read or
// written.
FrameSaveResult saveFramebufferRegion(const std::string& name, int width, int height);

// Number of screen-grab files.
constexpr int screenFileCount = 99;
// "screen00.raw" .. "screen98.raw" for n in 0..98.
std::string screenFileName(int n);
// The name the next grab writes: the first of the 99 names that can't be
// opened for reading, or the last one when all of them can.
std::string nextScreenFileName();
