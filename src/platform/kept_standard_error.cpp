// Keeping standard error when it leads nowhere, and the box that shows it.
#include "platform/kept_standard_error.h"

#include "platform/platform.h"

#include <cstdio>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

const char* const failureBoxCaption = "Lumivane stopped";

namespace {

std::FILE* kept = nullptr;  // standard error while it is kept in a file

#ifdef _WIN32
// True when standard error reaches neither a console nor a file or pipe.
bool standardErrorUnseen()
{
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return !handle || handle == INVALID_HANDLE_VALUE || GetFileType(handle) == FILE_TYPE_UNKNOWN;
}

// Standard error sent into a temporary file the system removes when it is
// closed (or the program ends); the file, or null when it can't be had.
std::FILE* keepInTemporaryFile()
{
    wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"lmv", 0, name)) return nullptr;
    std::FILE* file = _wfopen(name, L"w+bD");
    if (!file) return nullptr;
    if (_dup2(_fileno(file), 2) != 0) {
        std::fclose(file);
        return nullptr;
    }
    // Started without standard handles, the C library's stderr stream leads
    // to no descriptor at all (_fileno gives -2, freopen refuses it); it is
    // pointed at descriptor 2, which now is the file.
#ifdef _UCRT
    if (_fileno(stderr) != 2 && !_wfreopen(name, L"a+b", stderr)) {
        std::fclose(file);
        return nullptr;
    }
#else
    stderr->_file = 2;
#endif
    return file;
}
#endif

}  // namespace

void keepUnseenStandardError()
{
#ifdef _WIN32
    if (kept || !standardErrorUnseen()) return;
    kept = keepInTemporaryFile();
#endif
}

std::string failureBoxText(int status, const std::string& written)
{
    // The latest lines, within the limits.
    std::string shown = written;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
    size_t start = shown.size();
    int lines = 0;
    while (start > 0) {
        const size_t newline = shown.rfind('\n', start - 1);
        if (newline == std::string::npos) {
            start = 0;
            break;
        }
        if (++lines == maxKeptLines) {
            start = newline + 1;
            break;
        }
        start = newline;
    }
    shown = shown.substr(start);
    if (shown.size() > maxKeptCharacters) shown = "..." + shown.substr(shown.size() - maxKeptCharacters);
    std::string text = "Lumivane stopped with status " + std::to_string(status) + ".\n\n";
    text += shown.empty() ? std::string("It wrote nothing about the cause.") : "What it reported:\n" + shown;
    text += "\n\n";
    if (status == 2)
        text +=
            "The command line was not understood. From a command prompt, lumivane.exe --help > options.txt "
            "writes the options into options.txt; a single .3ds or .dxf model or .jpg or .png panorama may "
            "be dropped onto lumivane.exe.";
    else
        text +=
            "Keep lumivane.exe beside its data folder, as the zip unpacks them, or start it from the folder "
            "that holds data\\. A file named above must exist and be readable.";
    return text;
}

void showKeptStandardError(int status)
{
    if (!kept || (status != 1 && status != 2)) return;
    std::fflush(stderr);
    std::string written;
    if (std::fseek(kept, 0, SEEK_SET) == 0) {
        std::vector<char> buffer(4096);
        size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), kept)) > 0) written.append(buffer.data(), got);
    }
    // Written on from the end again (the box's own lines).
    std::fseek(kept, 0, SEEK_END);
    platformStart(false);
    // A quit request still queued would end the box's own message loop at
    // once: the program is ending, so what is queued goes.
    Message pending;
    while (peekMessage(pending)) {}
    messageBox(nullptr, failureBoxText(status, written).c_str(), failureBoxCaption, boxOk | boxIconError);
}
