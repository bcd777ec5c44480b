// Opening the program's input files: only regular files count. (The C library
// here opens a directory for reading as if it were a file; the program treats
// a directory where a file is expected as a file that can't be opened.)
// Every path the program handles is UTF-8; on Windows the files are opened,
// made, renamed and listed through the wide (UTF-16) calls, so names in any
// language work whatever the ANSI code page is.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

// Whether c separates folders in a path: "/" everywhere, and "\\" on Windows
// (where a drive letter such as "C:" may also lead a path).
bool isPathSeparator(char c);
// Position of the last folder separator in path, or std::string::npos.
std::size_t lastPathSeparator(const std::string& path);
// The path as the system's file calls take it, from UTF-8.
std::filesystem::path systemPath(const std::string& path);
// A path the system gave, as UTF-8 (with the system's own separators).
std::string utf8Path(const std::filesystem::path& path);
// fopen with a UTF-8 name.
std::FILE* openFile(const char* path, const char* mode);
// Whether the path names a folder (false also when it can't be looked at).
bool isFolder(const std::string& path);

// fopen for reading (mode "r" or "rb"); null when the path can't be opened or
// is not a regular file.
std::FILE* openRegularFile(const char* path, const char* mode);

// Output files, written step by step so that each step can fail on its own
// (a full disk, a file that vanished); the test platform fails any of them on
// request. The functions below are the platform's; output_file_steps.h
// has the plain implementation both platforms pass them down to.

// Opens path for writing from empty ("wb"); null when it can't be made.
std::FILE* openOutputFile(const char* path);
// Writes all `bytes` bytes; false when the file took fewer.
bool writeOutputFile(std::FILE* file, const void* data, std::size_t bytes);
// Hands the buffered bytes to the system; false when they can't be written.
bool flushOutputFile(std::FILE* file);
// Waits until the system has the file's bytes on the disk itself (fdatasync;
// FlushFileBuffers on Windows), so that a file renamed into place after it
// survives a power cut whole; false when they can't be written there.
bool syncOutputFile(std::FILE* file);
// Closes the file in every case; false when its last bytes were not written.
bool closeOutputFile(std::FILE* file);
// Renames `from` over `to`, replacing it. Refuses (false, nothing changed)
// when `to` exists and may not be written, or is not a regular file. The
// rename itself is made durable: on Windows it is written through
// (MoveFileEx with MOVEFILE_WRITE_THROUGH); elsewhere the folder is synced
// after it (where the file system can't sync a folder, that is let pass).
bool replaceFile(const char* from, const char* to);
// Removes a file; false when it can't be (or was not there).
bool removeFile(const char* path);
// Why the last openRegularFile failed, for a message: "can't open <path>:
// <the errno text>" (pass errno as it was right after the call), or that the
// path is a directory or not a regular file.
std::string openFailureCause(const char* path, int error);

// The full path of the running program's executable (UTF-8), or "" when the
// system can't say.
std::string executablePath();

// Sends standard error (descriptor 2) into `to` until restoreStandardError.
// Returns the descriptor that keeps the old standard error, or -1 (nothing
// changed) when it can't be redirected.
int redirectStandardError(std::FILE* to);
// Puts back the standard error that redirectStandardError kept.
void restoreStandardError(int saved);
