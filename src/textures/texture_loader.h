// Image files under "data/" to mipmapped RGB textures: the extension picks
// the reader (JPEG through libjpeg, PNG through libpng, BMP through the
// platform's reader).
#pragma once

// Makes a mipmapped texture from data/<fileName>. Returns 1 and writes the new
// texture name (left bound to GL_TEXTURE_2D) to *texture, or returns 0 after
// telling the user, leaving *texture unwritten and no texture name allocated.
int loadTexture(const char* fileName, unsigned int* texture);
// The same for a path that already includes its directory.
int loadJpegTexture(const char* path, unsigned int* texture);
int loadBmpTexture(const char* path, unsigned int* texture);
int loadPngTexture(const char* path, unsigned int* texture);
