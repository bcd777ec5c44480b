// Opening input files, refusing directories and devices; the plain steps of
// writing output files.
#include "platform/file_access.h"

#include "platform/file_access_core.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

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

namespace core {

std::FILE* openOutputFile(const char* path) { return path ? std::fopen(path, "wb") : nullptr; }

bool writeOutputFile(std::FILE* file, const void* data, std::size_t bytes)
{
    return file && std::fwrite(data, 1, bytes, file) == bytes;
}

bool flushOutputFile(std::FILE* file) { return file && std::fflush(file) == 0; }

bool closeOutputFile(std::FILE* file) { return file && std::fclose(file) == 0; }

bool replaceFile(const char* from, const char* to)
{
    if (!from || !to) return false;
    struct stat status;
    if (stat(to, &status) == 0) {
        // rename needs only the directory's permission; a file that is
        // protected against writing is kept, also from root, who may write
        // anything: no write bit at all counts as protected.
        if (!S_ISREG(status.st_mode)) return false;
        if (access(to, W_OK) != 0 || (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    } else if (errno != ENOENT) {
        return false;
    }
    return std::rename(from, to) == 0;
}

bool removeFile(const char* path) { return path && std::remove(path) == 0; }

}  // namespace core
