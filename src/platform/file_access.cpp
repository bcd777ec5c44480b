// Opening input files, refusing directories and devices.
#include "platform/file_access.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#define fileno _fileno
#else
#include <unistd.h>
#endif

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
