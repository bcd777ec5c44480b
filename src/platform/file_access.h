// Opening the program's input files: only regular files count. (The C library
// here opens a directory for reading as if it were a file; the program treats
// a directory where a file is expected as a file that can't be opened.)
#pragma once

#include <cstdio>

// fopen for reading (mode "r" or "rb"); null when the path can't be opened or
// is not a regular file.
std::FILE* openRegularFile(const char* path, const char* mode);
