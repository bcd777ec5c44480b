// The plain implementation of the output-file steps of file_access.h (in
// file_access.cpp), which both platforms pass them down to: the program's
// directly, the tests' after its injected failures. Not for use above
// src/platform.
#pragma once

#include <cstddef>
#include <cstdio>

namespace outputFileSteps {

std::FILE* openOutputFile(const char* path);
bool writeOutputFile(std::FILE* file, const void* data, std::size_t bytes);
bool flushOutputFile(std::FILE* file);
bool syncOutputFile(std::FILE* file);
bool closeOutputFile(std::FILE* file);
bool replaceFile(const char* from, const char* to);
bool removeFile(const char* path);

}  // namespace outputFileSteps
