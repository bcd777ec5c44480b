// Picture encoders for test fixtures: JPEG through libjpeg's compressor, PNG
// through libpng's writer, BMP by hand.
#include "support/image_files.h"

#include <cstdio>
#include <cstdlib>

#include <png.h>

// Turns raw pixels, top row first, into the bytes of a picture file without touching the disk.
// twoBandPicture makes RGB pixels that each encoder can take, and the finished file comes back in
// a std::string. The JPEG path lets the library allocate its output and copies it at the end, the
// PNG path collects the output through a callback, and the BMP path appends each field itself.
// pictureOf stands at the other end and unpacks what a reader made of such bytes. The encoders
// share no state, so they can be called in any order.
std::string encodeJpeg(int width, int height, const std::vector<unsigned char>& pixels, J_COLOR_SPACE space,
                       int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one with malloc and enlarges it as needed. It belongs
    // to the caller, hence the free below, and pointer and size are final only after
    // jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    // The row stride below follows from this count, so pixels must hold width * height *
    // components bytes: 80 for a 10 x 2 CMYK picture.
    info.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    info.in_color_space = space;
    // Reads in_color_space to choose the file's own colour space, so that field has to be set
    // before, and the quality after, or the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = size_t(width) * size_t(info.input_components);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type isn't const, but the compressor only reads the samples.
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + info.next_scanline * rowBytes;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

namespace {

// Lowest byte first, as BMP stores its numbers: 54 in 4 bytes becomes 36 00 00 00 in hex.
void putLittle(std::string& bytes, unsigned value, int count)
{
    for (int i = 0; i < count; ++i) bytes += char((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string encodeBmp(int width, int height, const std::vector<unsigned char>& pixels, bool topDown)
{
    // BMP rows fill up to a multiple of 4 bytes: width 5 has 15 bytes of colour, and (15 + 3) / 4
    // * 4 = 16, so one zero byte follows each row.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    std::string bytes = "BM";
    putLittle(bytes, unsigned(54 + rowBytes * height), 4);
    putLittle(bytes, 0, 4);
    putLittle(bytes, 54, 4);
    putLittle(bytes, 40, 4);
    putLittle(bytes, unsigned(width), 4);
    // A negative height marks rows stored top first. The cast keeps its two's complement bits: -4
    // is written as FC FF FF FF.
    putLittle(bytes, unsigned(topDown ? -height : height), 4);
    putLittle(bytes, 1, 2);
    putLittle(bytes, 24, 2);
    putLittle(bytes, 0, 4);
    putLittle(bytes, unsigned(rowBytes * height), 4);
    putLittle(bytes, 2835, 4);
    putLittle(bytes, 2835, 4);
    putLittle(bytes, 0, 4);
    putLittle(bytes, 0, 4);
    for (int i = 0; i < height; ++i) {
        // With height 3 the rows go out as 2, 1, 0, or as 0, 1, 2 when topDown.
        int row = topDown ? i : height - 1 - i;
        const unsigned char* pixel = pixels.data() + size_t(row) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, pixel += 3) {
            // BMP stores blue, green, red.
            bytes += char(pixel[2]);
            bytes += char(pixel[1]);
            bytes += char(pixel[0]);
        }
        bytes.append(size_t(rowBytes - width * 3), '\0');
    }
    return bytes;
}

// A splitRow of 0 or less gives the bottom colour throughout, one of height or more the top
// colour.
std::vector<unsigned char> twoBandPicture(int width, int height, int splitRow, const unsigned char top[3],
                                          const unsigned char bottom[3])
{
    std::vector<unsigned char> pixels;
    pixels.reserve(size_t(width) * size_t(height) * 3);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) pixels.push_back(row < splitRow ? top[c] : bottom[c]);
    return pixels;
}

namespace {

// libpng calls this many times per file, with a piece of the output each time, so it must append.
// The io pointer is encodePng's own string.
void appendToString(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Without a flush function libpng would use its default, which takes the io pointer for a FILE.
void noFlush(png_structp) {}

}  // namespace

std::string encodePng(int width, int height, const std::vector<unsigned char>& pixels, PngLayout layout,
                      bool interlaced)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here. What was written so far is dropped and the
    // caller gets an empty string.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &bytes, appendToString, noFlush);
    const int colourType = layout == PngLayout::rgb8         ? PNG_COLOR_TYPE_RGB
                           : layout == PngLayout::rgba16     ? PNG_COLOR_TYPE_RGB_ALPHA
                           : layout == PngLayout::grey8      ? PNG_COLOR_TYPE_GRAY
                           : layout == PngLayout::greyAlpha8 ? PNG_COLOR_TYPE_GRAY_ALPHA
                                                             : PNG_COLOR_TYPE_PALETTE;
    const int bitDepth = layout == PngLayout::rgba16 ? 16 : 8;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);

    // Each row in the layout's own bytes.
    std::vector<png_color> palette;
    std::vector<std::vector<unsigned char>> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::vector<unsigned char>& row = rows[size_t(y)];
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
            switch (layout) {
            case PngLayout::rgb8:
                row.insert(row.end(), p, p + 3);
                break;
            case PngLayout::rgba16:
                // Doubling the byte spreads 8 bits over the full 16-bit range (0x80 becomes
                // 0x8080, 0xFF becomes 0xFFFF), and with equal halves the byte order doesn't
                // matter.
                for (int c = 0; c < 3; ++c) row.insert(row.end(), {p[c], p[c]});
                row.insert(row.end(), {255, 255});
                break;
            case PngLayout::grey8:
                row.push_back(p[0]);
                break;
            case PngLayout::greyAlpha8:
                row.insert(row.end(), {p[0], 255});
                break;
            case PngLayout::palette8: {
                // A colour's index is its place in order of first appearance: pixels red, blue,
                // red give 0, 1, 0.
                size_t index = 0;
                while (index < palette.size() &&
                       (palette[index].red != p[0] || palette[index].green != p[1] || palette[index].blue != p[2]))
                    ++index;
                if (index == palette.size()) palette.push_back(png_color{p[0], p[1], p[2]});
                row.push_back((unsigned char)index);
                break;
            }
            }
        }
    }
    // The palette is complete only after all rows are converted, yet it must be set before
    // png_write_info, which writes it ahead of the image data.
    if (layout == PngLayout::palette8) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_write_info(png, info);
    // png_write_image wants all rows at once, as an interlaced file goes over them in several
    // passes. The rows no longer change, so the pointers stay valid.
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::unique_ptr<Picture> pictureOf(PictureResult read)
{
    if (!read) return nullptr;
    return std::make_unique<Picture>(std::move(read.picture));
}
