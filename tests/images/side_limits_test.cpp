// Every picture format at its side limit and one past it, in each direction
// alone: 4096 wide or high is read, 4097 either way is refused as too large
// with both sides in the cause, before any pixel memory is reserved.
#include "images/picture_file.h"

#include "support/image_files.h"
#include "support/portable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Encodes a plain grey picture in each format at four sizes, reads it back through a memory stream
// and checks either the pixels or the refusal. The table pairs each format with the encoder that
// makes its input, so two loops run every format against every size. A refused size is over on one
// side only: 4097 x 8 has far fewer pixels than 4096 x 4096, so a limit on area alone would let it
// through.
struct Format {
    const char* name;
    PictureFormat format;
    std::string (*encode)(int width, int height);
};

std::vector<unsigned char> grey(int width, int height)
{
    return std::vector<unsigned char>(size_t(width) * height * 3, 90);
}

const Format formats[] = {
    {"JPEG", PictureFormat::jpeg, [](int w, int h) { return encodeJpeg(w, h, grey(w, h)); }},
    {"PNG", PictureFormat::png, [](int w, int h) { return encodePng(w, h, grey(w, h)); }},
    {"BMP", PictureFormat::bmp, [](int w, int h) { return encodeBmp(w, h, grey(w, h)); }},
};

TEST(SideLimits, AtTheLimitReadOnePastRefusedEitherWay)
{
    const struct {
        int width, height;
        bool read;
    } sides[] = {{4096, 8, true}, {8, 4096, true}, {4097, 8, false}, {8, 4097, false}};
    for (const Format& format : formats)
        for (const auto& side : sides) {
            SCOPED_TRACE(::testing::Message() << format.name << " " << side.width << " x " << side.height);
            std::FILE* file = memoryFile(format.encode(side.width, side.height));
            ASSERT_NE(file, nullptr);
            const PictureResult result = readPicture(file, format.format, texturePictureLimits);
            // Closed before the checks, because a failing ASSERT leaves the test at once and would
            // skip it.
            std::fclose(file);
            if (side.read) {
                ASSERT_TRUE(result) << result.cause;
                EXPECT_EQ(result.picture.width, side.width);
                EXPECT_EQ(result.picture.height, side.height);
                // The last row shows that decoding reached the bottom of the picture.
                EXPECT_EQ(result.picture.row(side.height - 1)[0], 90);
            } else {
                EXPECT_EQ(result.refusal, PictureRefusal::tooLarge) << result.cause;
                EXPECT_FALSE(result.picture.pixels);
                const std::string both = std::to_string(side.width) + " x " + std::to_string(side.height);
                EXPECT_NE(result.cause.find(both), std::string::npos) << result.cause;
            }
        }
}

}  // namespace
