// OpenEXR through the library's C++ interface over our own streams: a FILE*
// for reading (so memory buffers work through fmemopen), memory for writing.
#include "images/exr_file.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>

#include <Iex.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace {

// Lets the library read through a FILE* that this class borrows: nothing here closes it. Failures
// are thrown as Iex exceptions, which decodeExr catches and turns into a refusal.
class FileStream : public Imf::IStream {
public:
    explicit FileStream(std::FILE* file) : Imf::IStream("the EXR picture"), file(file) {}
    bool read(char c[], int n) override
    {
        // The sign is tested first because a negative n would become a huge size_t. A short read
        // throws, so the library never goes on with a half-filled buffer.
        if (n < 0 || std::fread(c, 1, size_t(n), file) != size_t(n)) throw Iex::InputExc("the file ends early");
        return true;
    }
    uint64_t tellg() override
    {
        const long at = std::ftell(file);
        return at < 0 ? 0 : uint64_t(at);
    }
    void seekg(uint64_t position) override
    {
        // fseek takes a long, so a larger offset is refused before the cast could change it. Where
        // long has 32 bits, that bars positions from 2 GiB up.
        if (position > uint64_t(LONG_MAX) || std::fseek(file, long(position), SEEK_SET) != 0)
            throw Iex::InputExc("a position past the end of the file");
    }

private:
    std::FILE* file;
};

class MemoryStream : public Imf::OStream {
public:
    MemoryStream() : Imf::OStream("the EXR map") {}
    void write(const char c[], int n) override
    {
        // The buffer grows only when the write passes its end, so bytes written after a seek back
        // replace old ones. With 20 bytes held, 16 bytes at position 8 grow it to 24.
        if (position + size_t(n) > bytes.size()) bytes.resize(position + size_t(n));
        std::memcpy(bytes.data() + position, c, size_t(n));
        position += size_t(n);
    }
    uint64_t tellp() override { return position; }
    void seekp(uint64_t at) override { position = size_t(at); }
    std::vector<unsigned char> bytes;

private:
    size_t position = 0;
};

}  // namespace

