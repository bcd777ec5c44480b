// JPEG through libjpeg (standard error handling is fine in a generator: a
// failure ends it), BMP by hand.
#include "image_files.h"

#include <cstdio>

#include <jpeglib.h>

// Moves pictures between memory and disk one row at a time. For JPEG, a libjpeg object is created,
// configured, started, fed or drained by scanline, finished and destroyed in that order, while the
// file stays open around it. The BMP writer puts out header and pixels byte by byte. Both writers
// take their final result from fclose, because buffered bytes may reach the disk only there.
bool writeJpeg(const std::string& path, const Picture& picture, int quality)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(picture.width);
    info.image_height = JDIMENSION(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality follows
    // because the defaults would reset it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(picture.at(0, int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

bool readJpeg(const std::string& path, Picture& picture)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Reading the header picks a default output colour space, so the RGB request has to follow it
    // and precede the start, which also settles output_width and output_height.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    picture = Picture(int(info.output_width), int(info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.at(0, int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

namespace {

// Writes the low count bytes, lowest first, whatever the machine's byte order: 54 in 4 bytes
// becomes 54, 0, 0, 0.
void putLittle(FILE* file, unsigned value, int count)
{
    for (int i = 0; i < count; ++i) std::fputc(int((value >> (8 * i)) & 0xFF), file);
}

}  // namespace

bool writeBmp(const std::string& path, const Picture& picture)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    // BMP rows are padded to a multiple of 4 bytes: width 5 has 15 bytes, (15 + 3) / 4 * 4 = 16,
    // so one pad byte follows.
    const unsigned rowBytes = unsigned(picture.width * 3 + 3) / 4 * 4;
    const unsigned imageBytes = rowBytes * unsigned(picture.height);
    std::fputs("BM", file);
    putLittle(file, 54 + imageBytes, 4);
    putLittle(file, 0, 4);
    putLittle(file, 54, 4);
    putLittle(file, 40, 4);                        // info header: size, width, height, planes, bits,
    putLittle(file, unsigned(picture.width), 4);   // no compression, image bytes,
    putLittle(file, unsigned(picture.height), 4);  // 72 dpi, no palette
    putLittle(file, 1, 2);
    putLittle(file, 24, 2);
    putLittle(file, 0, 4);
    putLittle(file, imageBytes, 4);
    putLittle(file, 2835, 4);
    putLittle(file, 2835, 4);
    putLittle(file, 0, 4);
    putLittle(file, 0, 4);
    for (int row = picture.height - 1; row >= 0; --row) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.at(x, row);
            // BMP stores blue first, the reverse of the picture's order.
            std::fputc(p[2], file);
            std::fputc(p[1], file);
            std::fputc(p[0], file);
        }
        for (unsigned pad = unsigned(picture.width * 3); pad < rowBytes; ++pad) std::fputc(0, file);
    }
    return std::fclose(file) == 0;
}
