// Opening input files, refusing directories and devices.
#include "platform/file_access.h"

#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#define fileno _fileno
#else
#include <unistd.h>
#endif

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

int redirectStandardError(std::FILE* to)
{
    std::fflush(stderr);
    int saved = dup(2);
    if (saved < 0) return -1;
    if (dup2(fileno(to), 2) < 0) {
        close(saved);
        return -1;
    }
    return saved;
}

void restoreStandardError(int saved)
{
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
}
