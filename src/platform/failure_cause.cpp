// The pending cause of the next message box and its line on standard error.
#include "platform/failure_cause.h"

#include <cstdio>
#include <cstring>

namespace {

std::string pending;  // noted, not yet written
std::string last;     // written with the last box that had a cause

}  // namespace

void noteFailureCause(const std::string& cause) { pending = cause; }

void noteFailureCauseUnlessPending(const std::string& cause)
{
    if (pending.empty()) pending = cause;
}

const std::string& pendingFailureCause() { return pending; }

std::string takeFailureCause()
{
    std::string cause;
    cause.swap(pending);
    if (!cause.empty()) last = cause;
    return cause;
}

const std::string& lastFailureCause() { return last; }

void writeMessageBoxLines(const char* text, const char* caption)
{
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    // A failure told by two boxes (the reader's, then the scene's) gets its cause line once.
    const std::string previous = last;
    std::string cause = takeFailureCause();
    if (!cause.empty() && cause != previous) std::fprintf(stderr, "lumivane: %s\n", cause.c_str());
    std::fflush(stderr);
}

std::string describeErrno(const std::string& what, int error)
{
    return what + ": " + (error ? std::strerror(error) : "unknown error");
}
