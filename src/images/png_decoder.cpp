// PNG decoding through libpng with an error handler that returns control to
// the reader, and user limits so that a few bytes can't ask for gigabytes.
#include "images/png_decoder.h"

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <png.h>

namespace {

// Ancillary chunks (text, profiles) are not used; these bound what libpng
// keeps of them and the size of any one chunk it allocates.
constexpr png_uint_32 chunkCacheLimit = 64;
constexpr png_alloc_size_t chunkMallocLimit = 1 << 20;
// Deflate turns one byte into at most 1032; a picture whose rows would need
// more compressed data than the file holds is damaged.
constexpr double deflateRatio = 1032;

// The file, and the side sizes of the header as they pass by, so that a
// picture refused by the user limits can be named with its size.
struct Source {
    std::FILE* file = nullptr;
    long fileSize = -1;  // -1 when unknown (a pipe)
    int maxSide = 0;
    long long maxPixels = 0;
    bool keepSixteenBits = false;
    size_t offset = 0;
    unsigned char header[24] = {};
    bool headerRead = false;  // png_read_info returned
    std::string message;      // libpng's words for the error that ended decoding
};

png_uint_32 big32(const unsigned char* b)
{
    return (png_uint_32(b[0]) << 24) | (png_uint_32(b[1]) << 16) | (png_uint_32(b[2]) << 8) | png_uint_32(b[3]);
}

void readFromSource(png_structp png, png_bytep data, size_t length)
{
    Source* source = static_cast<Source*>(png_get_io_ptr(png));
    size_t got = std::fread(data, 1, length, source->file);
    for (size_t i = 0; i < got && source->offset + i < sizeof source->header; ++i)
        source->header[source->offset + i] = data[i];
    source->offset += got;
    if (got < length) png_error(png, "the file ends early");
}

[[noreturn]] void leaveDecoder(png_structp png, png_const_charp message)
{
    static_cast<Source*>(png_get_error_ptr(png))->message = message ? message : "";
    png_longjmp(png, 1);
}
// The program has no console for libpng's warnings; the picture stays usable.
void dropWarning(png_structp, png_const_charp) {}

struct Decoded {
    unsigned char* pixels;
    int width;
    int height;
    int bytesPerSample;  // 1, or 2 for 16-bit samples kept (native byte order)
};

// All libpng calls live here. Nothing with a destructor is alive in this
// frame, so the error handler's longjmp back to the setjmp below skips
// nothing; the two buffers are volatile so that their values survive the jump.
PictureRefusal runDecoder(Source* source, Decoded* out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, source, leaveDecoder, dropWarning);
    if (!png) return PictureRefusal::noMemory;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PictureRefusal::noMemory;
    }
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(rows);
        std::free(pixels);
        // A header that passed the signature and named a side above the limit
        // is what the user limits refused.
        png_uint_32 width = big32(source->header + 16), height = big32(source->header + 20);
        if (source->offset >= sizeof source->header && std::memcmp(source->header + 12, "IHDR", 4) == 0 &&
            (width > png_uint_32(source->maxSide) || height > png_uint_32(source->maxSide))) {
            out->width = int(width > 0x7FFFFFFF ? 0x7FFFFFFF : width);
            out->height = int(height > 0x7FFFFFFF ? 0x7FFFFFFF : height);
            return PictureRefusal::tooLarge;
        }
        return source->headerRead ? PictureRefusal::damaged : PictureRefusal::notPicture;
    }
    png_set_read_fn(png, source, readFromSource);
    png_set_user_limits(png, png_uint_32(source->maxSide), png_uint_32(source->maxSide));
    png_set_chunk_cache_max(png, chunkCacheLimit);
    png_set_chunk_malloc_max(png, chunkMallocLimit);
    // Only the pixels are wanted: every ancillary chunk but tRNS (colour
    // profiles, suggested palettes, text) is passed over unread. libpng's
    // handlers of some of them reserve what the chunk's length claims before
    // reading it, so 130 bytes claiming a 1.7 GB sPLT chunk took 1.7 GB.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    source->headerRead = true;

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int channels = png_get_channels(png, info);
    out->width = int(width);
    out->height = int(height);
    if ((long long)width * (long long)height > source->maxPixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PictureRefusal::tooLarge;
    }
    if (source->fileSize >= 0) {
        double stored = double(height) * (1 + (double(width) * bitDepth * channels + 7) / 8);
        if (stored > deflateRatio * double(source->fileSize) + 1024) {
            png_destroy_read_struct(&png, &info, nullptr);
            return PictureRefusal::claimsMore;
        }
    }

    // Everything becomes 8-bit RGB without alpha.
    const int colourType = png_get_color_type(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    const bool sixteen = bitDepth == 16 && source->keepSixteenBits;
    if (bitDepth == 16 && !sixteen) png_set_strip_16(png);
    // PNG stores 16-bit samples big-endian; the picture holds them as uint16_t.
    if (sixteen) {
        const uint16_t one = 1;
        if (*reinterpret_cast<const unsigned char*>(&one) == 1) png_set_swap(png);
    }
    // Alpha is dropped: an alpha channel, and the one a palette's tRNS chunk
    // expands to (its transparent entries keep their palette colour).
    if ((colourType & PNG_COLOR_MASK_ALPHA) ||
        (colourType == PNG_COLOR_TYPE_PALETTE && png_get_valid(png, info, PNG_INFO_tRNS)))
        png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t sampleBytes = sixteen ? 2 : 1;
    if (png_get_channels(png, info) != 3 || png_get_bit_depth(png, info) != (sixteen ? 16 : 8) ||
        png_get_rowbytes(png, info) != size_t(width) * 3 * sampleBytes) {
        png_destroy_read_struct(&png, &info, nullptr);
        source->message = "an unknown pixel layout";
        return PictureRefusal::damaged;
    }

    const size_t rowBytes = size_t(width) * 3 * sampleBytes;
    out->bytesPerSample = int(sampleBytes);
    pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    rows = static_cast<png_bytep*>(std::malloc(height * sizeof(png_bytep)));
    if (!pixels || !rows) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(rows);
        std::free(pixels);
        return PictureRefusal::noMemory;
    }
    // Decoded row i lands in buffer row height - 1 - i: the picture's bottom
    // row comes first without a second buffer.
    for (size_t i = 0; i < height; ++i) rows[i] = pixels + (height - 1 - i) * rowBytes;
    png_read_image(png, rows);
    // What follows the image data (text, the end chunk) is not needed.
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);

    out->pixels = pixels;
    return PictureRefusal::none;
}

