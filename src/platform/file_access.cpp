// Opening input files, refusing directories and devices.
#include "platform/file_access.h"

#include <sys/stat.h>

std::FILE* openRegularFile(const char* path, const char* mode)
{
    if (!path || !mode) return nullptr;
    std::FILE* file = std::fopen(path, mode);
    if (!file) return nullptr;
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}
