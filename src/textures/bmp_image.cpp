// BMP pictures through the platform's reader, after a check that the file is there.
#include "textures/bmp_image.h"

#include <sys/stat.h>

#include <cstdio>

std::unique_ptr<BmpImage> loadBmpImage(const char* path)
{
    if (!path) return nullptr;
    FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    // A directory opens like a file here but holds no picture.
    struct stat status;
    bool regular = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    std::fclose(file);
    if (!regular) return nullptr;
    return readBmpFile(path);
}
