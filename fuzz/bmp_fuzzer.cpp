// The BMP reader over any bytes: a picture within the side limit whose
// pixels fill exactly width x height x 3 bytes, or a refusal with a reason.
#include "fuzz_support.h"

#include "platform/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string reason;
    std::unique_ptr<BmpImage> image = decodeBmp(data, size, reason);
    if (!image) {
        FUZZ_CHECK(!reason.empty());
        return 0;
    }
    FUZZ_CHECK(reason.empty());
    FUZZ_CHECK(image->width >= 1 && image->width <= maxBmpSide);
    FUZZ_CHECK(image->height >= 1 && image->height <= maxBmpSide);
    FUZZ_CHECK(image->pixels.size() == size_t(image->width) * size_t(image->height) * 3);
    return 0;
}
