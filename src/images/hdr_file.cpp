// Radiance HDR through stb_image (reading) and stb_image_write (writing),
// with the checks stb_image leaves to its caller: sides, bytes, a cut file.
#include "images/hdr_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_HDR
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// The file as stb_image reads it through callbacks, with a note when it asked
// for bytes past the end (stb_image itself pads a cut file with zeros).
struct Source {
    std::FILE* file;
    bool pastEnd = false;
};

int readBytes(void* user, char* data, int size)
{
    auto* source = static_cast<Source*>(user);
    const size_t got = std::fread(data, 1, size_t(size), source->file);
    if (got == 0 && size > 0) source->pastEnd = true;
    return int(got);
}

void skipBytes(void* user, int n)
{
    auto* source = static_cast<Source*>(user);
    if (std::fseek(source->file, n, SEEK_CUR) != 0) source->pastEnd = true;
}

int atEnd(void* user)
{
    auto* source = static_cast<Source*>(user);
    return std::feof(source->file) || std::ferror(source->file);
}

long remainingBytes(std::FILE* file)
{
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    if (std::fseek(file, start, SEEK_SET) != 0) return -1;
    return end < start ? -1 : end - start;
}

void appendBytes(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    bytes->insert(bytes->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

}  // namespace

PictureResult decodeHdr(std::FILE* file, PictureLimits limits)
{
    PictureResult result;
    result.fileBytes = remainingBytes(file);
    const long start = std::ftell(file);
    const stbi_io_callbacks callbacks = {readBytes, skipBytes, atEnd};

    Source probe{file};
    int width = 0, height = 0, channels = 0;
    // Built with the HDR reader only, stb_image recognises no other format.
    if (!stbi_info_from_callbacks(&callbacks, &probe, &width, &height, &channels) || width < 1 || height < 1) {
        const char* why = stbi_failure_reason();
        return refusedPicture(PictureRefusal::notPicture,
                              std::string("not a Radiance HDR picture") + (why ? std::string(" (") + why + ")" : ""));
    }
    result.width = width;
    result.height = height;
    const std::string sides = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width > limits.maxSide || height > limits.maxSide || (long long)width * height > limits.maxPixels) {
        result.refusal = PictureRefusal::tooLarge;
        result.cause = "the picture is " + sides + ", more than " + std::to_string(limits.maxSide) + " a side or " +
                       std::to_string(limits.maxPixels) + " in all";
        return result;
    }
    // The smallest row is a run-length one: 4 bytes of header and two bytes
    // for every 127 pixels of each of its four channels.
    const long long smallestRow = 4 + 8LL * ((width + 126) / 127);
    if (result.fileBytes >= 0 && (long long)height * std::min<long long>(smallestRow, 4LL * width) > result.fileBytes) {
        result.refusal = PictureRefusal::claimsMore;
        result.cause = "it claims " + sides + ", more than its " + std::to_string(result.fileBytes) + " bytes can hold";
        return result;
    }
    if (std::fseek(file, start, SEEK_SET) != 0) return refusedPicture(PictureRefusal::cantOpen, "the file can't be read");

    Source source{file};
    int w = 0, h = 0;
    float* pixels = stbi_loadf_from_callbacks(&callbacks, &source, &w, &h, &channels, 3);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        result.refusal = why && std::strstr(why, "memory") ? PictureRefusal::noMemory : PictureRefusal::damaged;
        result.cause = why ? why : "stb_image refused it";
        return result;
    }
    if (source.pastEnd || w != width || h != height) {
        stbi_image_free(pixels);
        result.refusal = PictureRefusal::damaged;
        result.cause = "the file ends before its last row";
        return result;
    }
    if (!allocatePicture(result.picture, width, height, SampleType::float32)) {
        stbi_image_free(pixels);
        result.refusal = PictureRefusal::noMemory;
        result.cause = "no memory for the decoded picture";
        return result;
    }
    // stb_image gives the top row first; the picture holds the bottom row first.
    const size_t rowBytes = size_t(result.picture.rowBytes);
    for (int y = 0; y < height; ++y)
        std::memcpy(result.picture.row(height - 1 - y), reinterpret_cast<unsigned char*>(pixels) + size_t(y) * rowBytes,
                    rowBytes);
    stbi_image_free(pixels);
    return result;
}

RawWriteResult writeHdrFile(const std::string& name, const Picture& linear)
{
    if (linear.sampleType != SampleType::float32 || linear.width < 1 || linear.height < 1)
        return RawWriteResult::notWritten;
    std::vector<float> topFirst(size_t(linear.width) * size_t(linear.height) * 3);
    const size_t rowBytes = size_t(linear.rowBytes);
    for (int y = 0; y < linear.height; ++y)
        std::memcpy(reinterpret_cast<unsigned char*>(topFirst.data()) + size_t(y) * rowBytes,
                    linear.row(linear.height - 1 - y), rowBytes);
    std::vector<unsigned char> encoded;
    if (!stbi_write_hdr_to_func(appendBytes, &encoded, linear.width, linear.height, 3, topFirst.data()))
        return RawWriteResult::notWritten;
    return writeRawImageFile(name, encoded.data(), encoded.size());
}
