// Raw images to PNG (libpng) and JPEG (libjpeg). The encoders' error handlers
// longjmp back into the small functions that own the setjmp; no object with a
// destructor lives across them.
#include "raw_convert.h"

#include "platform/file_access.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

// Reads headerless RGB data and encodes it as PNG or JPEG; file functions return false and
// describe the failure in a problem text. The raw data carries no dimensions, so they come from a
// WxH text or from defaults, and reading accepts them only if they match the file's length
// exactly. Both writers pass their encoder to one shared routine that fills a temporary file and
// renames it once everything succeeded, so a failed encoding leaves an existing target as it was.
bool parseRawSize(const std::string& text, int& width, int& height)
{
    const char* s = text.c_str();
    char* end = nullptr;
    long w = std::strtol(s, &end, 10);
    // strtol would also take leading blanks and a sign, so the first character must be a digit:
    // "+8x6" is refused.
    if (end == s || (*end != 'x' && *end != 'X') || !(*s >= '0' && *s <= '9')) return false;
    const char* h0 = end + 1;
    // The same rule for the height, which also rejects "800x" with nothing after the x.
    if (!(*h0 >= '0' && *h0 <= '9')) return false;
    long h = std::strtol(h0, &end, 10);
    if (*end != '\0') return false;
    // The range is tested on the long values, before they are narrowed to int. The results are set
    // only after every test, so a refused text leaves the caller's values unchanged.
    if (w < 1 || h < 1 || w > largestRawSide || h > largestRawSide) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

void defaultRawSize(const std::string& path, int configuredWidth, int configuredHeight, int& width, int& height)
{
    size_t slash = path.find_last_of('/');
    // Only the last path component counts: maps/spheremap1.raw is a sphere map, spheremaps/a.raw
    // isn't.
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.compare(0, 9, "spheremap") == 0) {
        width = height = 256;
    } else {
        width = configuredWidth;
        height = configuredHeight;
    }
}

bool readRawImage(const std::string& path, int width, int height, RawImage& image, std::string& problem)
{
    if (width < 1 || height < 1 || width > largestRawSide || height > largestRawSide) {
        problem = path + ": size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
        return false;
    }
    std::FILE* file = openFile(path.c_str(), "rb");
    if (!file) {
        problem = path + ": can't open";
        return false;
    }
    // Three bytes per pixel without row padding: 256x256 needs 196608 bytes.
    const long expected = static_cast<long>(width) * height * 3;
    // Stays -1 when the seek fails, which can't equal the positive expected size, so that failure
    // leaves through the mismatch below.
    long actual = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) actual = std::ftell(file);
    if (actual != expected) {
        std::fclose(file);
        problem = path + ": " + std::to_string(actual) + " bytes, but " + std::to_string(width) + "x" +
                  std::to_string(height) + " RGB needs " + std::to_string(expected) +
                  " (give the size with --size WxH)";
        return false;
    }
    // Measuring the length left the position at the end of the file.
    std::rewind(file);
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(expected), 0);
    bool good = std::fread(image.pixels.data(), 1, image.pixels.size(), file) == image.pixels.size();
    std::fclose(file);
    if (!good) problem = path + ": read error";
    return good;
}

namespace {

// libpng requires that an error handler doesn't return, so this jumps to the setjmp in encodePng.
void pngError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
// Takes the place of libpng's default handler, which prints warnings to stderr.
void pngWarning(png_structp, png_const_charp) {}

// The libpng calls; returns false when libpng reported an error.
bool encodePng(std::FILE* file, const RawImage& image, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Errors in the calls below come back here with a nonzero value. png and info are not changed
    // between this point and such a jump, so both can still be used for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct JpegErrorManager {
    // Must stay the first member: jpegError receives a pointer to it and casts that to the whole
    // structure to reach escape.
    jpeg_error_mgr standard;
    jmp_buf escape;
};

void jpegError(j_common_ptr info) { longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->escape, 1); }

// The libjpeg calls; returns false when libjpeg reported an error.
bool encodeJpeg(std::FILE* file, const RawImage& image, int quality)
{
    jpeg_compress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.standard);
    // The standard error_exit ends the process. The replacement, and the setjmp it jumps to, have
    // to be in place before jpeg_create_compress, which can already raise errors.
    errors.standard.error_exit = jpegError;
    if (setjmp(errors.escape)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Picks its defaults from the input colour space, so that must be set before; the quality
    // comes after, or the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = static_cast<size_t>(image.width) * 3;
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() + info.next_scanline * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Writes to path + ".part" with `encode`, then renames it over `path`.
template <typename Encode>
bool writeReplacing(const std::string& path, std::string& problem, Encode encode)
{
    const std::string temporary = path + ".part";
    std::FILE* file = openFile(temporary.c_str(), "wb");
    if (!file) {
        problem = path + ": can't create " + temporary;
        return false;
    }
    bool good = encode(file);
    // fclose stands first so that the file is closed even when encoding failed. Its result counts
    // too, since buffered bytes may only be written at that point.
    good = std::fclose(file) == 0 && good;
    // Replaces an existing file of that name on every system (C's rename does not on Windows).
    std::error_code error;
    // The file is closed by now, which Windows needs for a rename.
    if (good) std::filesystem::rename(systemPath(temporary), systemPath(path), error);
    good = good && !error;
    if (!good) {
        removeFile(temporary.c_str());
        problem = path + ": write failed";
    }
    return good;
}

}  // namespace

bool writePng(const std::string& path, const RawImage& image, std::string& problem)
{
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    // libpng takes one pointer per row; row k starts k * width * 3 bytes into the pixels. The
    // table is built here so that its vector lies outside the function the error jump returns to.
    // The cast is only for the parameter type.
    for (int k = 0; k < image.height; ++k)
        rows[k] = const_cast<png_bytep>(image.pixels.data() + static_cast<size_t>(k) * image.width * 3);
    return writeReplacing(
        path, problem, [&](std::FILE* file) { return encodePng(file, image, rows.data()) && std::fflush(file) == 0; });
}

bool writeJpeg(const std::string& path, const RawImage& image, int quality, std::string& problem)
{
    // Flushing inside the callback makes a late write error count as a failed encoding, so the
    // rename doesn't happen.
    return writeReplacing(path, problem,
                          [&](std::FILE* file) { return encodeJpeg(file, image, quality) && std::fflush(file) == 0; });
}
