// Writes the program's icon, drawn by programIconPixels, as an RGBA PNG file:
//   lumivane-icon FILE.png
#include "platform/program_icon.h"

#include <png.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumivane-icon FILE.png\n");
        return 2;
    }
    unsigned char pixels[programIconSide * programIconSide * 4];
    programIconPixels(pixels);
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
