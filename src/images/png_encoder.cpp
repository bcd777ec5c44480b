// PNG encoding through libpng's simplified writer into memory, then one
// replacing write.
#include "images/png_encoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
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

namespace {

void appendEncoded(png_structp png, png_bytep data, size_t length)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void flushNothing(png_structp) {}

[[noreturn]] void leaveEncoder(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void dropWarning(png_structp, png_const_charp) {}

// All libpng calls live here; nothing with a destructor is alive in this
// frame, so the error handler's longjmp skips nothing. Rows go top first.
bool encodePng(const Picture& picture, png_bytep* rows, std::vector<unsigned char>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, leaveEncoder, dropWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendEncoded, flushNothing);
    const int depth = picture.sampleType == SampleType::uint16 ? 16 : 8;
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), depth, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB_gAMA_and_cHRM(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    // The picture holds 16-bit samples in the machine's order; PNG is big-endian.
    const uint16_t one = 1;
    if (depth == 16 && *reinterpret_cast<const unsigned char*>(&one) == 1) png_set_swap(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

RawWriteResult writePngFile(const std::string& name, const Picture& picture)
{
    if (picture.sampleType == SampleType::float32 || picture.width < 1 || picture.height < 1 || !picture.pixels)
        return RawWriteResult::notWritten;
    std::vector<png_bytep> rows(size_t(picture.height));
    for (int y = 0; y < picture.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(picture.row(picture.height - 1 - y));
    std::vector<unsigned char> encoded;
    if (!encodePng(picture, rows.data(), &encoded)) return RawWriteResult::notWritten;
    return writeRawImageFile(name, encoded.data(), encoded.size());
}
