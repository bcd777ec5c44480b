// Opening the program's input files: only regular files count. (The C library
// here opens a directory for reading as if it were a file; the program treats
// a directory where a file is expected as a file that can't be opened.)
#pragma once

#include <cstdio>
#include <string>

// fopen for reading (mode "r" or "rb"); null when the path can't be opened or
// is not a regular file.
std::FILE* openRegularFile(const char* path, const char* mode);
// Why the last openRegularFile failed, for a message: "can't open <path>:
// <the errno text>" (pass errno as it was right after the call), or that the
// path is a directory or not a regular file.
std::string openFailureCause(const char* path, int error);

// Sends standard error (descriptor 2) into `to` until restoreStandardError.
// Returns the descriptor that keeps the old standard error, or -1 (nothing
// changed) when it can't be redirected.
int redirectStandardError(std::FILE* to);
// Puts back the standard error that redirectStandardError kept.
void restoreStandardError(int saved);
