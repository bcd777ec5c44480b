// The frame's files: the raw file, its PNG copy, and what went wrong with them.
#include "envmap/frame_files.h"

#include "core/settings.h"
#include "images/png_encoder.h"
#include "platform/failure_cause.h"
#include "platform/file_access.h"

#include <GL/gl.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

// Turns a save's outcome into the line for the user, empty on success. Failures of the file itself
// go through writeFailureText, so raw and PNG messages read alike; running out of memory needs no
// errno.
std::string rawProblem(FrameSaveResult result, const std::string& name, int error)
{
    switch (result) {
    case FrameSaveResult::saved:
        return {};
    case FrameSaveResult::noMemory:
        return "out of memory for the pixels of " + name;
    case FrameSaveResult::notCreated:
        return writeFailureText(name, RawWriteResult::notCreated, error);
    case FrameSaveResult::notWritten:
        return writeFailureText(name, RawWriteResult::notWritten, error);
    }
    return {};
}

// The lower-left width x height pixels, top row first, as the files hold them.
bool readTopRowFirst(int width, int height, std::vector<unsigned char>& pixels)
{
    const size_t bytes = size_t(width) * size_t(height) * 3;
    std::vector<unsigned char> asRead;
    // Either resize can throw; catching it here lets saveFrameFiles report the shortage as a
    // problem of the PNG copy.
    try {
        asRead.resize(bytes);
        pixels.resize(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // With GL's initial alignment of 4, a row of 1366 pixels, 4098 bytes, would be padded to 4100,
    // and the read would run past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, asRead.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    // glReadPixels delivers the bottom row first.
    flipRows(asRead.data(), pixels.data(), width, height);
    return true;
}

}  // namespace

std::string writeFailureText(const std::string& name, RawWriteResult result, int error)
{
    // The error arrives as a parameter, so opening the earlier file below can't change the reason
    // reported.
    std::string text = describeErrno(
        result == RawWriteResult::notCreated ? "can't create " + name + ".part for " + name : "can't write " + name,
        error);
    // A failed write never touches the file it would have replaced.
    std::FILE* earlier = openRegularFile(name.c_str(), "rb");
    // The file is opened only to learn whether it exists; nothing is read from it.
    if (earlier) {
        std::fclose(earlier);
        text += "; the earlier " + name + " is kept";
    }
    return text;
}

std::string pngFileName(const std::string& rawName)
{
    const std::string raw = ".raw";
    // The strict comparison leaves a file named just ".raw" its name: it becomes ".raw.png", not
    // ".png".
    if (rawName.size() > raw.size() && rawName.compare(rawName.size() - raw.size(), raw.size(), raw) == 0)
        return rawName.substr(0, rawName.size() - raw.size()) + ".png";
    return rawName + ".png";
}

FrameFilesSaved saveFrameFiles(const std::string& rawName, int width, int height)
{
    FrameFilesSaved saved;
    // Cleared so that a value left by some earlier call isn't reported as this save's reason.
    errno = 0;
    saved.raw = saveFramebufferRegion(rawName, width, height);
    saved.problem = rawProblem(saved.raw, rawName, errno);
    // Tested without regard to saved.raw, so a failed raw file doesn't prevent the PNG copy.
    if (!pngCopies) return saved;

    const std::string pngName = pngFileName(rawName);
    std::vector<unsigned char> pixels;
    // The pixels are read from the frame buffer a second time, so nothing may be drawn between the
    // two saves.
    if (!readTopRowFirst(width, height, pixels)) {
        saved.pngProblem = "out of memory for the pixels of " + pngName;
        return saved;
    }
    errno = 0;
    RawWriteResult written = writePngImageFile(pngName, pixels.data(), width, height);
    if (written != RawWriteResult::written) saved.pngProblem = writeFailureText(pngName, written, errno);
    return saved;
}
