// The sky inputs of the ray cast: a panorama or six skybox faces from any
// bytes. The first byte says what the rest is: bit 0 faces (else a panorama),
// bit 1 PNG (else JPEG), bit 2 the last face cut to half its bytes. A sky is
// either refused with a reason or gives a colour in every direction.
#include "fuzz_support.h"

#include "raycast/sky_source.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

void writeBytes(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    resetFuzzState();
    const bool faces = data[0] & 1;
    const char* extension = (data[0] & 2) ? ".png" : ".jpg";
    const bool cutLast = data[0] & 4;
    const uint8_t* picture = data + 1;
    const size_t pictureBytes = size - 1;

    std::string problem;
    std::unique_ptr<SkyEnvironment> sky;
    if (faces) {
        writeFuzzInput("faces.marker", picture, 0);  // makes and enters the scratch directory
        std::filesystem::remove_all("sky");
        std::filesystem::create_directory("sky");
        for (int face = 0; face < 6; ++face) {
            const std::string path = std::string("sky/") + skyFaceNames[0][face] + extension;
            writeBytes(path, picture, face == 5 && cutLast ? pictureBytes / 2 : pictureBytes);
        }
        sky = SkyEnvironment::fromFaces("sky", problem);
    } else {
        const std::string name = std::string("panorama") + extension;
        sky = SkyEnvironment::fromPanorama(writeFuzzInput(name.c_str(), picture, pictureBytes), problem);
    }
    if (!sky) {
        FUZZ_CHECK(!problem.empty());
        return 0;
    }
    FUZZ_CHECK(sky->faceResolution() >= 1);
    // Every direction of a sky has a colour: the 26 neighbours of the centre.
    const double origin[3] = {0, 0, 0};
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
                if (!x && !y && !z) continue;
                const double direction[3] = {double(x), double(y), double(z)};
                unsigned char rgb[3];
                FUZZ_CHECK(sky->colourAlong(origin, direction, rgb));
            }
    return 0;
}
