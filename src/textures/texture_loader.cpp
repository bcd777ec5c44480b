// Placeholder until the texture loaders exist: every load fails silently.
#include "textures/texture_loader.h"

int loadTexture(const char*, unsigned int*) { return 0; }
int loadJpegTexture(const char*, unsigned int*) { return 0; }
int loadBmpTexture(const char*, unsigned int*) { return 0; }
