// POSIX and Windows versions of the tests' operating-system helpers.
#include "support/portable.h"

#include <cstdlib>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

// create_directory returns false without an error when the name is taken, so trying to create is
// itself the test for a free name and the next attempt draws another number. A base folder that
// can't be written to uses up all 100 attempts and ends in the empty path.
fs::path makeTemporaryDirectory(const std::string& prefix)
{
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) return {};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = base / (prefix + "-" + std::to_string(random()));
        if (fs::create_directory(candidate, error)) return candidate;
    }
    return {};
}

#ifdef _WIN32

std::FILE* memoryFile(const std::string& bytes)
{
    // A temporary file removed on close: the C library has no FILE over memory.
    wchar_t directory[MAX_PATH + 1], name[MAX_PATH + 1];
    // With 0 as its number argument GetTempFileNameW picks an unused name and creates the file,
    // which _wfopen then reopens.
    if (!GetTempPathW(MAX_PATH + 1, directory) || !GetTempFileNameW(directory, L"lvt", 0, name)) return nullptr;
    // "D" deletes the file on close, "b" keeps line ends as they are, and "+" allows reading after
    // the write.
    std::FILE* file = _wfopen(name, L"w+bD");
    if (!file) return nullptr;
    // The seek makes reading start at the first byte; C also requires one between writing and
    // reading.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

void setEnvironment(const char* name, const char* value) { _putenv_s(name, value); }

int runCommand(const std::string& program, const std::string& arguments, const std::string& outputFile,
               const std::string& errorFile)
{
    std::string windowsArguments = arguments;
    // Every single quote is turned, so an argument can't contain an apostrophe of its own.
    for (char& c : windowsArguments)
        if (c == '\'') c = '"';
    std::string command = "\"" + program + "\" " + windowsArguments;
    command += " >" + (outputFile.empty() ? std::string("NUL") : outputFile);
    command += " 2>" + (errorFile.empty() ? std::string("NUL") : errorFile);
    command += " <NUL";
    // cmd /c drops the outermost pair of quotes: give it one to drop.
    return std::system(("\"" + command + "\"").c_str());
}

void linkOrCopy(const fs::path& target, const fs::path& link) { fs::copy(target, link, fs::copy_options::recursive); }

#else

// The extra byte holds the null that fmemopen adds after the data, and keeps the size above 0 when
// bytes is empty. The end of the file follows what was written: 5 bytes in a buffer of 6 read back
// as 5.
std::FILE* memoryFile(const std::string& bytes)
{
    // A buffer of the file's own (freed by fclose), filled and rewound.
    std::FILE* file = fmemopen(nullptr, bytes.size() + 1, "w+");
    if (!file) return nullptr;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

void setEnvironment(const char* name, const char* value) { setenv(name, value, 1); }

int runCommand(const std::string& program, const std::string& arguments, const std::string& outputFile,
               const std::string& errorFile)
{
    std::string command = "'" + program + "' " + arguments;
    command += " >" + (outputFile.empty() ? std::string("/dev/null") : outputFile);
    command += " 2>" + (errorFile.empty() ? std::string("/dev/null") : errorFile);
    // A program that reads its input meets the end at once instead of waiting at a terminal.
    command += " </dev/null";
    int raw = std::system(command.c_str());
    // system returns a wait status, not the exit code: on Linux exit code 3 arrives as 768. A
    // program the shell can't find shows as 127.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The link stores target as given, so a relative one is resolved from the link's own folder.
// Writing through the link changes the original.
void linkOrCopy(const fs::path& target, const fs::path& link)
{
    if (fs::is_directory(target))
        fs::create_directory_symlink(target, link);
    else
        fs::create_symlink(target, link);
}

#endif
