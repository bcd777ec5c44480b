// The program's command-line arguments as UTF-8. On Windows the char argv
// main receives is in the ANSI code page, which loses every letter the code
// page lacks (a "č" under code page 1252); the arguments are read again from
// the UTF-16 command line instead.
#pragma once

#include <string>
#include <vector>

// argv[0] to argv[argc - 1] as UTF-8: on Windows from GetCommandLineW, split
// by CommandLineToArgvW (argv itself should that give another count);
// elsewhere argv itself.
std::vector<std::string> programArguments(int argc, char** argv);
