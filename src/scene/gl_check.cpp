// Placeholder until the GL error check exists.
#include "scene/gl_check.h"

bool checkGlErrors = false;

bool checkGlError(const char*) { return true; }
bool glErrorSeen() { return false; }
