// Raw image files: headerless RGB bytes, rows from the top of the picture
// down, no row padding. Writing replaces a file only once the new content is
// complete on disk.
#pragma once

#include <cstddef>
#include <string>

enum class RawWriteResult {
    written,     // the file holds exactly the bytes given
    notCreated,  // the temporary file could not be opened; nothing changed on disk
    notWritten,  // writing, closing or renaming failed, or the earlier file is protected against
                 // writing; the earlier file, if any, is intact and no part file is left
};

// Copies `height` rows of `width` RGB pixels from GL order (bottom row first)
// to file order (top row first). The buffers must not overlap.
void flipRows(const unsigned char* bottomFirst, unsigned char* topFirst, int width, int height);

// Writes `bytes` bytes to `name`: first to `name` + ".part" in the same
// directory, then renames that over `name`, so a failure never leaves a
// half-written file under `name` nor destroys a file written before.
RawWriteResult writeRawImageFile(const std::string& name, const unsigned char* pixels, size_t bytes);

// Writes width x height RGB pixels (top row first, packed) as an 8-bit RGB PNG
// file, encoded in memory first and then written as writeRawImageFile writes,
// so the same rule holds: a failure leaves any earlier file whole. A picture
// that can't be encoded counts as notWritten.
RawWriteResult writePngImageFile(const std::string& name, const unsigned char* topRowFirst, int width, int height);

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
