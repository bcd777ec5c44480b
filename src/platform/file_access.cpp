// Opening input files, refusing directories and devices.
#include "platform/file_access.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

// Why the last openRegularFile failed, when errno alone can't say it.
std::string notRegular;

}  // namespace

std::FILE* openRegularFile(const char* path, const char* mode)
{
    notRegular.clear();
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    std::FILE* file = std::fopen(path, mode);
    if (!file) return nullptr;
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        bool directory = S_ISDIR(status.st_mode);
        std::fclose(file);
        notRegular = directory ? "it is a directory, not a file" : "it is not a regular file";
        errno = directory ? EISDIR : EINVAL;
        return nullptr;
    }
    return file;
}

std::string openFailureCause(const char* path, int error)
{
    std::string name = path ? path : "(no name)";
    if (!notRegular.empty()) return "can't read " + name + ": " + notRegular;
    return "can't open " + name + ": " + (error ? std::strerror(error) : "unknown error");
}
