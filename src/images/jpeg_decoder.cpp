// JPEG decoding through libjpeg with an error manager that returns control to
// the decoder instead of ending the process.
#include "images/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace {

struct ErrorManager {
    jpeg_error_mgr base;  // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];  // libjpeg's text of the error that ended decoding
    int scanLimit = 0;              // set when decoding ended at the scan limit: the limit
};

[[noreturn]] void leaveDecoder(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg pads a file that ends early with grey and only warns; such a file is
// damaged, so it is refused like any other decoding error. Other warnings
// (stray bytes between markers and the like) leave a usable picture.
void noteWarning(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) leaveDecoder(info);
}

// The program has no console: libjpeg's text goes nowhere.
void dropMessage(j_common_ptr) {}

// Called by libjpeg as it works through the file: a file with more scans than
// any real picture needs is damaged (each scan costs a pass over the whole
// picture, so thousands of them would stall the program for minutes).
void limitScans(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    const int limit = jpegScanLimit(decompress->image_width, decompress->image_height);
    if (decompress->input_scan_number > limit) {
        // libjpeg has no error of its own here: its last message is a trace line.
        auto* errors = reinterpret_cast<ErrorManager*>(info->err);
        errors->scanLimit = limit;
        std::longjmp(errors->jump, 1);
    }
}

enum class Decode { ok, notJpeg, damaged, cmyk, tooLarge, noMemory };

struct Decoded {
    unsigned char* pixels;
    int width;
    int height;
    char problem[JMSG_LENGTH_MAX];  // libjpeg's message for a damaged file
    bool headerRead;                // jpeg_read_header returned
    int scanLimit;                  // the scan limit, when decoding ended there
};

// All libjpeg calls live here. Nothing with a destructor is alive in this
// frame, so the error manager's longjmp back to the setjmp below skips nothing;
// the two buffers are volatile so that their values survive the jump.
Decode runDecoder(FILE* file, PictureLimits limits, Decoded* out)
{
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    ErrorManager errors;
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof progress);
    progress.progress_monitor = limitScans;
    errors.message[0] = '\0';
    unsigned char* volatile pixels = nullptr;
    JSAMPROW* volatile rows = nullptr;

    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leaveDecoder;
    errors.base.emit_message = noteWarning;
    errors.base.output_message = dropMessage;
    if (setjmp(errors.jump)) {
        std::memcpy(out->problem, errors.message, sizeof out->problem);
        out->scanLimit = errors.scanLimit;
        out->width = int(info.image_width);
        out->height = int(info.image_height);
        jpeg_destroy_decompress(&info);
        std::free(rows);
        std::free(pixels);
        return out->headerRead ? Decode::damaged : Decode::notJpeg;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    out->headerRead = true;

    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return Decode::cmyk;
    }
    if (info.image_width > JDIMENSION(limits.maxSide) || info.image_height > JDIMENSION(limits.maxSide) ||
        (long long)info.image_width * info.image_height > limits.maxPixels) {
        out->width = int(info.image_width);
        out->height = int(info.image_height);
        jpeg_destroy_decompress(&info);
        return Decode::tooLarge;
    }
    // Greyscale files are expanded to RGB by the library.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return Decode::damaged;
    }

    const size_t width = info.output_width;
    const size_t height = info.output_height;
    const size_t rowBytes = width * 3;
    pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    rows = static_cast<JSAMPROW*>(std::malloc(height * sizeof(JSAMPROW)));
    if (!pixels || !rows) {
        jpeg_destroy_decompress(&info);
        std::free(rows);
        std::free(pixels);
        return Decode::noMemory;
    }
    // Decoded row i lands in buffer row height - 1 - i: the picture's bottom
    // row comes first without a second buffer.
    for (size_t i = 0; i < height; ++i) rows[i] = pixels + (height - 1 - i) * rowBytes;
    while (info.output_scanline < info.output_height) {
        JDIMENSION got =
            jpeg_read_scanlines(&info, rows + info.output_scanline, info.output_height - info.output_scanline);
        if (got == 0) {  // a stdio source never suspends; guard against looping anyway
            jpeg_destroy_decompress(&info);
            std::free(rows);
            std::free(pixels);
            return Decode::damaged;
        }
    }
    std::free(rows);
    rows = nullptr;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);

    out->pixels = pixels;
    out->width = int(width);
    out->height = int(height);
    return Decode::ok;
}

}  // namespace

int jpegScanLimit(long long width, long long height)
{
    const long long pixels = width * height;
    if (pixels <= 0) return maxJpegScans;
    const long long byWork = maxJpegScanPixels / pixels;
    return byWork < 1 ? 1 : byWork > maxJpegScans ? maxJpegScans : int(byWork);
}

PictureResult decodeJpeg(std::FILE* file, PictureLimits limits)
{
    Decoded decoded{nullptr, 0, 0, {}, false, 0};
    const Decode outcome = runDecoder(file, limits, &decoded);
    PictureResult result;
    result.width = decoded.width;
    result.height = decoded.height;
    switch (outcome) {
    case Decode::ok:
        result.picture.width = decoded.width;
        result.picture.height = decoded.height;
        result.picture.rowBytes = decoded.width * 3;
        result.picture.pixels.reset(decoded.pixels);
        break;
    case Decode::cmyk:
        result.refusal = PictureRefusal::unsupported;
        result.cause = "it is a CMYK picture; only RGB and greyscale can be shown";
        break;
    case Decode::tooLarge:
        result.refusal = PictureRefusal::tooLarge;
        result.cause = "the picture is " + std::to_string(decoded.width) + " x " + std::to_string(decoded.height) +
                       " pixels, more than " + std::to_string(limits.maxSide) + " a side";
        break;
    case Decode::noMemory:
        result.refusal = PictureRefusal::noMemory;
        result.cause = "no memory for the decoded picture";
        break;
    case Decode::notJpeg:
    case Decode::damaged:
        result.refusal = outcome == Decode::notJpeg ? PictureRefusal::notPicture : PictureRefusal::damaged;
        if (decoded.scanLimit > 0) {
            result.cause = "it has more than " + std::to_string(decoded.scanLimit) + " scans, the most a " +
                           std::to_string(decoded.width) + " x " + std::to_string(decoded.height) +
                           " picture may have (" + std::to_string(maxJpegScans) +
                           " at most, and no more than make 64 passes over " + std::to_string(maxJpegSide) + " x " +
                           std::to_string(maxJpegSide) + " pixels)";
        } else {
            // The decoder's own words say what is wrong.
            result.cause = decoded.problem[0] ? decoded.problem : "libjpeg refused it";
        }
        break;
    }
    return result;
}
