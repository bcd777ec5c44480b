// Why a message box is shown, in English, for standard error. The code that
// finds a fault notes its cause (a file name with the errno text, a decoder's
// message, a setting and its value) just before the box that reports it;
// messageBox writes the box and the cause on standard error and forgets it.
#pragma once

#include <string>

// Makes `cause` the cause of the next message box, replacing one not yet
// written. An empty cause forgets the pending one.
void noteFailureCause(const std::string& cause);
// As noteFailureCause, but keeps a cause that is pending already (the deeper,
// more precise one).
void noteFailureCauseUnlessPending(const std::string& cause);
// The pending cause (empty when none).
const std::string& pendingFailureCause();
// For messageBox: returns the pending cause and forgets it; the last cause
// taken is kept for lastFailureCause.
std::string takeFailureCause();
// The cause written with the last box that had one; empty before any.
const std::string& lastFailureCause();

// Writes a box on standard error as "caption: text", followed, when a cause is
// pending, by a line "lumivane: cause" (unless the last box with a cause
// gave the same one); takes the cause. Used by every front
// end's messageBox, so a box is written once, headless or not.
void writeMessageBoxLines(const char* text, const char* caption);

// "<what>: <strerror(error)>", the usual way a failed file operation is told.
std::string describeErrno(const std::string& what, int error);
