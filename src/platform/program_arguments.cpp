// The command line as UTF-8.
#include "platform/program_arguments.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>
#endif

namespace {

#ifdef _WIN32
std::string utf8(const wchar_t* text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return std::string();
    std::string result(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], length, nullptr, nullptr);
    result.resize(size_t(length - 1));
    return result;
}
#endif

}  // namespace

std::vector<std::string> programArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // The wide command line is the one the char argv was made from; should
    // it ever not give as many words, the char argv is all there is.
    if (wide && count == argc) {
        for (int i = 0; i < count; ++i) arguments.push_back(utf8(wide[i]));
        LocalFree(wide);
        return arguments;
    }
    if (wide) LocalFree(wide);
#endif
    for (int i = 0; i < argc; ++i) arguments.push_back(argv[i] ? argv[i] : "");
    return arguments;
}
