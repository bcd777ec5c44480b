// The GL error check run after the frame's steps: the first error of the run
// is reported once on standard error with the step it followed.
#include "scene/gl_check.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

bool checkGlErrors = false;

namespace {

bool errorSeen = false;
std::string errorStep;

// GL keeps one flag per kind of error; a handful of reads clears them all.
constexpr int maxPendingErrors = 8;

}  // namespace

bool checkGlError(const char* step)
{
    if (!checkGlErrors) return true;
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return true;
    if (!errorSeen) {
        errorSeen = true;
        errorStep = step ? step : "";
        std::fprintf(stderr, "lumivane: GL error 0x%04X after %s\n", unsigned(error), errorStep.c_str());
    }
    for (int i = 0; i < maxPendingErrors && glGetError() != GL_NO_ERROR; ++i) {}
    return false;
}

bool glErrorSeen() { return errorSeen; }

const char* firstGlErrorStep() { return errorStep.c_str(); }

void resetGlErrorCheck()
{
    errorSeen = false;
    errorStep.clear();
}
