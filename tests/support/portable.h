// The few things tests need from the operating system that POSIX and Windows
// spell differently: a FILE over bytes in memory, environment variables,
// running a command line and reading its exit status, a data folder that is a
// link where links are cheap and a copy elsewhere.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// A FILE* reading exactly these bytes (close it with fclose); null on failure.
std::FILE* memoryFile(const std::string& bytes);

// Sets an environment variable of this process, replacing any value.
void setEnvironment(const char* name, const char* value);

// Runs a command line through the system's shell and returns the program's
// exit status, or -1 when it did not exit normally. program is a path, quoted
// here; arguments use single quotes for words with spaces, as a POSIX shell
// does (turned into the Windows shell's double quotes there). Standard output
// and error go to the named files, or are dropped when a name is empty;
// standard input is empty.
int runCommand(const std::string& program, const std::string& arguments, const std::string& outputFile = "",
               const std::string& errorFile = "");

// Makes a new empty directory under the system's temporary folder, its name
// starting with prefix; an empty path when it can't.
std::filesystem::path makeTemporaryDirectory(const std::string& prefix);

// Makes `link` a symbolic link to `target` where the system allows it cheaply,
// else a (recursive) copy.
void linkOrCopy(const std::filesystem::path& target, const std::filesystem::path& link);
