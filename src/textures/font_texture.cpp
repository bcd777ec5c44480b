// The font picture uploaded as one texture level.
#include "textures/font_texture.h"

#include "core/texture_upload.h"
#include "platform/failure_cause.h"
#include "platform/platform.h"
#include "textures/texture_pictures.h"

#include <GL/gl.h>

#include <string>

int loadFontTexture(const char* path, unsigned int* texture)
{
    const PictureResult read = loadBmpImage(path);
    if (!read) {
        // After the reader's own box its cause holds for this box too.
        noteFailureCauseUnlessPending(lastFailureCause().empty()
                                          ? std::string("the font picture ") + path + " was not loaded"
                                          : lastFailureCause());
        messageBox(nullptr, "Chyba načítania obrázka.", path, boxOk | boxIconError);
        return 0;
    }
    makeBoundTexture(texture, GL_CLAMP, GL_LINEAR, GL_LINEAR);
    uploadPackedRows([&] {
        glTexImage2D(GL_TEXTURE_2D, 0, 3, read.picture.width, read.picture.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     read.picture.pixels.get());
    });
    return 1;
}
