// The font picture uploaded as one texture level.
#include "textures/font_texture.h"

#include "platform/platform.h"
#include "textures/bmp_image.h"

#include <GL/gl.h>

int loadFontTexture(const char* path, unsigned int* texture)
{
    std::unique_ptr<BmpImage> image = loadBmpImage(path);
    if (!image) {
        messageBox(nullptr, "Chyba načítania obrázka.", path, boxOk | boxIconError);
        return 0;
    }
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Packed rows: byte alignment for the upload, the caller's alignment after.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image->width, image->height, 0, GL_RGB, GL_UNSIGNED_BYTE, image->pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return 1;
}