PictureResult decodeExr(std::FILE* file, PictureLimits limits)
{
    PictureResult result;
    // The library checks every header against these before it reserves
    // anything for the picture or its tiles.
    Imf::Header::setMaxImageSize(limits.maxSide, limits.maxSide);
    // Both limits are static settings of the library, not of this file: they must be set before
    // the InputFile below parses the header, and they stay in force afterwards.
    Imf::Header::setMaxTileSize(limits.maxSide, limits.maxSide);
    try {
        // The stream is declared before the input that reads through it, so it is destroyed after
        // it. The 0 asks for no worker threads.
        FileStream stream(file);
        Imf::InputFile input(stream, 0);
        const Imath::Box2i window = input.header().dataWindow();
        // The window's bounds are inclusive, hence the + 1: x from -5 to 4 is 10 pixels. The sum
        // is done in long long because the two ends can lie further apart than an int holds.
        const long long width = (long long)window.max.x - window.min.x + 1;
        const long long height = (long long)window.max.y - window.min.y + 1;
        result.width = int(std::min<long long>(width, 0x7FFFFFFF));
        result.height = int(std::min<long long>(height, 0x7FFFFFFF));
        if (width < 1 || height < 1) return refusedPicture(PictureRefusal::damaged, "its data window is empty");
        // The sides are tested before the product, so width * height is worked out only for sides
        // within the limit.
        if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels) {
            result.refusal = PictureRefusal::tooLarge;
            result.cause = "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels, more than " + std::to_string(limits.maxSide) + " a side or " +
                           std::to_string(limits.maxPixels) + " in all";
            return result;
        }
        const Imf::ChannelList& channels = input.header().channels();
        // One colour channel is enough. One that the file lacks is filled with 0.0, the last
        // argument of its slice below.
        const bool rgb = channels.findChannel("R") || channels.findChannel("G") || channels.findChannel("B");
        if (!rgb && !channels.findChannel("Y"))
            return refusedPicture(PictureRefusal::unsupported, "it has no R, G, B or Y channel");
        if (!allocatePicture(result.picture, int(width), int(height), SampleType::float32))
            return refusedPicture(PictureRefusal::noMemory, "no memory for the decoded picture");

        // Rows are read top first into the picture and turned afterwards.
        char* origin = reinterpret_cast<char*>(result.picture.pixels.get()) -
                       (ptrdiff_t(window.min.x) * 12 + ptrdiff_t(window.min.y) * result.picture.rowBytes);
        Imf::FrameBuffer frame;
        const char* names[3] = {"R", "G", "B"};
        // The library finds a sample at base + x * 12 + y * rowBytes in window coordinates, so
        // origin is shifted back to put the window's first pixel on the picture's first byte. For
        // colour files R, G and B start 4 bytes apart in each 12-byte pixel, and half samples are
        // converted to float.
        for (int k = 0; k < 3; ++k)
            frame.insert(rgb ? names[k] : "Y",
                         Imf::Slice(Imf::FLOAT, origin + 4 * k, 12, size_t(result.picture.rowBytes), 1, 1, 0.0));
        input.setFrameBuffer(frame);
        input.readPixels(window.min.y, window.max.y);
    } catch (const std::bad_alloc&) {
        return refusedPicture(PictureRefusal::noMemory, "no memory for the picture");
    } catch (const std::exception& error) {
        // With no pixels reserved and the width still 0, the failure came while the header was
        // being opened, so the file counts as no picture. Any later failure counts as damage.
        const bool header = !result.picture.pixels;
        return refusedPicture(header && result.width == 0 ? PictureRefusal::notPicture : PictureRefusal::damaged,
                              error.what());
    }
    // Turn the rows: the picture holds the bottom row first.
    std::vector<unsigned char> swap(size_t(result.picture.rowBytes));
    // Rows are swapped in pairs from the outside in. Of 3 rows, 0 and 2 change places and the
    // middle one stays.
    for (int top = 0, bottom = result.picture.height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(swap.data(), result.picture.row(top), swap.size());
        std::memcpy(result.picture.row(top), result.picture.row(bottom), swap.size());
        std::memcpy(result.picture.row(bottom), swap.data(), swap.size());
    }
    return result;
}

RawWriteResult writeExrFile(const std::string& name, const Picture& linear)
{
    if (linear.sampleType != SampleType::float32 || linear.width < 1 || linear.height < 1)
        return RawWriteResult::notWritten;
    // Declared outside the try block so that it outlives the OutputFile, which goes back to fill
    // in its table of row offsets when it is destroyed. The bytes are complete only after that
    // block ends.
    MemoryStream stream;
    try {
        Imf::Header header(linear.width, linear.height);
        header.compression() = Imf::ZIP_COMPRESSION;
        const char* names[3] = {"R", "G", "B"};
        for (const char* channel : names) header.channels().insert(channel, Imf::Channel(Imf::FLOAT));
        // The file's first row is the picture's top row, the last one in memory.
        std::vector<float> topFirst(size_t(linear.width) * size_t(linear.height) * 3);
        // The target advances by width * 3 floats while rowBytes bytes are copied, so the
        // picture's rows must be unpadded: rowBytes equal to width * 12.
        for (int y = 0; y < linear.height; ++y)
            std::memcpy(topFirst.data() + size_t(y) * linear.width * 3, linear.row(linear.height - 1 - y),
                        size_t(linear.rowBytes));
        Imf::FrameBuffer frame;
        for (int k = 0; k < 3; ++k)
            frame.insert(names[k], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(topFirst.data() + k), 12,
                                              size_t(linear.rowBytes)));
        Imf::OutputFile output(stream, header, 0);
        output.setFrameBuffer(frame);
        output.writePixels(linear.height);
    } catch (const std::exception&) {
        // Running out of memory ends here too, and no file has been touched yet.
        return RawWriteResult::notWritten;
    }
    return writeRawImageFile(name, stream.bytes.data(), stream.bytes.size());
}
