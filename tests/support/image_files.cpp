// Picture encoders for test fixtures: JPEG through libjpeg's compressor, BMP by hand.
#include "support/image_files.h"

#include <cstdio>
#include <cstdlib>

std::string encodeJpeg(int width, int height, const std::vector<unsigned char>& pixels, J_COLOR_SPACE space,
                       int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = size_t(width) * size_t(info.input_components);
    while (info.next_scanline < info.image_height) {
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

void putLittle(std::string& bytes, unsigned value, int count)
{
    for (int i = 0; i < count; ++i) bytes += char((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string encodeBmp(int width, int height, const std::vector<unsigned char>& pixels, bool topDown)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    std::string bytes = "BM";
    putLittle(bytes, unsigned(54 + rowBytes * height), 4);
    putLittle(bytes, 0, 4);
    putLittle(bytes, 54, 4);
    putLittle(bytes, 40, 4);
    putLittle(bytes, unsigned(width), 4);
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
        int row = topDown ? i : height - 1 - i;
        const unsigned char* pixel = pixels.data() + size_t(row) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, pixel += 3) {
            bytes += char(pixel[2]);
            bytes += char(pixel[1]);
            bytes += char(pixel[0]);
        }
        bytes.append(size_t(rowBytes - width * 3), '\0');
    }
    return bytes;
}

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