long sizeOf(std::FILE* file)
{
    long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(file);
    if (std::fseek(file, start, SEEK_SET) != 0) return -1;
    return end < start ? -1 : end - start;
}

}  // namespace

PictureResult decodePng(std::FILE* file, PictureLimits limits)
{
    PictureResult result;
    result.fileBytes = sizeOf(file);
    Source source;
    source.file = file;
    source.fileSize = result.fileBytes;
    source.maxSide = limits.maxSide;
    source.maxPixels = limits.maxPixels;
    source.keepSixteenBits = limits.keepSixteenBits;
    Decoded decoded{nullptr, 0, 0, 1};
    result.refusal = runDecoder(&source, &decoded);
    result.width = decoded.width;
    result.height = decoded.height;
    result.cause = source.message;
    const std::string sides = std::to_string(decoded.width) + " x " + std::to_string(decoded.height) + " pixels";
    switch (result.refusal) {
    case PictureRefusal::tooLarge:
        result.cause = "the picture is " + sides + ", more than " + std::to_string(limits.maxSide) + " a side or " +
                       std::to_string(limits.maxPixels) + " in all";
        break;
    case PictureRefusal::claimsMore:
        result.cause = "it claims " + sides + ", more than its " + std::to_string(result.fileBytes) + " bytes can hold";
        break;
    case PictureRefusal::noMemory:
        result.cause = "no memory for the decoded picture";
        break;
    default:
        break;
    }
    if (result.refusal == PictureRefusal::none) {
        result.picture.width = decoded.width;
        result.picture.height = decoded.height;
        result.picture.rowBytes = decoded.width * 3 * decoded.bytesPerSample;
        result.picture.sampleType = decoded.bytesPerSample == 2 ? SampleType::uint16 : SampleType::uint8;
        result.picture.pixels.reset(decoded.pixels);
    }
    return result;
}
