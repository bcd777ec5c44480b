// The one picture type every decoder returns and every encoder takes, and the
// outcome of reading one: the picture, or the refusal and its cause.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

struct FreeDeleter {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using PixelBuffer = std::unique_ptr<unsigned char[], FreeDeleter>;

// How one colour value is stored. 8- and 16-bit samples hold the file's own
// (sRGB-encoded) values; 32-bit float samples hold linear light, as HDR files
// do, unbounded above.
enum class SampleType { uint8, uint16, float32 };

// Bytes of one sample of the type.
int sampleBytes(SampleType type);

// An RGB picture, owned by whoever receives it: rows packed tightly, the
// picture's bottom row first (as GL's texture origin and BMP files put it),
// each pixel red, green, blue.
struct Picture {
    int rowBytes = 0;  // width x 3 x sampleBytes(sampleType)
    int width = 0;
    int height = 0;
    SampleType sampleType = SampleType::uint8;
    PixelBuffer pixels;  // height x rowBytes bytes, bottom row first

    // Row y counted from the bottom (0) up.
    unsigned char* row(int y) { return pixels.get() + static_cast<size_t>(y) * rowBytes; }
    const unsigned char* row(int y) const { return pixels.get() + static_cast<size_t>(y) * rowBytes; }
    size_t byteCount() const { return static_cast<size_t>(rowBytes) * static_cast<size_t>(height); }
};

// Reserves width x height pixels of the type (uninitialised) and sets the
// sides; false, leaving the picture empty, when there is no memory for them.
bool allocatePicture(Picture& picture, int width, int height, SampleType type = SampleType::uint8);

// Why a reader gave no picture.
enum class PictureRefusal {
    none,         // read
    cantOpen,     // the file is missing, a folder, or can't be opened or read
    notPicture,   // not a file of the format, or its header is damaged
    unsupported,  // a kind of picture the program doesn't show (CMYK)
    tooLarge,     // a side above the limit, or more pixels than allowed
    claimsMore,   // the header claims more pixels than the file's bytes can hold
    damaged,      // the pixel data is damaged or ends early
    noMemory,
};

// What a reader may accept: sides up to maxSide, at most maxPixels pixels in
// all. Larger pictures are refused before their pixel memory is reserved.
// With keepSixteenBits a 16-bit PNG stays uint16; otherwise it becomes uint8.
struct PictureLimits {
    int maxSide;
    long long maxPixels;
    bool keepSixteenBits = false;
};

// The outcome of reading a picture.
struct PictureResult {
    Picture picture;  // empty unless refusal is none
    PictureRefusal refusal = PictureRefusal::none;
    std::string cause;          // English: why it was refused, in the decoder's own words where it had any
    int width = 0, height = 0;  // the sides the header gave, once it was read
    long fileBytes = -1;        // the file's length from where it was read; -1 when unknown

    explicit operator bool() const { return refusal == PictureRefusal::none; }
};

// A refusal with its cause.
PictureResult refusedPicture(PictureRefusal refusal, std::string cause);
