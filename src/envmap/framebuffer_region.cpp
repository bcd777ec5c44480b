// A part of the frame buffer saved as a raw image file, and the screen grabs' names.
#include "envmap/framebuffer_region.h"

#include "platform/file_access.h"
#include "platform/platform.h"

#include <GL/gl.h>

#include <cstdio>

// Saves the frame buffer's lower-left corner as packed RGB and supplies the numbered names for
// screen grabs. The pixels are read into one buffer and turned top row first into a second, which
// goes to writeRawImageFile; each way out releases both. The pack alignment is put back right
// after the read, so later reads keep the caller's setting.
FrameSaveResult saveFramebufferRegion(const std::string& name, int width, int height)
{
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    unsigned char* asRead = allocatePixelBuffer(bytes);
    unsigned char* forFile = allocatePixelBuffer(bytes);
    if (!asRead || !forFile) {
        releasePixelBuffer(asRead);
        releasePixelBuffer(forFile);
        return FrameSaveResult::noMemory;
    }
    // Rows packed tightly: a width like 1366 gives rows of exactly width x 3 bytes.
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, asRead);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    flipRows(asRead, forFile, width, height);
    // Released before the write, so only one copy of the picture is held while the file is
    // written.
    releasePixelBuffer(asRead);
    RawWriteResult written = writeRawImageFile(name, forFile, bytes);
    releasePixelBuffer(forFile);
    switch (written) {
    case RawWriteResult::written:
        return FrameSaveResult::saved;
    case RawWriteResult::notCreated:
        return FrameSaveResult::notCreated;
    default:
        return FrameSaveResult::notWritten;
    }
}

std::string screenFileName(int n)
{
    char name[16];
    // At least two digits: 3 gives "screen03.raw".
    std::snprintf(name, sizeof name, "screen%02d.raw", n);
    return name;
}

std::string nextScreenFileName()
{
    // The loop leaves out the last number, whose name is returned below without a test: once the
    // others are taken, each further call gives that same name.
    for (int n = 0; n < screenFileCount - 1; ++n) {
        std::string name = screenFileName(n);
        std::FILE* file = openFile(name.c_str(), "rb");
        if (!file) return name;
        std::fclose(file);
    }
    return screenFileName(screenFileCount - 1);
}
