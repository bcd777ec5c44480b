// The screen grab: the frame just drawn, saved as the next numbered raw file.
#include "envmap/sphere_map_capture.h"

#include "app/settings.h"
#include "envmap/raw_image_file.h"
#include "platform/platform.h"

#include <GL/gl.h>

void grabScreen()
{
    // A configured size the window system could never give is not read at all.
    if (screenWidth < 1 || screenHeight < 1 || screenWidth > maxWindowSide ||
        screenHeight > maxWindowSide)
        return;
    const size_t bytes = static_cast<size_t>(screenWidth) * screenHeight * 3;
    unsigned char* asRead = allocatePixelBuffer(bytes);
    unsigned char* forFile = allocatePixelBuffer(bytes);
    if (!asRead || !forFile) {
        releasePixelBuffer(asRead);
        releasePixelBuffer(forFile);
        return;
    }
    // Rows packed tightly: a width like 1366 gives rows of exactly width x 3 bytes.
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screenWidth, screenHeight, GL_RGB, GL_UNSIGNED_BYTE, asRead);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    flipRows(asRead, forFile, screenWidth, screenHeight);
    releasePixelBuffer(asRead);
    writeRawImageFile(nextScreenFileName(), forFile, bytes);
    releasePixelBuffer(forFile);
}
