// Sphere maps the user gave in place of the program's own: --spheremap FILE
// for the single map, --spheremaps DIR for the six. Any tool's sphere map or
// matcap is shown as the program's maps are, under all three texture
// generation modes and in the T view; it replaces whatever the maps were when
// the Scene reads it (the shipped maps or those cast from a given sky).
#include "scene/scene.h"

#include "core/user_files.h"
#include "envmap/sphere_map_capture.h"
#include "images/picture_file.h"
#include "images/tone_mapping.h"
#include "platform/platform.h"
#include "textures/texture_loader.h"

#include <GL/gl.h>
#include <sys/stat.h>

#include <string>
#include <utility>

namespace {

const char* const acceptedPicture =
    "a square JPEG, PNG, BMP, Radiance HDR or OpenEXR picture of up to 4096 x 4096 pixels";
const char* const mapExtensions[] = {".jpg", ".jpeg", ".png", ".bmp", ".hdr", ".exr"};

// A map that can't be used stops the program: a box (which also goes to standard error).
void refuseMap(const std::string& text) { messageBox(nullptr, text.c_str(), "Error", boxOk | boxIconError); }

// The six maps are named as the program writes its own, without ".raw":
// "spheremap_left" .. "spheremap_down".
std::string sixMapName(int index)
{
    const std::string name = sixMapFileNames[index];
    return name.substr(0, name.rfind('.'));
}

std::string sixMapNameList()
{
    std::string names;
    for (int i = 0; i < 6; ++i) names += (i == 0 ? "" : i == 5 ? " and " : ", ") + sixMapName(i);
    return names;
}

bool isFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The file of map `index` in the folder, the first extension found; "" when none.
std::string sixMapFile(const std::string& folder, int index)
{
    const std::string stem = (folder.back() == '/' ? folder : folder + "/") + sixMapName(index);
    for (const char* extension : mapExtensions)
        if (isFile(stem + extension)) return stem + extension;
    return std::string();
}

// The texture gets a new name with the picture; the old one is deleted.
void replaceTexture(const Picture& picture, unsigned int& texture)
{
    glDeleteTextures(1, &texture);
    makePictureTexture(picture, &texture);
}

// Reads a map picture; false after the box when it can't be read or isn't square.
bool readMapPicture(const std::string& path, PictureResult& read)
{
    read = loadPicture(path, texturePictureLimits);
    if (!read) {
        refuseMap("The sphere map " + path + " can't be used: " + read.cause + ".");
        return false;
    }
    if (read.picture.width != read.picture.height) {
        refuseMap("The sphere map " + path + " is " + std::to_string(read.picture.width) + " x " +
                  std::to_string(read.picture.height) + " pixels; a sphere map is " + acceptedPicture + ".");
        return false;
    }
    // HDR pictures hold linear light: shown as 8-bit sRGB after exposure and tone curve.
    if (read.picture.sampleType == SampleType::float32) {
        ToneMapping mapping;
        mapping.exposure = userSphereMapExposure;
        mapping.curve = static_cast<ToneCurve>(userSphereMapToneCurve);
        Picture encoded;
        if (!encodedPicture(read.picture, SampleType::uint8, mapping, encoded)) {
            refuseMap("There is no memory to show the sphere map " + path + ".");
            return false;
        }
        read.picture = std::move(encoded);
    }
    return true;
}

}  // namespace

bool Scene::loadUserSphereMaps()
{
    if (!userSphereMapsFolder.empty()) {
        const std::string& folder = userSphereMapsFolder;
        const std::string accepted = "a folder with the six maps " + sixMapNameList() +
                                     ", each .jpg, .jpeg, .png, .bmp, .hdr or .exr (" + acceptedPicture + ")";
        if (!isFolder(folder)) {
            refuseMap("The sphere maps folder " + folder + " is not a folder; --spheremaps takes " + accepted + ".");
            return false;
        }
        std::string paths[6];
        for (int i = 0; i < 6; ++i)
            if ((paths[i] = sixMapFile(folder, i)).empty()) {
                refuseMap("The sphere maps folder " + folder + " has no " + sixMapName(i) + "; --spheremaps takes " +
                          accepted + ".");
                return false;
            }
        // One picture at a time, so six large maps never sit in memory together.
        for (int i = 0; i < 6; ++i) {
            PictureResult read;
            if (!readMapPicture(paths[i], read)) return false;
            replaceTexture(read.picture, sixMapTextures[i]);
            // The front map is also the single map, as with the program's own.
            if (i == 1 && userSphereMapPath.empty()) replaceTexture(read.picture, sphereMapTexture);
        }
    }
    if (!userSphereMapPath.empty()) {
        PictureResult read;
        if (!readMapPicture(userSphereMapPath, read)) return false;
        replaceTexture(read.picture, sphereMapTexture);
    }
    return true;
}
