// The cube-layout reader over any picture: the first byte picks the file type
// (PNG, Radiance HDR or OpenEXR, by its value modulo 3), the rest is the file.
// A cube is refused with a reason (no layout's aspect, a bad picture) or
// gives a colour in every direction.
#include "fuzz_support.h"

#include "raycast/sky_source.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    resetFuzzState();
    static const char* const names[3] = {"cube.png", "cube.hdr", "cube.exr"};
    const char* path = writeFuzzInput(names[data[0] % 3], data + 1, size - 1);
    std::string problem;
    std::unique_ptr<SkyEnvironment> sky = SkyEnvironment::fromCube(path, problem);
    if (!sky) {
        FUZZ_CHECK(!problem.empty());
        return 0;
    }
    FUZZ_CHECK(sky->faceResolution() >= 1);
    const double origin[3] = {0, 0, 0};
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
                if (!x && !y && !z) continue;
                const double direction[3] = {double(x), double(y), double(z)};
                double rgb[3];
                FUZZ_CHECK(sky->radianceAlong(origin, direction, 0, rgb));
            }
    return 0;
}
