// The program's entry point: reads the command line, starts the platform and
// runs the program.
#include "app/file_info.h"
#include "app/gl_window.h"
#include "app/program_options.h"
#include "platform/kept_standard_error.h"
#include "platform/program_arguments.h"

#include <cstdio>
#include <vector>

namespace {

// Reads the command line and runs what it asks for; returns the exit status.
int runCommandLine(int argc, char** argv)
{
    // The arguments in UTF-8, whatever the system's code page.
    const std::vector<std::string> arguments = programArguments(argc, argv);
    std::vector<const char*> words;
    for (const std::string& argument : arguments) words.push_back(argument.c_str());
    ProgramOptions options;
    std::string error;
    if (!parseCommandLine(int(words.size()), words.data(), options, error)) {
        std::fprintf(stderr, "lumivane: %s\nTry 'lumivane --help' for the options.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(programUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("lumivane %s\n", LUMIVANE_VERSION);
        return 0;
    }
    // No window system is started: the readers' messages are caught and printed.
    if (options.info) return printFileInfo(options.infoFiles, stdout);
    return runProgram(platformInstance(), options);
}

}  // namespace

int main(int argc, char** argv)
{
    // Started without a console (from Explorer), a failure's causes are kept
    // and shown in a box at the end instead of being lost.
    keepUnseenStandardError();
    int status = runCommandLine(argc, argv);
    showKeptStandardError(status);
    platformStop();
    return status;
}
