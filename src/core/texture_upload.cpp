// Texture names, parameters and unpack alignment for every upload.
#include "core/texture_upload.h"

#include "core/gl_extensions.h"

#include <GL/gl.h>

#ifndef GL_CLAMP_TO_EDGE
// Headers that stop at GL 1.1 don't define this name.
#define GL_CLAMP_TO_EDGE 0x812F
#endif

// The choice follows the running context, not the headers: until detectEdgeClamp has run, this
// gives GL_CLAMP.
int mapWrapMode() { return edgeClampAvailable ? GL_CLAMP_TO_EDGE : GL_CLAMP; }

void makeBoundTexture(unsigned int* texture, int wrap, int minFilter, int magFilter)
{
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    // GL's initial minifying filter expects mipmaps, and a texture with one level would be
    // incomplete under it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

int currentUnpackAlignment()
{
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    return alignment;
}

void setUnpackAlignment(int alignment) { glPixelStorei(GL_UNPACK_ALIGNMENT, alignment); }
