// The Radiance HDR reader over any bytes (through fmemopen, as from a file): a
// float RGB picture within the sky limits, or a refusal with a reason.
#include "fuzz_support.h"

#include "images/hdr_file.h"
#include "raycast/sky_source.h"

#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    std::vector<unsigned char> bytes(data, data + size);
    std::FILE* file = fmemopen(bytes.data(), size, "rb");
    FUZZ_CHECK(file != nullptr);
    PictureResult read = decodeHdr(file, skyLimits);
    std::fclose(file);
    checkPictureResult(read, maxSkySide, SampleType::float32);
    return 0;
}
