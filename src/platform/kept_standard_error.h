// Standard error where nobody would see it. A Windows program started from
// Explorer (or by dropping a file onto it) has no console: what it writes on
// standard error, the cause of every failure, is lost. There standard error is
// kept in a temporary file from the start, and a run that fails ends with one
// more box that shows what was written and what to do. With a console, a file
// or a pipe behind standard error (and on every other system) nothing changes.
#pragma once

#include <string>

// Starts keeping standard error when it leads nowhere (Windows only). Call
// first thing in main.
void keepUnseenStandardError();

// With status 1 or 2 and standard error kept: shows the box of
// failureBoxText through messageBox (starting the platform for it when it is
// not started). Call last before main returns.
void showKeptStandardError(int status);

// The text of that box: the status, the last of what was written (at most
// maxKeptLines lines and maxKeptCharacters characters, the latest kept) and
// what to do about it.
std::string failureBoxText(int status, const std::string& written);
constexpr int maxKeptLines = 16;
constexpr std::size_t maxKeptCharacters = 2000;
// The box's caption.
extern const char* const failureBoxCaption;
