// Windows BMP files read by the program itself: the header is checked against
// the file's length before anything is reserved, every pixel and palette read
// is bounded by the file, and all arithmetic on header fields is in 64 bits.
#include "images/bmp_decoder.h"

#include "platform/file_access.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t fileHeaderBytes = 14;
constexpr uint32_t coreHeaderBytes = 12;  // OS/2 1.x: 16-bit sides, 3-byte palette entries
constexpr uint32_t infoHeaderBytes = 40;
constexpr uint32_t largestHeaderBytes = 124;  // the version 5 header

enum Compression : uint32_t { plainRows = 0, rle8 = 1, rle4 = 2, bitFields = 3, alphaBitFields = 6 };

uint32_t little32(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint32_t little16(const unsigned char* bytes) { return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8; }

// One colour channel of a 16- or 32-bit pixel: where its bits are and how many.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint64_t largest = 0;  // the channel's value at full intensity; 0 for an empty mask
};

Channel makeChannel(uint32_t mask)
{
    Channel channel;
    channel.mask = mask;
    // An empty mask has no lowest set bit, so the search below would never stop; the channel keeps
    // largest at 0 and reads as 0.
    if (mask == 0) return channel;
    while (!((mask >> channel.shift) & 1u)) ++channel.shift;
    // For mask 0x7C00 the shift is 10 and bits is 31, so largest stops at 31. A mask with gaps,
    // such as 101 in binary, gets 7, so no value can exceed it. Being 64 bits wide, largest also
    // holds a full 32-bit mask.
    uint64_t bits = mask >> channel.shift;
    channel.largest = 1;
    while (channel.largest < bits) channel.largest = channel.largest << 1 | 1;
    return channel;
}

unsigned char channelValue(uint32_t pixel, const Channel& channel)
{
    if (channel.largest == 0) return 0;
    uint64_t value = (pixel & channel.mask) >> channel.shift;
    // Scales to 0..255, rounded to nearest by adding half the divisor: 16 of 31 gives (4080 + 15)
    // / 31 = 132, and 31 gives 255.
    return static_cast<unsigned char>((value * 255 + channel.largest / 2) / channel.largest);
}

struct Header {
    long long width = 0;
    long long height = 0;  // always positive; topDown says where the first row goes
    bool topDown = false;
    uint32_t bitsPerPixel = 0;
    uint32_t compression = plainRows;
    uint64_t pixelOffset = 0;
    uint64_t pixelBytes = 0;  // the pixel data the header claims (0: up to the end of the file)
    Channel red, green, blue;
    unsigned char palette[256][3] = {};  // entries past the file's own are black
};

