// Radiance HDR: read by our own bounded reader, written through
// stb_image_write. stb_image's reader is not used: a run count of 0 (or a
// run of 0) never advances its row, so a few hostile bytes stall it forever.
#include "images/hdr_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// Counts all header lines together, line ends and size line included, so input without line breaks
// can't grow the string without end.
constexpr size_t maxHeaderBytes = 64 * 1024;

// Measures from the current position to the end and goes back there, so the caller can read on.
// Returns -1 when the file can't be measured, which makes decodeHdr skip its size check.
long remainingBytes(std::FILE* file)
{
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    if (std::fseek(file, start, SEEK_SET) != 0) return -1;
    return end < start ? -1 : end - start;
}

// One header line without its line end; false at the end of the file or
// past the header's byte limit.
bool readLine(std::FILE* file, std::string& line, size_t& headerBytes)
{
    line.clear();
    // c is an int so that a 0xFF byte stays distinct from EOF. Text that ends without a line break
    // counts as a failure, not as a last line.
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (++headerBytes > maxHeaderBytes) return false;
        if (c == '\n') return true;
        line += char(c);
    }
    return false;
}

// A byte source over the file that notes when it ran out.
struct Bytes {
    std::FILE* file;
    bool ended = false;
    // Returns 0 once the file has run out and leaves ended set, so a caller may read several bytes
    // and test the flag once before using them.
    int next()
    {
        const int c = std::fgetc(file);
        if (c == EOF) ended = true;
        return c == EOF ? 0 : c;
    }
};

// One row of RGBE pixels, run-length coded or flat; false when the data
// ends early or a run leaves its row.
bool readRow(Bytes& in, int width, unsigned char* rgbe, std::string& problem)
{
    const int a = in.next(), b = in.next(), c = in.next(), d = in.next();
    if (in.ended) {
        problem = "the file ends before its last row";
        return false;
    }
    // A run-length row opens with 2, 2 and its width in two bytes, high byte first; the width fits
    // 15 bits, so the top bit of c must be clear. Bytes 2, 2, 4, 0 announce 1024 pixels.
    if (width < 8 || width > 32767 || a != 2 || b != 2 || (c & 0x80)) {
        // A flat row: these four bytes are its first pixel.
        rgbe[0] = (unsigned char)a, rgbe[1] = (unsigned char)b, rgbe[2] = (unsigned char)c, rgbe[3] = (unsigned char)d;
        if (width > 1 && std::fread(rgbe + 4, 4, size_t(width - 1), in.file) != size_t(width - 1)) {
            problem = "the file ends before its last row";
            return false;
        }
        return true;
    }
    if (((c << 8) | d) != width) {
        problem = "a run-length row of " + std::to_string((c << 8) | d) + " pixels in a picture " +
                  std::to_string(width) + " wide";
        return false;
    }
    // The four channels follow one another, each complete for the whole row, and are interleaved
    // here: channel 1 of pixel 5 goes to byte 21.
    for (int channel = 0; channel < 4; ++channel)
        for (int x = 0; x < width;) {
            int count = in.next();
            // A count above 128 repeats one byte, a lower one announces that many separate bytes:
            // 131 is a run of 3, 5 is followed by 5 values, and 128 is still 128 values.
            const bool run = count > 128;
            if (run) count -= 128;
            // A count of 0 would leave x where it is and the loop would never end; one beyond the
            // pixels left would write outside the row. Since next() gives 0 at the end of the
            // file, a cut before a count stops here as well.
            if (count == 0 || count > width - x) {
                problem = "a run-length count of " + std::to_string(count) + " where " + std::to_string(width - x) +
                          " pixels of the row are left";
                return false;
            }
            if (run) {
                const unsigned char value = (unsigned char)in.next();
                for (int k = 0; k < count; ++k) rgbe[size_t(x + k) * 4 + size_t(channel)] = value;
            } else {
                for (int k = 0; k < count; ++k) rgbe[size_t(x + k) * 4 + size_t(channel)] = (unsigned char)in.next();
            }
            // Zeros may already have been stored for the missing bytes, but the caller drops the
            // row on false.
            if (in.ended) {
                problem = "the file ends before its last row";
                return false;
            }
            x += count;
        }
    return true;
}

