// Checking GL errors after the steps of a frame, for tests and --check-gl.
#pragma once

extern bool checkGlErrors;  // check glGetError after each frame step; set by --check-gl and by tests

// When checkGlErrors is set: reads glGetError and reports the first error of
// the run on standard error ("lumivane: GL error 0x0502 after <step>"), naming
// the step it followed. Returns false when an error was found.
bool checkGlError(const char* step);
// Whether any error has been found since the program started (or the last reset).
bool glErrorSeen();
// The step after which the first error was found, or an empty string.
const char* firstGlErrorStep();
// Forgets errors found so far, so that the next one is reported again (tests).
void resetGlErrorCheck();
