// The font picture as a single-level texture (no mipmaps, plain clamping).
#pragma once

// Makes a texture from the BMP at path: linear filters, GL_CLAMP in s and t,
// level 0 only, left bound to GL_TEXTURE_2D. The picture's sides must suit a
// single-level texture (powers of two, such as 256 x 256). Returns 1 and writes
// the name to *texture, or returns 0 after telling the user.
int loadFontTexture(const char* path, unsigned int* texture);
