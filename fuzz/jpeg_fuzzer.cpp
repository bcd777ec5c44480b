// The JPEG reader over any bytes (through fmemopen, as from a file): an RGB
// picture within the side limit, or a refusal; never an end of the process.
#include "fuzz_support.h"

#include "images/jpeg_decoder.h"
#include "images/picture_file.h"

#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    resetFuzzState();
    std::vector<unsigned char> bytes(data, data + size);
    std::FILE* file = fmemopen(bytes.data(), size, "rb");
    FUZZ_CHECK(file != nullptr);
    PictureResult image = decodeJpeg(file, texturePictureLimits);
    std::fclose(file);
    if (image)
        checkRgbPicture(image.picture, maxJpegSide);
    else
        FUZZ_CHECK(!image.cause.empty());
    return 0;
}
