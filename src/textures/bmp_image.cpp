// BMP pictures through the platform's reader, after a check that the file is there.
#include "textures/bmp_image.h"

#include "platform/failure_cause.h"
#include "platform/file_access.h"

#include <cerrno>
#include <cstdio>

std::unique_ptr<BmpImage> loadBmpImage(const char* path)
{
    if (!path) return nullptr;
    FILE* file = openRegularFile(path, "rb");
    if (!file) {
        noteFailureCause(openFailureCause(path, errno));
        return nullptr;
    }
    std::fclose(file);
    return readBmpFile(path);
}
