// Image files to mipmapped RGB textures: the extension picks the JPEG, PNG or
// BMP reader, the picture is uploaded with all mipmap levels. Decoding is the
// picture decoders' work; this file only uploads.
#include "textures/texture_loader.h"

#include "core/texture_upload.h"
#include "platform/failure_cause.h"
#include "platform/file_access.h"
#include "platform/platform.h"
#include "textures/texture_pictures.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr size_t maxFileNameLength = 256;
constexpr size_t maxExtensionLength = 5;
const char* const unreadablePicture = "Chyba načítania obrázka.";

// Follows the reader's own box, or its cause when it showed none.
void reportUnreadable(const char* path)
{
    // After the reader's own box its cause holds for this box too.
    noteFailureCauseUnlessPending(lastFailureCause().empty() ? std::string("the picture ") + path + " was not loaded"
                                                             : lastFailureCause());
    messageBox(nullptr, unreadablePicture, path, boxOk | boxIconError);
}

// Makes a texture from packed RGB rows (bottom row first) with all mipmap
// levels. Leaves it bound to GL_TEXTURE_2D; the unpack alignment is restored.
// Returns 0 after the box when the picture was refused.
int uploadMipmapped(const PictureResult& read, const char* path, unsigned int* texture)
{
    if (!read) {
        reportUnreadable(path);
        return 0;
    }
    makePictureTexture(read.picture, texture);
    return 1;
}

// The extension is what follows the first dot, at most five characters, in lower case.
std::string extensionOf(const char* fileName)
{
    std::string extension;
    if (const char* dot = std::strchr(fileName, '.')) {
        for (const char* c = dot + 1; *c && extension.size() < maxExtensionLength; ++c)
            extension += char(std::tolower(static_cast<unsigned char>(*c)));
    }
    return extension;
}

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool isRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(systemPath(path), error);
}

}  // namespace

void makePictureTexture(const Picture& picture, unsigned int* texture)
{
    const GLenum type = picture.sampleType == SampleType::uint16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE;
    makeBoundTexture(texture, mapWrapMode(), GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    uploadPackedRows([&] {
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, picture.width, picture.height, GL_RGB, type, picture.pixels.get());
    });
}

bool hasImageExtension(const char* fileName)
{
    if (!fileName) return false;
    const std::string extension = extensionOf(fileName);
    return extension == "bmp" || extension == "jpg" || extension == "jpeg" || extension == "png";
}

std::string findTextureFile(const std::string& folder, const char* fileName)
{
    if (!fileName || !*fileName) return std::string();
    std::string asWritten = folder + fileName;
    if (isRegularFile(asWritten)) return asWritten;

    // Models from other systems name their pictures in another case (or with
    // DOS separators) than the files they come with: each part of the name
    // is looked up in the folder the parts before it found.
    std::string name = fileName;
    for (char& c : name)
        if (c == '\\') c = '/';
    std::string where = folder;
    size_t start = 0;
    for (;;) {
        size_t slash = name.find('/', start);
        bool last = slash == std::string::npos;
        std::string part = name.substr(start, last ? std::string::npos : slash - start);
        if (part.empty()) return std::string();
        std::error_code error;
        std::string best;
        if (last ? isRegularFile(where + part) : isFolder(where + part)) {
            best = part;
        } else {
            for (std::filesystem::directory_iterator entry(systemPath(where.empty() ? "." : where), error), end;
                 !error && entry != end; entry.increment(error)) {
                std::string candidate = utf8Path(entry->path().filename());
                bool kind = last ? isRegularFile(where + candidate) : isFolder(where + candidate);
                if (sameIgnoringCase(candidate, part) && kind && (best.empty() || candidate < best)) best = candidate;
                error.clear();
            }
        }
        if (best.empty()) return std::string();
        if (last) return where + best;
        where += best + "/";
        start = slash + 1;
    }
}

int loadTexture(const char* fileName, unsigned int* texture, WindowHandle owner)
{
    TextureFolder folder;
    folder.owner = owner;
    return loadTextureIn(folder, fileName, texture);
}

int loadTextureIn(const TextureFolder& folder, const char* fileName, unsigned int* texture)
{
    if (!fileName) return 0;
    if (std::strlen(fileName) > maxFileNameLength) {
        std::string text = "The file name is longer than " + std::to_string(maxFileNameLength) +
                           " characters: " + std::string(fileName, 40) + "...";
        noteFailureCause("a texture file name of " + std::to_string(std::strlen(fileName)) + " characters");
        messageBox(nullptr, text.c_str(), "Error", boxOk | boxIconError);
        return 0;
    }
    if (!hasImageExtension(fileName)) return 0;
    const std::string extension = extensionOf(fileName);
    // A name not found in any case is reported as written.
    std::string path = findTextureFile(folder.path, fileName);
    if (path.empty()) path = folder.path + fileName;
    if (extension == "bmp") return loadBmpTexture(path.c_str(), texture);
    if (extension == "jpg" || extension == "jpeg") return loadJpegTexture(path.c_str(), texture, folder.owner);
    if (extension == "png") return loadPngTexture(path.c_str(), texture, folder.owner);
    return 0;
}

int loadJpegTexture(const char* path, unsigned int* texture, WindowHandle owner)
{
    return uploadMipmapped(loadJpegImage(path, owner), path, texture);
}

int loadBmpTexture(const char* path, unsigned int* texture)
{
    return uploadMipmapped(loadBmpImage(path), path, texture);
}

int loadPngTexture(const char* path, unsigned int* texture, WindowHandle owner)
{
    return uploadMipmapped(loadPngImage(path, owner), path, texture);
}