// Reads and checks everything the header claims. Returns the reason for
// refusing the file, or an empty string.
std::string readHeader(const unsigned char* bytes, size_t size, Header& header)
{
    // 18 bytes reach just past the header-size field at byte 14, so the fields read before the
    // next length check lie inside the file.
    if (size < fileHeaderBytes + 4) return "the file is too short for a BMP header";
    if (bytes[0] != 'B' || bytes[1] != 'M') return "it is not a BMP file";
    header.pixelOffset = little32(bytes + 10);
    const uint32_t infoBytes = little32(bytes + 14);
    if (infoBytes != coreHeaderBytes && (infoBytes < infoHeaderBytes || infoBytes > largestHeaderBytes))
        return "its header has an unknown size of " + std::to_string(infoBytes) + " bytes";
    // From here on the fixed header fields can be read without more tests: the short form is read
    // up to its 12 bytes, and the long one needs 36 of its 40 or more.
    if (fileHeaderBytes + infoBytes > size) return "the file is too short for its header";
    const unsigned char* info = bytes + fileHeaderBytes;

    uint64_t colours = 0;
    uint64_t paletteEntryBytes = 4;
    if (infoBytes == coreHeaderBytes) {
        // These sides are unsigned 16-bit values, so this form is never top-down; compression
        // stays plainRows.
        header.width = little16(info + 4);
        header.height = little16(info + 6);
        header.bitsPerPixel = little16(info + 10);
        paletteEntryBytes = 3;
    } else {
        // Signed, because a negative height marks rows stored from the top. The 64-bit field lets
        // the lowest value, -2147483648, be negated below without overflow.
        header.width = int32_t(little32(info + 4));
        header.height = int32_t(little32(info + 8));
        header.bitsPerPixel = little16(info + 14);
        header.compression = little32(info + 16);
        header.pixelBytes = little32(info + 20);
        colours = little32(info + 32);
    }
    if (header.height < 0) {
        header.topDown = true;
        header.height = -header.height;
    }
    if (header.width < 1 || header.height < 1 || header.width > maxBmpSide || header.height > maxBmpSide)
        return "the header claims a picture of " + std::to_string(header.width) + " x " +
               std::to_string(header.topDown ? -header.height : header.height) + " pixels";

    const uint32_t depth = header.bitsPerPixel;
    switch (header.compression) {
    case plainRows:
        if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
            return "it has an unsupported depth of " + std::to_string(depth) + " bits per pixel";
        break;
    case rle8:
    case rle4:
        if (depth != (header.compression == rle8 ? 8u : 4u))
            return "its run-length compression does not fit its " + std::to_string(depth) + " bits per pixel";
        // decodeRunLengths counts rows upward from the bottom and doesn't look at topDown.
        if (header.topDown) return "run-length compressed pictures can't be stored top-down";
        break;
    case bitFields:
    case alphaBitFields:
        // The OS/2 2.x header uses these numbers for other compressions.
        if ((depth != 16 && depth != 32) || infoBytes == 64)
            return "its bit fields do not fit its " + std::to_string(depth) + " bits per pixel";
        break;
    default:
        return "it uses an unsupported compression (" + std::to_string(header.compression) + ")";
    }

    // Bit-field masks sit in the longer headers, or just after the 40-byte one.
    uint64_t paletteStart = fileHeaderBytes + infoBytes;
    if (depth == 16 || depth == 32) {
        // Used when the file brings no masks of its own: 5 bits a channel in 16-bit pixels, 8 bits
        // a channel in 32-bit ones.
        uint32_t masks[3] = {depth == 16 ? 0x7C00u : 0xFF0000u, depth == 16 ? 0x03E0u : 0xFF00u,
                             depth == 16 ? 0x001Fu : 0xFFu};
        if (header.compression == bitFields || header.compression == alphaBitFields) {
            const unsigned char* maskBytes = info + 40;
            if (infoBytes == infoHeaderBytes) {
                // The 16-byte form carries a fourth mask; it has to be present but isn't read.
                uint64_t maskLength = header.compression == alphaBitFields ? 16 : 12;
                if (paletteStart + maskLength > size) return "the file ends inside its bit-field masks";
                maskBytes = bytes + paletteStart;
                paletteStart += maskLength;
            } else if (infoBytes < 52) {
                return "its header is too short for bit-field masks";
            }
            for (int i = 0; i < 3; ++i) masks[i] = little32(maskBytes + 4 * i);
        }
        header.red = makeChannel(masks[0]);
        header.green = makeChannel(masks[1]);
        header.blue = makeChannel(masks[2]);
    }
    if (depth <= 8) {
        const uint64_t possible = uint64_t(1) << depth;
        // Zero stands for a full palette, and a larger claim is cut: 300 colours at 4 bits become
        // 16. This keeps the copy inside palette, whose 256 entries suit the deepest indexed
        // format.
        if (colours == 0 || colours > possible) colours = possible;
        if (paletteStart + colours * paletteEntryBytes > size) return "the file ends inside its palette";
        for (uint64_t i = 0; i < colours; ++i) {
            const unsigned char* entry = bytes + paletteStart + i * paletteEntryBytes;
            // Entries lie blue first in the file and are turned to red first, the order setPixel
            // copies.
            header.palette[i][0] = entry[2];
            header.palette[i][1] = entry[1];
            header.palette[i][2] = entry[0];
        }
    }

    // The upper limit also keeps the subtraction below from wrapping.
    if (header.pixelOffset < fileHeaderBytes + infoBytes || header.pixelOffset > size)
        return "its pixel data would start at byte " + std::to_string(header.pixelOffset) + " of " +
               std::to_string(size);
    const uint64_t available = size - header.pixelOffset;
    const std::string claimed = std::to_string(header.width) + " x " + std::to_string(header.height) + " picture";
    if (header.compression == rle8 || header.compression == rle4) {
        if (header.pixelBytes > available)
            return "its header claims " + std::to_string(header.pixelBytes) +
                   " bytes of compressed pixels, the file holds " + std::to_string(available);
        if (header.pixelBytes == 0) header.pixelBytes = available;
    } else {
        // Rows are stored whole, each padded to a multiple of 4 bytes.
        const uint64_t rowBytes = (uint64_t(header.width) * depth + 31) / 32 * 4;
        // Overrides the header's claim with the size the sides require; decodeRows relies on the
        // check below and tests no reads itself.
        header.pixelBytes = rowBytes * uint64_t(header.height);
        if (header.pixelBytes > available) return "the file is too short for its " + claimed;
    }
    return {};
}

