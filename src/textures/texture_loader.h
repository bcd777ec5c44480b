// Image files in the data folder to mipmapped RGB textures: the extension picks
// the reader (JPEG, PNG and BMP pictures through the decoders of src/images),
// and the picture is uploaded with all mipmap levels.
#pragma once

#include "core/data_folder.h"
#include "images/picture.h"
#include "platform/platform.h"

#include <string>

// Where the textures a model or mesh names are looked up, and what a failure means.
struct TextureFolder {
    std::string path = dataFolder();  // "" or ending in "/"
    // A file the user gave: a texture that is missing is a warning on standard
    // error (no box), and no texture failure sets loadError.
    bool userFiles = false;
    bool load = true;              // false: names are resolved, no texture is made (no GL needed)
    WindowHandle owner = nullptr;  // the window that owns the readers' boxes
};

// Makes a new mipmapped texture of an 8- or 16-bit picture, with the wrap
// mode and filters of the program's map textures, and writes its name to
// *texture (which must not name a texture still in use). Leaves it bound to
// GL_TEXTURE_2D; the unpack alignment is restored.
void makePictureTexture(const Picture& picture, unsigned int* texture);

// Whether the name carries an extension loadTexture reads (bmp, jpg, jpeg, png).
bool hasImageExtension(const char* fileName);

// The file that a texture name stands for in a folder ("" or ending in "/"):
// folder + name when that is a regular file; otherwise, among the files of
// the name's own folder, the first (in byte order) whose name equals its last
// part ignoring ASCII letter case, backslashes taken as folder separators.
// "" when there is none.
std::string findTextureFile(const std::string& folder, const char* fileName);

// Makes a mipmapped texture from data/<fileName>, looked up as findTextureFile
// does. Returns 1 and writes the new texture name (left bound to
// GL_TEXTURE_2D) to *texture, or returns 0 after telling the user (the JPEG
// and PNG readers' boxes owned by `owner`), leaving *texture unwritten and no
// texture name allocated.
int loadTexture(const char* fileName, unsigned int* texture, WindowHandle owner);
// The same for a name in another folder ("" or ending in "/"), such as the
// folder of a model the user gave, with the folder's owner for the boxes.
int loadTextureIn(const TextureFolder& folder, const char* fileName, unsigned int* texture);
// The same for a path that already includes its directory.
int loadJpegTexture(const char* path, unsigned int* texture, WindowHandle owner);
int loadBmpTexture(const char* path, unsigned int* texture);
int loadPngTexture(const char* path, unsigned int* texture, WindowHandle owner);
