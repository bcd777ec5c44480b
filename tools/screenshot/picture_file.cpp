// Frame read-back, box-filter shrinking and PNG reading and writing.
#include "picture_file.h"

#include <GL/gl.h>
#include <png.h>

#include <algorithm>

// Needs a current GL context, because glReadPixels reads from that context's read buffer.
Picture readFramePicture(int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    std::vector<unsigned char> bottomFirst(size_t(width) * size_t(height) * 3);
    // GL pads rows to 4 bytes by default: a width of 801 gives 2403 bytes, padded to 2404, which
    // would skew the rows and overrun the tightly sized buffer. The setting stays in force
    // afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomFirst.data());
    // GL gives the bottom row first.
    picture.rgb.resize(bottomFirst.size());
    size_t row = size_t(width) * 3;
    // At height 600, output row 0 comes from GL row 599 and output row 599 from GL row 0.
    for (int y = 0; y < height; ++y)
        std::copy(bottomFirst.begin() + long(row * size_t(height - 1 - y)),
                  bottomFirst.begin() + long(row * size_t(height - y)), picture.rgb.begin() + long(row * size_t(y)));
    return picture;
}

// The factor must be at least 1. Columns and rows that don't fill a block are dropped: 801 x 600
// by 2 gives 400 x 300.
Picture shrinkPicture(const Picture& picture, int factor)
{
    Picture small;
    small.width = picture.width / factor;
    small.height = picture.height / factor;
    small.rgb.assign(size_t(small.width) * size_t(small.height) * 3, 0);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum +=
                            picture
                                .rgb[(size_t(y * factor + dy) * size_t(picture.width) + size_t(x * factor + dx)) * 3 +
                                     size_t(channel)];
                // Adding half the divisor rounds to nearest: with factor 2, a sum of 11 gives (11
                // + 2) / 4 = 3, where plain division gives 2.
                small.rgb[(size_t(y) * size_t(small.width) + size_t(x)) * 3 + size_t(channel)] =
                    (unsigned char)((sum + factor * factor / 2) / (factor * factor));
            }
    return small;
}

bool writePng(const std::string& path, const Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    // The zero row stride tells libpng that rows are packed without padding, as Picture keeps
    // them.
    bool written = png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

bool readPng(const std::string& path, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Replaces the format found in the file, so libpng converts to RGB on reading; PNG_IMAGE_SIZE
    // below depends on it too.
    image.format = PNG_FORMAT_RGB;
    // Pictures here are screen-sized; anything far larger is not one of ours.
    if (image.width == 0 || image.height == 0 || image.width > 8192 || image.height > 8192) {
        png_image_free(&image);
        return false;
    }
    // From here on the caller's picture is overwritten, even if decoding then fails.
    picture.width = int(image.width);
    picture.height = int(image.height);
    // With no background colour given, libpng blends transparent pixels onto what the buffer
    // holds, so the zeros make them black.
    picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    bool read = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return read;
}
