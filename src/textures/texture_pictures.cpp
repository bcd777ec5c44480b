// Picture files for textures: the decoders' refusals turned into the texture
// loader's boxes.
#include "textures/texture_pictures.h"

#include "images/bmp_decoder.h"
#include "images/jpeg_decoder.h"
#include "images/picture_file.h"
#include "images/png_decoder.h"
#include "platform/failure_cause.h"
#include "platform/file_access.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// Opens a picture file, hands it to the matching decoder and turns each kind of refusal into a
// box, a noted cause or both. A PictureResult comes back either way, so the caller learns of
// failure from the result and not from the box. JPEG and PNG files are decoded from the opened
// handle, while BMP files are read again by path. Damaged JPEG and PNG data gets no box here,
// because the texture loader shows its own for any refused result.
std::string sidesText(const PictureResult& result, int maxSide)
{
    return "the picture is " + std::to_string(result.width) + " x " + std::to_string(result.height) +
           " pixels, more than " + std::to_string(maxSide) + " a side.";
}

}  // namespace

PictureResult loadJpegImage(const char* path, WindowHandle owner)
{
    // A null path takes the same branch as a file that can't be opened.
    std::FILE* file = path ? openRegularFile(path, "rb") : nullptr;
    if (!file) {
        std::string cause = openFailureCause(path, errno);
        noteFailureCause(cause);
        messageBox(owner, "Unable to load JPG File!", "Error", boxOk);
        return refusedPicture(PictureRefusal::cantOpen, cause);
    }
    PictureResult result = decodeJpeg(file, texturePictureLimits);
    std::fclose(file);
    // The path can't be null here, since a null one left file null and returned above.
    const std::string name = path;
    switch (result.refusal) {
    case PictureRefusal::none:
        break;
    case PictureRefusal::unsupported:
        noteFailureCause(name + " is a CMYK picture; only RGB and greyscale can be shown");
        messageBox(owner, "Unable to load JPG File: CMYK pictures are not supported.", "Error", boxOk | boxIconError);
        break;
    // The braces give text its own scope; without them the later case labels would jump past its
    // initialisation, which C++ rejects. A 5000 x 3000 picture reads "the picture is 5000 x 3000
    // pixels, more than 4096 a side."
    case PictureRefusal::tooLarge: {
        const std::string text = "Unable to load JPG File: " + sidesText(result, maxJpegSide);
        noteFailureCause(name + ": the picture is too large");
        messageBox(owner, text.c_str(), "Error", boxOk | boxIconError);
        break;
    }
    case PictureRefusal::noMemory:
        noteFailureCause(name + ": no memory for the decoded picture");
        messageBox(owner, "Unable to load JPG File: not enough memory.", "Error", boxOk | boxIconError);
        break;
    default:
        // The caller tells the user; the decoder's own words say what is wrong.
        noteFailureCause(name + " is damaged: " + result.cause);
        break;
    }
    return result;
}

PictureResult loadPngImage(const char* path, WindowHandle owner)
{
    std::FILE* file = path ? openRegularFile(path, "rb") : nullptr;
    if (!file) {
        messageBox(owner, "Unable to load PNG File!", "Error", boxOk);
        return refusedPicture(PictureRefusal::cantOpen, openFailureCause(path, errno));
    }
    PictureResult result = decodePng(file, texturePictureLimits);
    std::fclose(file);
    switch (result.refusal) {
    case PictureRefusal::tooLarge: {
        const std::string text = "Unable to load PNG File: " + sidesText(result, maxPngSide);
        messageBox(owner, text.c_str(), "Error", boxOk | boxIconError);
        break;
    }
    case PictureRefusal::noMemory:
        messageBox(owner, "Unable to load PNG File: not enough memory.", "Error", boxOk | boxIconError);
        break;
    // A decoded picture lands here too, so only result.refusal tells it from a damaged one.
    default:
        // Damaged files: the caller reports the path.
        break;
    }
    return result;
}

PictureResult loadBmpImage(const char* path)
{
    if (!path) return refusedPicture(PictureRefusal::cantOpen, "no file name");
    std::FILE* file = openRegularFile(path, "rb");
    if (!file) {
        std::string cause = openFailureCause(path, errno);
        noteFailureCause(cause);
        return refusedPicture(PictureRefusal::cantOpen, cause);
    }
    // This handle only proved that the path opens as a regular file; readBmpFile takes the path,
    // not the handle.
    std::fclose(file);
    PictureResult result = readBmpFile(path);
    if (!result) {
        const std::string text = std::string("Unable to read the picture ") + path + ": " + result.cause;
        messageBox(nullptr, text.c_str(), "BMP", boxOk | boxIconError);
    }
    return result;
}
