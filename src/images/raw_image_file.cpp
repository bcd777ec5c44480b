// Raw image files: row flipping and replacement once the new file is whole.
#include "images/raw_image_file.h"

#include "platform/file_access.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void flipRows(const unsigned char* bottomFirst, unsigned char* topFirst, int width, int height)
{
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int k = 0; k < height; ++k)
        std::memcpy(topFirst + static_cast<size_t>(height - 1 - k) * rowBytes,
                    bottomFirst + static_cast<size_t>(k) * rowBytes, rowBytes);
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
    for (size_t at = 0; good && at < bytes; at += pieceBytes)
        good = writeOutputFile(file, pixels + at, std::min(pieceBytes, bytes - at));
    good = good && flushOutputFile(file);
    // On the disk before the rename: a power cut after it must not leave an
    // empty or partial file under the name.
    good = good && syncOutputFile(file);
    good = closeOutputFile(file) && good;
    good = good && replaceFile(temporary.c_str(), name.c_str());
    if (!good) {
        removeFile(temporary.c_str());
        return RawWriteResult::notWritten;
    }
    return RawWriteResult::written;
}
