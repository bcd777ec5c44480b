// Picture files to pictures: the format chosen by content or extension, the
// decoding done by the format's decoder.
#include "images/picture_file.h"

#include "images/bmp_decoder.h"
#include "images/exr_file.h"
#include "images/hdr_file.h"
#include "images/jpeg_decoder.h"
#include "images/png_decoder.h"
#include "platform/file_access.h"

#include <cctype>
#include <cerrno>
#include <cstring>

// Each test checks size before touching the bytes, so an empty or very short file falls through to
// unknown.
PictureFormat pictureFormatOfBytes(const unsigned char* bytes, size_t size)
{
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(bytes, png, 8) == 0) return PictureFormat::png;
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return PictureFormat::jpeg;
    // Two letters are a weak signature: any file starting with "BM" counts as a bitmap, whatever
    // its extension.
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return PictureFormat::bmp;
    static const unsigned char exr[4] = {0x76, 0x2F, 0x31, 0x01};
    if (size >= 4 && std::memcmp(bytes, exr, 4) == 0) return PictureFormat::exr;
    if (size >= 2 && bytes[0] == '#' && bytes[1] == '?') return PictureFormat::hdr;
    return PictureFormat::unknown;
}

PictureFormat pictureFormatOfName(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: in "maps.v2/terrain" the dot is at 4 and
    // the slash at 7, so the name has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return PictureFormat::unknown;
    std::string extension = path.substr(dot + 1);
    // tolower is undefined for negative values, which plain char can hold for non-ASCII bytes;
    // hence the cast.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "bmp") return PictureFormat::bmp;
    if (extension == "jpg" || extension == "jpeg") return PictureFormat::jpeg;
    if (extension == "png") return PictureFormat::png;
    if (extension == "hdr") return PictureFormat::hdr;
    if (extension == "exr") return PictureFormat::exr;
    return PictureFormat::unknown;
}

PictureResult readPicture(std::FILE* file, PictureFormat format, PictureLimits limits)
{
    switch (format) {
    case PictureFormat::bmp:
        return readBmp(file);
    case PictureFormat::jpeg:
        return decodeJpeg(file, limits);
    case PictureFormat::png:
        return decodePng(file, limits);
    case PictureFormat::hdr:
        return decodeHdr(file, limits);
    case PictureFormat::exr:
        return decodeExr(file, limits);
    case PictureFormat::unknown:
        break;
    }
    return refusedPicture(PictureRefusal::notPicture, "it is not a BMP, JPEG, PNG, Radiance HDR or OpenEXR picture");
}

PictureResult loadPicture(const std::string& path, PictureLimits limits)
{
    std::FILE* file = openRegularFile(path.c_str(), "rb");
    // errno is read straight after the failed open, before another call can overwrite it.
    if (!file) return refusedPicture(PictureRefusal::cantOpen, openFailureCause(path.c_str(), errno));
    unsigned char start[8] = {};
    const size_t got = std::fread(start, 1, sizeof start, file);
    PictureFormat format = pictureFormatOfBytes(start, got);
    // Content wins over the name: a PNG called photo.jpg is decoded as PNG. The extension only
    // decides when the bytes match no signature, and that format's decoder then judges the data.
    if (format == PictureFormat::unknown) format = pictureFormatOfName(path);
    // The signature check consumed up to 8 bytes and the decoders start at the current position,
    // so the file must be rewound first. A file that can't seek is refused.
    PictureResult result = std::fseek(file, 0, SEEK_SET) == 0
                               ? readPicture(file, format, limits)
                               : refusedPicture(PictureRefusal::cantOpen, "can't read " + path);
    std::fclose(file);
    return result;
}