void setPixel(Picture& image, long long x, long long row, const unsigned char colour[3])
{
    // Run-length data can point outside the picture through runs and jumps; dropping such pixels
    // here spares the callers a test.
    if (x < 0 || x >= image.width || row < 0 || row >= image.height) return;
    // Three bytes a pixel and no padding between rows: in a picture 10 wide, x = 2 in row 1 starts
    // at byte 36.
    unsigned char* pixel = image.pixels.get() + (size_t(row) * size_t(image.width) + size_t(x)) * 3;
    pixel[0] = colour[0];
    pixel[1] = colour[1];
    pixel[2] = colour[2];
}

void decodeRows(const unsigned char* data, const Header& header, Picture& image)
{
    const uint32_t depth = header.bitsPerPixel;
    // Must agree with the row size readHeader checked. Three pixels of 24 bits are 72 bits,
    // rounded up to 96, so 12 bytes.
    const uint64_t rowBytes = (uint64_t(header.width) * depth + 31) / 32 * 4;
    for (long long fileRow = 0; fileRow < header.height; ++fileRow) {
        const unsigned char* row = data + uint64_t(fileRow) * rowBytes;
        // Bottom-up files store the bottom row first, as the image does.
        const long long imageRow = header.topDown ? header.height - 1 - fileRow : fileRow;
        for (long long x = 0; x < header.width; ++x) {
            unsigned char colour[3];
            if (depth <= 8) {
                const uint64_t bit = uint64_t(x) * depth;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shift 8 - 4 - 4 = 0, the low half. An index stays below 2 to the power
                // of depth, so palette needs no bounds test.
                const unsigned index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
                setPixel(image, x, imageRow, header.palette[index]);
                continue;
            }
            if (depth == 24) {
                const unsigned char* bgr = row + x * 3;
                colour[0] = bgr[2];
                colour[1] = bgr[1];
                colour[2] = bgr[0];
            } else {
                const uint32_t value = depth == 16 ? little16(row + x * 2) : little32(row + x * 4);
                colour[0] = channelValue(value, header.red);
                colour[1] = channelValue(value, header.green);
                colour[2] = channelValue(value, header.blue);
            }
            setPixel(image, x, imageRow, colour);
        }
    }
}

// Run-length data: pairs of (count, index) or an escape (0 then end of row,
// end of picture, a jump, or a run of literal indices padded to two bytes).
// Every step consumes bytes, so the loop ends with the data; pixels that
// would fall outside the picture are dropped. Returns false when the data ends
// before the picture does.
bool decodeRunLengths(const unsigned char* data, uint64_t length, const Header& header, Picture& image)
{
    const bool fourBits = header.compression == rle4;
    uint64_t at = 0;
    long long x = 0, row = 0;
    while (row < header.height) {
        // A step needs two bytes, and at may already stand one past the end when a literal run
        // lacked its padding; this test covers both.
        if (at + 2 > length) return false;
        const unsigned count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            // Only the part of the run inside the row is drawn, so runs past
            // the right edge cost nothing.
            const long long inside = x < header.width ? std::min<long long>(count, header.width - x) : 0;
            for (long long i = 0; i < inside; ++i) {
                // A 4-bit run alternates the two halves of value: count 5 with 0x12 draws 1, 2, 1,
                // 2, 1.
                const unsigned index = fourBits ? (i % 2 == 0 ? value >> 4 : value & 15) : value;
                setPixel(image, x + i, row, header.palette[index]);
            }
            // Moves by the full count even when part was cut off; a run doesn't carry over into
            // the next row.
            x += count;
            continue;
        }
        if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            // An explicit end counts as complete even if rows remain; they keep the black that
            // decodeBmp filled in.
            return true;
        } else if (value == 2) {
            if (at + 2 > length) return false;
            // Both distances are unsigned, so a jump goes only right and up. One past the last row
            // ends the loop and counts as complete.
            x += data[at];
            row += data[at + 1];
            at += 2;
        } else {
            // Five 4-bit indices take (5 + 1) / 2 = 3 bytes, and the step after the loop rounds
            // that to 4. Only the 3 are required to be present.
            const uint64_t literalBytes = fourBits ? (value + 1) / 2 : value;
            if (at + literalBytes > length) return false;
            for (unsigned i = 0; i < value; ++i, ++x) {
                const unsigned index =
                    fourBits ? (i % 2 == 0 ? data[at + i / 2] >> 4 : data[at + i / 2] & 15) : data[at + i];
                setPixel(image, x, row, header.palette[index]);
            }
            at += (literalBytes + 1) / 2 * 2;
        }
    }
    return true;
}

}  // namespace

