// PNG encoding through libpng's simplified writer into memory, then one
// replacing write.
#include "images/png_encoder.h"

#include <png.h>

#include <vector>

RawWriteResult writePngImageFile(const std::string& name, const unsigned char* topRowFirst, int width, int height)
{
    if (width < 1 || height < 1) return RawWriteResult::notWritten;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    // The first call measures, the second encodes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, topRowFirst, 0, nullptr) || size == 0) {
        png_image_free(&image);
        return RawWriteResult::notWritten;
    }
    std::vector<unsigned char> encoded(size);
    bool good = png_image_write_to_memory(&image, encoded.data(), &size, 0, topRowFirst, 0, nullptr) != 0;
    png_image_free(&image);
    if (!good) return RawWriteResult::notWritten;
    return writeRawImageFile(name, encoded.data(), size);
}
