// PNG encoding through libpng's writer into memory, in one pass, then one
// replacing write. The zlib level and the row filter were chosen by
// measuring maps (bench/images/png_bench): see pngMapLevel below.
#include "images/png_encoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The encoded bytes, grown with realloc: libpng's callbacks are C and must not
// throw, so no C++ container is used inside them.
struct EncodedBytes {
    unsigned char* bytes = nullptr;
    size_t size = 0, capacity = 0;
    ~EncodedBytes() { std::free(bytes); }
};

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    EncodedBytes& out = *static_cast<EncodedBytes*>(png_get_io_ptr(png));
    if (length > out.capacity - out.size) {
        const size_t wanted = std::max({out.capacity * 2, out.size + length, size_t(1) << 16});
        void* grown = wanted >= out.size ? std::realloc(out.bytes, wanted) : nullptr;
        if (!grown) png_error(png, "out of memory for the encoded picture");
        out.bytes = static_cast<unsigned char*>(grown);
        out.capacity = wanted;
    }
    std::memcpy(out.bytes + out.size, data, length);
    out.size += length;
}

void flushNothing(png_structp) {}

// libpng's errors end the encoding quietly: the caller reports the failed write.
void stopOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// Encodes the rows; false when libpng gives up. Only C objects live between
// setjmp and a longjmp out of libpng.
bool encode(const unsigned char* topRowFirst, int width, int height, int depth, const PngEncoding& encoding,
            EncodedBytes& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, stopOnError, ignoreWarning);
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
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, encoding.level);
    png_set_compression_strategy(png, encoding.strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, encoding.filters);
    png_write_info(png, info);
    // 16-bit samples are held in the machine's order; PNG stores them big-endian.
    const uint16_t one = 1;
    if (depth == 16 && *reinterpret_cast<const unsigned char*>(&one) == 1) png_set_swap(png);
    const size_t rowBytes = static_cast<size_t>(width) * 3 * (depth / 8);
    for (int y = 0; y < height; ++y) png_write_row(png, topRowFirst + rowBytes * static_cast<size_t>(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool encodePng(const unsigned char* topRowFirst, int width, int height, const PngEncoding& encoding,
               std::vector<unsigned char>& encoded)
{
    encoded.clear();
    if (width < 1 || height < 1) return false;
    EncodedBytes out;
    if (!encode(topRowFirst, width, height, 8, encoding, out)) return false;
    try {
        encoded.assign(out.bytes, out.bytes + out.size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

RawWriteResult writePngImageFile(const std::string& name, const unsigned char* topRowFirst, int width, int height)
{
    if (width < 1 || height < 1) return RawWriteResult::notWritten;
    EncodedBytes out;
    if (!encode(topRowFirst, width, height, 8, PngEncoding(), out)) return RawWriteResult::notWritten;
    return writeRawImageFile(name, out.bytes, out.size);
}

RawWriteResult writePngFile(const std::string& name, const Picture& picture)
{
    if (picture.sampleType == SampleType::float32 || picture.width < 1 || picture.height < 1 || !picture.pixels)
        return RawWriteResult::notWritten;
    // The picture holds the bottom row first; the file the top row.
    std::vector<unsigned char> topFirst(picture.byteCount());
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(topFirst.data() + size_t(y) * size_t(picture.rowBytes), picture.row(picture.height - 1 - y),
                    size_t(picture.rowBytes));
    EncodedBytes out;
    const int depth = picture.sampleType == SampleType::uint16 ? 16 : 8;
    if (!encode(topFirst.data(), picture.width, picture.height, depth, PngEncoding(), out))
        return RawWriteResult::notWritten;
    return writeRawImageFile(name, out.bytes, out.size);
}
