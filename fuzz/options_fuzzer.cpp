// The command line: the input is split at NUL bytes into arguments after the
// program's name; a line either parses or is refused with a one-line reason.
#include "fuzz_support.h"

#include "app/program_options.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments{"lumivane"};
    std::string current;
    for (size_t i = 0; i < size && arguments.size() < 64; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    if (!current.empty() && arguments.size() < 64) arguments.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    ProgramOptions options;
    std::string error;
    if (parseCommandLine(int(arguments.size()), argv.data(), options, error)) {
        FUZZ_CHECK(options.frameLimit >= 0);
        for (const KeyScriptItem& item : options.keyScript.items) FUZZ_CHECK(item.lastFrame >= item.firstFrame);
    } else {
        FUZZ_CHECK(!error.empty());
        // One line, unless it quotes an argument that holds a line feed itself.
        bool quotesLineFeed = false;
        for (const std::string& argument : arguments)
            quotesLineFeed = quotesLineFeed || argument.find('\n') != std::string::npos;
        FUZZ_CHECK(quotesLineFeed || error.find('\n') == std::string::npos);
    }
    return 0;
}
