// What every fuzz harness shares: the libFuzzer entry point, a check that
// ends the run when a reader breaks one of its promises, a scratch directory
// for readers that take a path, and one offscreen GL context.
#pragma once

#include "images/picture.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Ends the process with the promise that failed, so libFuzzer (or the
// corpus replay) reports the input as a finding.
#define FUZZ_CHECK(condition) ((condition) ? void(0) : fuzzFailure(#condition, __FILE__, __LINE__))
[[noreturn]] void fuzzFailure(const char* condition, const char* file, int line);

// Makes a fresh empty directory the working directory on the first call (with
// an empty data/ inside, so textures named by a model are simply missing),
// and writes the input to `name` inside it. Returns the name.
const char* writeFuzzInput(const char* name, const uint8_t* data, size_t size);

// A current offscreen GL context, opened on the first call.
void ensureFuzzGlContext();

// Forgets recorded message boxes and the load error, so long runs stay flat.
void resetFuzzState();

// The promises of a decoded 8-bit RGB picture: sides from 1 to maxSide, three
// bytes a pixel, and a buffer that holds the whole picture (its last byte is
// read).
inline void checkRgbPicture(const Picture& image, int maxSide)
{
    FUZZ_CHECK(image.width >= 1 && image.width <= maxSide);
    FUZZ_CHECK(image.height >= 1 && image.height <= maxSide);
    FUZZ_CHECK(image.sampleType == SampleType::uint8);
    FUZZ_CHECK(image.rowBytes == image.width * 3);
    FUZZ_CHECK(image.pixels != nullptr);
    volatile unsigned char last = image.pixels[size_t(image.rowBytes) * size_t(image.height) - 1];
    (void)last;
}

// The promises of a reader's result: a picture of the sample type within the
// side limit whose buffer holds it whole, and no cause; or no picture and a cause.
inline void checkPictureResult(const PictureResult& read, int maxSide, SampleType type)
{
    if (!read) {
        FUZZ_CHECK(!read.cause.empty());
        FUZZ_CHECK(!read.picture.pixels);
        return;
    }
    const Picture& image = read.picture;
    FUZZ_CHECK(image.width >= 1 && image.width <= maxSide);
    FUZZ_CHECK(image.height >= 1 && image.height <= maxSide);
    FUZZ_CHECK(image.sampleType == type);
    FUZZ_CHECK(image.rowBytes == image.width * 3 * sampleBytes(type));
    FUZZ_CHECK(image.pixels != nullptr);
    volatile unsigned char last = image.pixels[image.byteCount() - 1];
    (void)last;
}
