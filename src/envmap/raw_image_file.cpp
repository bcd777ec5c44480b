// Raw image files: row flipping, atomic replacement, saving a part of the
// frame buffer, screen-grab names.
#include "envmap/raw_image_file.h"

#include "platform/file_access.h"
#include "platform/platform.h"

#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// Carries pixels from the frame buffer or from memory to files that are replaced whole.
// saveFramebufferRegion reads the pixels, has flipRows turn them from GL's row order to the
// file's, and passes them to writeRawImageFile. writePngImageFile encodes in memory and ends in
// the same function, so the rule that an earlier file survives a failure is kept in one place. The
// screen-grab names are found by trying to open the files, with no counter kept between calls.
void flipRows(const unsigned char* bottomFirst, unsigned char* topFirst, int width, int height)
{
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // With a height of 3, row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
    for (int k = 0; k < height; ++k)
        std::memcpy(topFirst + static_cast<size_t>(height - 1 - k) * rowBytes,
                    bottomFirst + static_cast<size_t>(k) * rowBytes, rowBytes);
}

FrameSaveResult saveFramebufferRegion(const std::string& name, int width, int height)
{
    // Widened before multiplying, so the product isn't formed in int.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    unsigned char* asRead = allocatePixelBuffer(bytes);
    unsigned char* forFile = allocatePixelBuffer(bytes);
    // One of the two may have been allocated, so both are handed back; releasePixelBuffer has to
    // accept a null.
    if (!asRead || !forFile) {
        releasePixelBuffer(asRead);
        releasePixelBuffer(forFile);
        return FrameSaveResult::noMemory;
    }
    // Rows packed tightly: a width like 1366 gives rows of exactly width x 3 bytes.
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With an alignment of 4, a row of 1366 pixels would take 4100 bytes instead of 4098, and the
    // read would run past the end of the buffer.
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, asRead);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    flipRows(asRead, forFile, width, height);
    // Not needed after the flip; released now so that only one copy is held during the disk write.
    releasePixelBuffer(asRead);
    RawWriteResult written = writeRawImageFile(name, forFile, bytes);
    releasePixelBuffer(forFile);
    switch (written) {
    case RawWriteResult::written:
        return FrameSaveResult::saved;
    case RawWriteResult::notCreated:
        return FrameSaveResult::notCreated;
    default:
        return FrameSaveResult::notWritten;
    }
}

RawWriteResult writeRawImageFile(const std::string& name, const unsigned char* pixels, size_t bytes)
{
    // Written in pieces, so a disk that fills up is noticed at the piece that
    // didn't fit; every step's failure ends in the same place: the part file
    // goes, the earlier file stays.
    constexpr size_t pieceBytes = 64 * 1024;
    const std::string temporary = name + ".part";
    std::FILE* file = openOutputFile(temporary.c_str());
    if (!file) return RawWriteResult::notCreated;
    bool good = true;
    // 150000 bytes go out as 65536, 65536 and 18928. With no bytes the loop doesn't run and an
    // empty file takes the name.
    for (size_t at = 0; good && at < bytes; at += pieceBytes)
        good = writeOutputFile(file, pixels + at, std::min(pieceBytes, bytes - at));
    good = good && flushOutputFile(file);
    // The close stands first in the expression so that it happens after a failed write too; with
    // `good` first, the file would stay open.
    good = closeOutputFile(file) && good;
    // Reached with every step before it successful, and after the close, so the name never passes
    // to an incomplete file.
    good = good && replaceFile(temporary.c_str(), name.c_str());
    if (!good) {
        removeFile(temporary.c_str());
        return RawWriteResult::notWritten;
    }
    return RawWriteResult::written;
}

RawWriteResult writePngImageFile(const std::string& name, const unsigned char* topRowFirst, int width, int height)
{
    // Checked before the casts below, which would turn a negative size into a huge one.
    if (width < 1 || height < 1) return RawWriteResult::notWritten;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    // The first call measures, the second encodes.
    png_alloc_size_t size = 0;
    // With a null buffer libpng only stores the size needed. The row stride of 0 stands for packed
    // rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, topRowFirst, 0, nullptr) || size == 0) {
        png_image_free(&image);
        return RawWriteResult::notWritten;
    }
    std::vector<unsigned char> encoded(size);
    bool good = png_image_write_to_memory(&image, encoded.data(), &size, 0, topRowFirst, 0, nullptr) != 0;
    png_image_free(&image);
    if (!good) return RawWriteResult::notWritten;
    // The second call sets `size` to the bytes it produced, so that is the count written, not the
    // vector's length.
    return writeRawImageFile(name, encoded.data(), size);
}

std::string screenFileName(int n)
{
    // The names for 0..98 take 12 characters and the terminator.
    char name[16];
    std::snprintf(name, sizeof name, "screen%02d.raw", n);
    return name;
}

std::string nextScreenFileName()
{
    // Gaps are filled first: with 00 and 02 present, 01 is returned. The last name is returned
    // without a test, so once the others are taken each further grab replaces screen98.raw.
    for (int n = 0; n < screenFileCount - 1; ++n) {
        std::string name = screenFileName(n);
        std::FILE* file = std::fopen(name.c_str(), "rb");
        if (!file) return name;
        std::fclose(file);
    }
    return screenFileName(screenFileCount - 1);
}