// stb_image_write calls this for each piece of its output, in order; context is the vector that
// writeHdrFile passes in.
void appendBytes(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    bytes->insert(bytes->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

}  // namespace

PictureResult decodeHdr(std::FILE* file, PictureLimits limits)
{
    PictureResult result;
    // Taken before the first read, so the count includes the header, and the size check below errs
    // on the side of accepting.
    result.fileBytes = remainingBytes(file);
    std::string line;
    size_t headerBytes = 0;
    if (!readLine(file, line, headerBytes) || line.compare(0, 2, "#?") != 0)
        return refusedPicture(PictureRefusal::notPicture, "not a Radiance HDR picture (no #? line)");
    for (;;) {
        if (!readLine(file, line, headerBytes))
            return refusedPicture(PictureRefusal::notPicture, "the header does not end in an empty line");
        if (line.empty()) break;
        // A header without a FORMAT line is accepted, and lines with other keys are passed over.
        if (line.compare(0, 7, "FORMAT=") == 0 && line != "FORMAT=32-bit_rle_rgbe")
            return refusedPicture(PictureRefusal::unsupported,
                                  "its pixels are " + line.substr(7) + "; only 32-bit_rle_rgbe is read");
    }
    if (!readLine(file, line, headerBytes))
        return refusedPicture(PictureRefusal::notPicture, "the file ends before its size line");
    char sign = 0;
    long long height = 0, width = 0;
    char tail = 0;
    // tail catches anything after the width: "-Y 480 +X 640" fills 3 fields, while one more
    // character makes it 4 and the line is refused.
    const int fields = std::sscanf(line.c_str(), "%cY %lld +X %lld%c", &sign, &height, &width, &tail);
    if (fields != 3 || (sign != '-' && sign != '+'))
        return refusedPicture(PictureRefusal::unsupported,
                              "its size line \"" + line.substr(0, 40) + "\" is not \"-Y height +X width\"");
    // Clamped only so that a refusal can report the sides as int; the checks below use the full
    // values.
    result.width = int(std::clamp<long long>(width, 0, 0x7FFFFFFF));
    result.height = int(std::clamp<long long>(height, 0, 0x7FFFFFFF));
    const std::string sides = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width < 1 || height < 1) return refusedPicture(PictureRefusal::damaged, "it claims " + sides);
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels) {
        result.refusal = PictureRefusal::tooLarge;
        result.cause = "the picture is " + sides + ", more than " + std::to_string(limits.maxSide) + " a side or " +
                       std::to_string(limits.maxPixels) + " in all";
        return result;
    }
    // The smallest row is a run-length one: 4 bytes of header and two bytes
    // for every 127 pixels of each of its four channels.
    const long long smallestRow = std::min<long long>(4 + 8LL * ((width + 126) / 127), 4LL * width);
    // For 1000 x 1000 pixels the smallest row is 4 + 8 * 8 = 68 bytes, so a file under 68000 bytes
    // is refused. At a width of 2 the flat row is smaller, 8 bytes against 12. An unknown size of
    // -1 skips the check.
    if (result.fileBytes >= 0 && height * smallestRow > result.fileBytes) {
        result.refusal = PictureRefusal::claimsMore;
        result.cause = "it claims " + sides + ", more than its " + std::to_string(result.fileBytes) + " bytes can hold";
        return result;
    }
    if (!allocatePicture(result.picture, int(width), int(height), SampleType::float32))
        return refusedPicture(PictureRefusal::noMemory, "no memory for the decoded picture");
    std::vector<unsigned char> rgbe(size_t(width) * 4);
    // Reading goes on right after the size line's end. The one row buffer above is refilled for
    // every row.
    Bytes in{file};
    for (long long j = 0; j < height; ++j) {
        std::string problem;
        if (!readRow(in, int(width), rgbe.data(), problem)) {
            PictureResult refused = refusedPicture(PictureRefusal::damaged, problem);
            // The refusal is a new result, so the sides are copied over for the caller to report.
            refused.width = result.width, refused.height = result.height;
            return refused;
        }
        // "-Y" stores the top row first; the picture holds the bottom row first.
        float* out = reinterpret_cast<float*>(result.picture.row(int(sign == '-' ? height - 1 - j : j)));
        for (long long i = 0; i < width; ++i) {
            const unsigned char* p = &rgbe[size_t(i) * 4];
            // The shared exponent is biased by 128, and 8 more turn the byte into a fraction.
            // Bytes 128, 64, 0 with exponent 129 scale by 1/128 to 1.0, 0.5 and 0. An exponent of
            // 0 means black.
            const float scale = p[3] ? std::ldexp(1.0f, int(p[3]) - 136) : 0.0f;
            for (int k = 0; k < 3; ++k) out[i * 3 + k] = float(p[k]) * scale;
        }
    }
    return result;
}

RawWriteResult writeHdrFile(const std::string& name, const Picture& linear)
{
    if (linear.sampleType != SampleType::float32 || linear.width < 1 || linear.height < 1)
        return RawWriteResult::notWritten;
    std::vector<float> topFirst(size_t(linear.width) * size_t(linear.height) * 3);
    const size_t rowBytes = size_t(linear.rowBytes);
    // The encoder takes tightly packed rows, top row first, so rowBytes must equal width * 12
    // here.
    for (int y = 0; y < linear.height; ++y)
        std::memcpy(reinterpret_cast<unsigned char*>(topFirst.data()) + size_t(y) * rowBytes,
                    linear.row(linear.height - 1 - y), rowBytes);
    std::vector<unsigned char> encoded;
    // Encoding goes to memory first, so a failure returns before writeRawImageFile is called.
    if (!stbi_write_hdr_to_func(appendBytes, &encoded, linear.width, linear.height, 3, topFirst.data()))
        return RawWriteResult::notWritten;
    return writeRawImageFile(name, encoded.data(), encoded.size());
}
