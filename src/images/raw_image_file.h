// Raw image files: headerless RGB bytes, rows from the top of the picture
// down, no row padding. Writing replaces a file only once the new content is
// complete on disk; every encoder writes its file this way.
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
