// Image files to mipmapped RGB textures: the extension picks the JPEG or BMP
// reader, the picture is uploaded with all mipmap levels.
#include "textures/texture_loader.h"

#include "core/texture_upload.h"
#include "platform/platform.h"
#include "textures/bmp_image.h"
#include "textures/jpeg_image.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr size_t maxFileNameLength = 256;
constexpr size_t maxExtensionLength = 5;
const char* const dataFolder = "data/";
const char* const unreadablePicture = "Chyba načítania obrázka.";

void reportUnreadable(const char* path) { messageBox(nullptr, unreadablePicture, path, boxOk | boxIconError); }

// Makes a texture from packed RGB rows (bottom row first) with all mipmap
// levels. Leaves it bound to GL_TEXTURE_2D; the unpack alignment is restored.
void uploadMipmapped(int width, int height, const unsigned char* pixels, unsigned int* texture)
{
    makeBoundTexture(texture, mapWrapMode(), GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    uploadPackedRows(
        [&] { gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels); });
}

}  // namespace

int loadTexture(const char* fileName, unsigned int* texture)
{
    if (!fileName) return 0;
    if (std::strlen(fileName) > maxFileNameLength) {
        std::string text = "The file name is longer than " + std::to_string(maxFileNameLength) +
                           " characters: " + std::string(fileName, 40) + "...";
        messageBox(nullptr, text.c_str(), "Error", boxOk | boxIconError);
        return 0;
    }
    // The extension is what follows the first dot, at most five characters, in lower case.
    std::string extension;
    if (const char* dot = std::strchr(fileName, '.')) {
        for (const char* c = dot + 1; *c && extension.size() < maxExtensionLength; ++c)
            extension += char(std::tolower(static_cast<unsigned char>(*c)));
    }
    std::string path = std::string(dataFolder) + fileName;
    if (extension == "bmp") return loadBmpTexture(path.c_str(), texture);
    if (extension == "jpg" || extension == "jpeg") return loadJpegTexture(path.c_str(), texture);
    return 0;
}

int loadJpegTexture(const char* path, unsigned int* texture)
{
    std::unique_ptr<JpegImage> image = loadJpegImage(path);
    if (!image) {
        reportUnreadable(path);
        return 0;
    }
    uploadMipmapped(image->width, image->height, image->pixels.get(), texture);
    return 1;
}

int loadBmpTexture(const char* path, unsigned int* texture)
{
    std::unique_ptr<BmpImage> image = loadBmpImage(path);
    if (!image) {
        reportUnreadable(path);
        return 0;
    }
    uploadMipmapped(image->width, image->height, image->pixels.data(), texture);
    return 1;
}
