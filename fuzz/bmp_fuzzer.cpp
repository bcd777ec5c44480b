// The BMP reader over any bytes: a picture within the side limit whose
// pixels fill exactly width x height x 3 bytes, or a refusal with a reason.
#include "fuzz_support.h"

#include "images/bmp_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PictureResult image = decodeBmp(data, size);
    if (!image) {
        FUZZ_CHECK(!image.cause.empty());
        FUZZ_CHECK(!image.picture.pixels);
        return 0;
    }
    FUZZ_CHECK(image.cause.empty());
    checkRgbPicture(image.picture, maxBmpSide);
    return 0;
}