PictureResult decodeBmp(const unsigned char* bytes, size_t size)
{
    // Value-initialised: unread palette entries are black, and the sides are 0 if readHeader
    // returns early, which the size test below depends on.
    auto header = std::make_unique<Header>();
    PictureResult result;
    result.fileBytes = long(size);
    std::string reason = readHeader(bytes, size, *header);
    if (!reason.empty()) {
        // Repeats readHeader's first two tests to sort its refusals, since it returns only text.
        // The length comes first so that the two letters are read only when present.
        const bool foreign = size < fileHeaderBytes + 4 || bytes[0] != 'B' || bytes[1] != 'M';
        const bool large = header->width > maxBmpSide || header->height > maxBmpSide;
        result.refusal = foreign ? PictureRefusal::notPicture
                         : large ? PictureRefusal::tooLarge
                                 : PictureRefusal::damaged;
        result.cause = reason;
        return result;
    }
    result.width = int(header->width);
    result.height = int(header->height);
    if (!allocatePicture(result.picture, result.width, result.height)) {
        result.refusal = PictureRefusal::noMemory;
        result.cause = "there is no memory for its " + std::to_string(header->width) + " x " +
                       std::to_string(header->height) + " pixels";
        return result;
    }
    // Pixels that runs skip, and those that would fall outside, stay black.
    std::memset(result.picture.pixels.get(), 0, result.picture.byteCount());
    const unsigned char* data = bytes + header->pixelOffset;
    if (header->compression == rle8 || header->compression == rle4) {
        if (!decodeRunLengths(data, header->pixelBytes, *header, result.picture)) {
            // The half-filled picture is given up, so this refusal carries no pixels; width and
            // height stay set.
            result.picture = Picture();
            result.refusal = PictureRefusal::damaged;
            result.cause = "its compressed pixel data ends before the picture does";
            return result;
        }
    } else {
        decodeRows(data, *header, result.picture);
    }
    return result;
}

PictureResult readBmp(std::FILE* file)
{
    long long size = -1;
    const long start = std::ftell(file);
    // Measured from the current position, not from the file's beginning, so a picture that starts
    // further in can be read. A failed ftell gives -1 and so a negative size, refused below.
    if (start >= 0 && std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file) - start;
    if (start < 0 || size < 0 || std::fseek(file, start, SEEK_SET) != 0)
        return refusedPicture(PictureRefusal::cantOpen, "the file can't be read");
    if (size > maxBmpFileBytes)
        return refusedPicture(PictureRefusal::tooLarge, "the file is larger than any picture the program accepts");
    // The spare byte does two jobs: data() points at real storage even for an empty file, and a
    // file that grew since it was measured reads as size + 1 and is refused by the test below.
    std::vector<unsigned char> bytes(size_t(size) + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    if (got != size_t(size)) return refusedPicture(PictureRefusal::cantOpen, "the file can't be read");
    return decodeBmp(bytes.data(), got);
}

PictureResult readBmpFile(const char* path)
{
    // A null path never reaches openRegularFile and is refused like a file that can't be opened.
    std::FILE* file = path ? openRegularFile(path, "rb") : nullptr;
    if (!file) return refusedPicture(PictureRefusal::cantOpen, "the file can't be opened");
    // readBmp leaves the file open whatever its result, so one close here serves every outcome.
    PictureResult result = readBmp(file);
    std::fclose(file);
    return result;
}
