// Opening input files, refusing directories and devices; the plain steps of
// writing output files.
#include "platform/file_access.h"

#include "platform/output_file_steps.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#define fileno _fileno
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Why the last openRegularFile on this thread failed, when errno alone can't
// say it (like errno, one per thread: pictures are opened on several at once);
// null when errno says it. A plain pointer to a fixed text: a thread-local
// object with a destructor is destroyed at thread exit, which with MinGW's
// emulated thread-locals can run after the storage itself is freed (the
// row pool's helpers crashed that way as the program ended).
thread_local const char* notRegular = nullptr;

#ifdef _WIN32
using FileStatus = struct _stat64;
int statFile(const char* path, FileStatus& status) { return _wstat64(systemPath(path).c_str(), &status); }
bool mayWrite(const char* path, const FileStatus&) { return _waccess(systemPath(path).c_str(), 2) == 0; }
#else
using FileStatus = struct stat;
int statFile(const char* path, FileStatus& status) { return stat(path, &status); }
// Root may write anything: no write bit at all counts as protected.
bool mayWrite(const char* path, const FileStatus& status)
{
    return access(path, W_OK) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}
#endif

#ifndef _WIN32
// Syncs the folder that holds path, so that a name just given in it survives
// a power cut; false where the folder can't be opened or synced.
bool syncFolderOf(const char* path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return false;
    const bool synced = fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}
#endif

}  // namespace

bool isPathSeparator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

std::size_t lastPathSeparator(const std::string& path)
{
#ifdef _WIN32
    return path.find_last_of("/\\");
#else
    return path.find_last_of('/');
#endif
}

#ifdef _WIN32
// UTF-8 to and from the system's UTF-16 names, by the system's own
// conversions, as all other text that crosses to Windows.
std::filesystem::path systemPath(const std::string& path)
{
    if (path.empty()) return std::filesystem::path();
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), &wide[0], length);
    return std::filesystem::path(wide);
}

std::string utf8Path(const std::filesystem::path& path)
{
    const std::wstring& wide = path.native();
    if (wide.empty()) return std::string();
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), &text[0], length, nullptr, nullptr);
    return text;
}
#else
std::filesystem::path systemPath(const std::string& path) { return std::filesystem::path(path); }

std::string utf8Path(const std::filesystem::path& path) { return path.string(); }
#endif

std::FILE* openFile(const char* path, const char* mode)
{
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(systemPath(path).c_str(), wideMode.c_str());
#else
    return std::fopen(path, mode);
#endif
}

bool isFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(systemPath(path), error);
}

std::string executablePath()
{
#ifdef _WIN32
    // Long paths may need more than MAX_PATH: grow until the name fits.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (length == 0) return "";
        if (length < name.size()) {
            name.resize(length);
            return utf8Path(std::filesystem::path(name));
        }
        if (name.size() >= 32768) return "";
        name.resize(name.size() * 2);
    }
#else
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
#endif
}

std::FILE* openRegularFile(const char* path, const char* mode)
{
    notRegular = nullptr;
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    std::FILE* file = openFile(path, mode);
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
    if (notRegular) return "can't read " + name + ": " + notRegular;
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
namespace outputFileSteps {

std::FILE* openOutputFile(const char* path) { return path ? openFile(path, "wb") : nullptr; }

bool writeOutputFile(std::FILE* file, const void* data, std::size_t bytes)
{
    return file && std::fwrite(data, 1, bytes, file) == bytes;
}

bool flushOutputFile(std::FILE* file) { return file && std::fflush(file) == 0; }

bool syncOutputFile(std::FILE* file)
{
    if (!file) return false;
#ifdef _WIN32
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fileno(file)));
    if (handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle)) return true;
    errno = EIO;
    return false;
#elif defined(__APPLE__)
    return fsync(fileno(file)) == 0;
#else
    return fdatasync(fileno(file)) == 0;
#endif
}

bool closeOutputFile(std::FILE* file) { return file && std::fclose(file) == 0; }

bool replaceFile(const char* from, const char* to)
{
    if (!from || !to) return false;
    FileStatus status;
    if (statFile(to, status) == 0) {
        // rename needs only the directory's permission; a file that is
        // protected against writing (on Windows: read-only) is kept, also
        // from root. errno says why, for the message.
        if (!S_ISREG(status.st_mode)) {
            errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        if (!mayWrite(to, status)) {
            errno = EACCES;
            return false;
        }
    } else if (errno != ENOENT) {
        return false;
    }
#ifdef _WIN32
    // Replaces an existing file (C's rename does not on Windows), and returns
    // only once the new name is on the disk.
    if (!MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        errno = EACCES;
        return false;
    }
    return true;
#else
    std::error_code error;
    std::filesystem::rename(systemPath(from), systemPath(to), error);
    if (error) return false;
    // The new name is durable once the folder holding it is synced. Some file
    // systems can't sync a folder; the file itself is on the disk already.
    syncFolderOf(to);
    return true;
#endif
}

bool removeFile(const char* path)
{
    if (!path) return false;
#ifdef _WIN32
    return _wremove(systemPath(path).c_str()) == 0;
#else
    return std::remove(path) == 0;
#endif
}

}  // namespace outputFileSteps
