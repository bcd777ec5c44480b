// BMP files: the header is checked here, the pixels are decoded by the window
// system's own reader into packed RGB rows with the bottom row first, as
// OpenGL takes them.
#include "platform/bmp_reader.h"

#include "platform/platform.h"
#include "platform/platform_core.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void reportFailure(const char* path, const std::string& reason)
{
    std::string text = std::string("Unable to read the picture ") + path + ": " + reason;
    messageBox(nullptr, text.c_str(), "BMP", boxOk | boxIconError);
}

int32_t readLittle32(const unsigned char* bytes)
{
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

int readLittle16(const unsigned char* bytes) { return bytes[0] | bytes[1] << 8; }

// Looks at the header before the decoder reserves memory for the picture. Returns an
// empty string when it is acceptable (or too short or foreign to tell: the decoder then
// gives its own reason), else the reason to refuse: a side beyond maxBmpSide,
// or uncompressed rows that the file is too short to hold.
std::string checkHeader(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file) return {};
    unsigned char header[34] = {};
    size_t got = std::fread(header, 1, sizeof header, file);
    long long fileSize = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) fileSize = std::ftell(file);
    std::fclose(file);
    if (got < 26 || header[0] != 'B' || header[1] != 'M') return {};
    long long pixelOffset = uint32_t(readLittle32(header + 10));
    int32_t infoSize = readLittle32(header + 14);
    long long width = 0, height = 0;
    int bitsPerPixel = 0;
    int32_t compression = 0;
    if (infoSize == 12) {
        width = readLittle16(header + 18);
        height = readLittle16(header + 20);
        bitsPerPixel = readLittle16(header + 24);
    } else {
        if (got < 34) return {};
        width = readLittle32(header + 18);
        height = readLittle32(header + 22);
        bitsPerPixel = readLittle16(header + 28);
        compression = readLittle32(header + 30);
    }
    if (height < 0) height = -height;
    if (width < 1 || height < 1 || width > maxBmpSide || height > maxBmpSide)
        return "the header claims a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    // Uncompressed and bit-field rows are stored whole, padded to 4 bytes.
    const bool storedWhole = compression == 0 || compression == 3;
    if (storedWhole && bitsPerPixel >= 1 && bitsPerPixel <= 32 && fileSize >= 0) {
        long long rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
        if (pixelOffset + rowBytes * height > fileSize)
            return "the file is too short for its " + std::to_string(width) + " x " + std::to_string(height) +
                   " picture";
    }
    return {};
}

}  // namespace

std::unique_ptr<BmpImage> readBmpFile(const char* path)
{
    std::string refusal = checkHeader(path);
    if (!refusal.empty()) {
        reportFailure(path, refusal);
        return nullptr;
    }
    auto image = std::make_unique<BmpImage>();
    std::string reason;
    if (!core::decodeBmp(path, *image, reason)) {
        reportFailure(path, reason);
        return nullptr;
    }
    return image;
}
