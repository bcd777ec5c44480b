// The program's entry point: reads the command line, starts the platform and
// runs the program.
#include "app/file_info.h"
#include "app/gl_window.h"
#include "app/program_options.h"

#include <cstdio>

int main(int argc, char** argv)
{
    ProgramOptions options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, error)) {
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
    int status = runProgram(platformInstance(), options);
    platformStop();
    return status;
}
