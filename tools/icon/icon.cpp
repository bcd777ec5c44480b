// Writes the program's icon, drawn by programIconPixels, as an RGBA PNG file
// (the desktop entry's) or as a Windows .ico file (the executable's resource):
//   lumivane-icon FILE.png|FILE.ico
#include "platform/program_icon.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void put16(std::vector<unsigned char>& bytes, unsigned value)
{
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& bytes, uint32_t value)
{
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// One 32-bit image in the icon's classic form: a bitmap header, the BGRA rows
// bottom first, then the one-bit mask (set where the icon is transparent).
std::vector<unsigned char> iconFile(const unsigned char* rgba)
{
    const int side = programIconSide;
    const uint32_t maskRow = ((side + 31) / 32) * 4;
    const uint32_t imageBytes = 40 + uint32_t(side) * side * 4 + maskRow * side;
    std::vector<unsigned char> bytes;
    put16(bytes, 0);  // reserved
    put16(bytes, 1);  // an icon
    put16(bytes, 1);  // one image
    bytes.push_back(static_cast<unsigned char>(side));
    bytes.push_back(static_cast<unsigned char>(side));
    bytes.push_back(0);  // no palette
    bytes.push_back(0);
    put16(bytes, 1);   // planes
    put16(bytes, 32);  // bits per pixel
    put32(bytes, imageBytes);
    put32(bytes, 6 + 16);  // where the image starts
    put32(bytes, 40);
    put32(bytes, uint32_t(side));
    put32(bytes, uint32_t(side) * 2);  // the colours and the mask, one above the other
    put16(bytes, 1);
    put16(bytes, 32);
    for (int i = 0; i < 6; ++i) put32(bytes, 0);
    for (int row = side - 1; row >= 0; --row)
        for (int column = 0; column < side; ++column) {
            const unsigned char* pixel = rgba + (row * side + column) * 4;
            bytes.insert(bytes.end(), {pixel[2], pixel[1], pixel[0], pixel[3]});
        }
    for (int row = side - 1; row >= 0; --row) {
        std::vector<unsigned char> mask(maskRow, 0);
        for (int column = 0; column < side; ++column)
            if (rgba[(row * side + column) * 4 + 3] == 0) mask[column / 8] |= 0x80 >> (column % 8);
        bytes.insert(bytes.end(), mask.begin(), mask.end());
    }
    return bytes;
}

bool endsWith(const std::string& text, const char* end)
{
    const size_t length = std::strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !(endsWith(argv[1], ".png") || endsWith(argv[1], ".ico"))) {
        std::fprintf(stderr, "usage: lumivane-icon FILE.png|FILE.ico\n");
        return 2;
    }
    unsigned char pixels[programIconSide * programIconSide * 4];
    programIconPixels(pixels);
    if (endsWith(argv[1], ".ico")) {
        const std::vector<unsigned char> bytes = iconFile(pixels);
        std::FILE* file = std::fopen(argv[1], "wb");
        bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (file) written = std::fclose(file) == 0 && written;
        if (!written) {
            std::fprintf(stderr, "lumivane-icon: can't write %s\n", argv[1]);
            return 1;
        }
        return 0;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = programIconSide;
    image.height = programIconSide;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, argv[1], 0, pixels, 0, nullptr)) {
        std::fprintf(stderr, "lumivane-icon: can't write %s: %s\n", argv[1], image.message);
        return 1;
    }
    return 0;
}
