// Pictures beyond 8 bits: Radiance HDR and OpenEXR files written from known
// linear values and read back, 16-bit PNG kept at 16 bits, the refusals of
// hostile headers and cut files, and the conversions to and from sRGB.
#include "images/exr_file.h"
#include "images/hdr_file.h"
#include "images/picture_file.h"
#include "images/png_decoder.h"
#include "images/png_encoder.h"
#include "images/tone_mapping.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr PictureLimits hdrLimits{4096, 4096LL * 4096, true};

// A float picture whose values span darkness to far above 1: pixel (x, y)
// from the bottom holds a power of two from 2^-8 to 2^15 in red, a share of
// it in green and a small ramp in blue.
Picture knownLight(int width, int height)
{
    Picture picture;
    EXPECT_TRUE(allocatePicture(picture, width, height, SampleType::float32));
    for (int y = 0; y < height; ++y) {
        float* row = reinterpret_cast<float*>(picture.row(y));
        for (int x = 0; x < width; ++x) {
            const float scale = std::ldexp(1.0f, x % 24 - 8);
            row[x * 3 + 0] = scale;
            row[x * 3 + 1] = scale * float(y + 1) / float(height);
            row[x * 3 + 2] = 0.25f + 0.125f * float((x + y) % 5);
        }
    }
    return picture;
}

float value(const Picture& picture, int x, int y, int channel)
{
    float v;
    std::memcpy(&v, picture.row(y) + (size_t(x) * 3 + size_t(channel)) * 4, 4);
    return v;
}

TEST(HdrPictures, ExrRoundTripKeepsEveryFloatExactly)
{
    ScratchDirectory scratch;
    const Picture light = knownLight(13, 7);
    ASSERT_EQ(writeExrFile("light.exr", light), RawWriteResult::written);
    const PictureResult read = loadPicture("light.exr", hdrLimits);
    ASSERT_TRUE(read) << read.cause;
    ASSERT_EQ(read.picture.sampleType, SampleType::float32);
    ASSERT_EQ(read.picture.width, 13);
    ASSERT_EQ(read.picture.height, 7);
    EXPECT_EQ(std::memcmp(read.picture.pixels.get(), light.pixels.get(), light.byteCount()), 0);
}

TEST(HdrPictures, RadianceRoundTripKeepsValuesToTheFormatsPrecision)
{
    // RGBE holds an 8-bit mantissa per channel over a shared exponent: each
    // value comes back within 1/128 of the largest channel of its pixel.
    ScratchDirectory scratch;
    for (int width : {5, 64, 300}) {  // 8 to 32767 wide rows are run-length coded; 5 is flat
        SCOPED_TRACE(width);
        const Picture light = knownLight(width, 6);
        ASSERT_EQ(writeHdrFile("light.hdr", light), RawWriteResult::written);
        const PictureResult read = loadPicture("light.hdr", hdrLimits);
        ASSERT_TRUE(read) << read.cause;
        ASSERT_EQ(read.picture.width, width);
        ASSERT_EQ(read.picture.height, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < width; ++x) {
                float largest = 0;
                for (int c = 0; c < 3; ++c) largest = std::max(largest, value(light, x, y, c));
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(value(read.picture, x, y, c), value(light, x, y, c), largest / 128)
                        << x << ", " << y << " channel " << c;
            }
    }
}

// A Radiance header and rows as given.
std::string radianceFile(const std::string& sides, const std::string& rows)
{
    return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + sides + "\n" + rows;
}

TEST(HdrPictures, HostileRadianceFilesAreRefusedWithAReason)
{
    ScratchDirectory scratch;
    const Picture light = knownLight(64, 4);
    ASSERT_EQ(writeHdrFile("good.hdr", light), RawWriteResult::written);
    const std::string good = readWholeFile("good.hdr");
    // A run-length row of 64 pixels whose first run claims 127 of them.
    std::string overflow = "\x02\x02";
    overflow += char(0), overflow += char(64);
    overflow += char(128 + 127), overflow += char(9);
    // A run count of 0, which never advances a row (stb_image loops on it).
    std::string zero = "\x02\x02";
    zero += char(0), zero += char(64), zero += char(0);
    const struct {
        const char* name;
        std::string bytes;
        PictureRefusal refusal;
    } cases[] = {
        {"a run count of 0", radianceFile("-Y 1 +X 64", zero + std::string(64, '\x01')), PictureRefusal::damaged},
        {"huge sides", radianceFile("-Y 1000000 +X 1000000", "\x01\x01\x01\x80"), PictureRefusal::tooLarge},
        {"sides the bytes can't hold", radianceFile("-Y 4000 +X 4000", std::string(64, '\x01')),
         PictureRefusal::claimsMore},
        {"a row run past its end", radianceFile("-Y 1 +X 64", overflow + std::string(64, '\x01')),
         PictureRefusal::damaged},
        {"a cut file", good.substr(0, good.size() - 40), PictureRefusal::damaged},
        {"no header", "#?RADIANCE\n", PictureRefusal::notPicture},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        writeWholeFile("hostile.hdr", entry.bytes);
        const PictureResult read = loadPicture("hostile.hdr", hdrLimits);
        EXPECT_EQ(read.refusal, entry.refusal) << read.cause;
        EXPECT_FALSE(read.cause.empty());
        EXPECT_FALSE(read.picture.pixels);
    }
}

TEST(HdrPictures, HostileExrFilesAreRefusedWithAReason)
{
    ScratchDirectory scratch;
    ASSERT_EQ(writeExrFile("good.exr", knownLight(40, 30)), RawWriteResult::written);
    const std::string good = readWholeFile("good.exr");
    // The data window's largest corner, a box2i after the attribute's name,
    // type and size: patched to claim 100000 x 100000 pixels.
    std::string huge = good;
    const size_t at = huge.find("dataWindow");
    ASSERT_NE(at, std::string::npos);
    const size_t box = at + std::strlen("dataWindow") + 1 + std::strlen("box2i") + 1 + 4;
    const int32_t corner[2] = {99999, 99999};
    std::memcpy(&huge[box + 8], corner, sizeof corner);
    const struct {
        const char* name;
        std::string bytes;
        PictureRefusal refusal;
    } cases[] = {
        {"huge data window", huge, PictureRefusal::notPicture},
        {"a cut file", good.substr(0, good.size() / 2), PictureRefusal::damaged},
        {"only the magic number", good.substr(0, 4), PictureRefusal::notPicture},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        writeWholeFile("hostile.exr", entry.bytes);
        const PictureResult read = loadPicture("hostile.exr", hdrLimits);
        EXPECT_EQ(read.refusal, entry.refusal) << read.cause;
        EXPECT_FALSE(read.cause.empty());
    }
}

TEST(HdrPictures, SixteenBitPngKeepsItsSixteenBitsWhenAsked)
{
    ScratchDirectory scratch;
    Picture deep;
    ASSERT_TRUE(allocatePicture(deep, 9, 5, SampleType::uint16));
    uint16_t* samples = reinterpret_cast<uint16_t*>(deep.pixels.get());
    for (size_t i = 0; i < size_t(9 * 5 * 3); ++i) samples[i] = uint16_t(i * 1499 + 7);
    ASSERT_EQ(writePngFile("deep.png", deep), RawWriteResult::written);

    const PictureResult kept = loadPicture("deep.png", hdrLimits);
    ASSERT_TRUE(kept) << kept.cause;
    ASSERT_EQ(kept.picture.sampleType, SampleType::uint16);
    EXPECT_EQ(std::memcmp(kept.picture.pixels.get(), deep.pixels.get(), deep.byteCount()), 0);

    const PictureResult eight = loadPicture("deep.png", texturePictureLimits);
    ASSERT_TRUE(eight) << eight.cause;
    ASSERT_EQ(eight.picture.sampleType, SampleType::uint8);
    for (size_t i = 0; i < size_t(9 * 5 * 3); ++i) ASSERT_EQ(eight.picture.pixels[i], samples[i] >> 8) << i;
}

TEST(ToneMapping, EightBitValuesComeBackExactlyAndTheCurvesDoWhatTheySay)
{
    Picture bytes;
    ASSERT_TRUE(allocatePicture(bytes, 256, 1));
    for (int i = 0; i < 256 * 3; ++i) bytes.pixels[size_t(i)] = static_cast<unsigned char>(i / 3);
    Picture linear, back;
    ASSERT_TRUE(linearPicture(bytes, linear));
    ASSERT_TRUE(encodedPicture(linear, SampleType::uint8, ToneMapping(), back));
    EXPECT_EQ(std::memcmp(back.pixels.get(), bytes.pixels.get(), bytes.byteCount()), 0);

    // One linear value through each curve and exposure.
    Picture one;
    ASSERT_TRUE(allocatePicture(one, 1, 1, SampleType::float32));
    const struct {
        float value;
        ToneMapping mapping;
        double expected;  // the linear value before sRGB encoding
    } cases[] = {
        {4.0f, {0, ToneCurve::clip}, 1.0},     {0.25f, {1, ToneCurve::clip}, 0.5},
        {1.0f, {0, ToneCurve::reinhard}, 0.5}, {3.0f, {0, ToneCurve::reinhard}, 0.75},
        {0.5f, {-1, ToneCurve::clip}, 0.25},   {1e6f, {0, ToneCurve::aces}, 1.0},
        {-1.0f, {0, ToneCurve::clip}, 0.0},
    };
    for (const auto& entry : cases) {
        float* rgb = reinterpret_cast<float*>(one.pixels.get());
        rgb[0] = rgb[1] = rgb[2] = entry.value;
        Picture encoded;
        ASSERT_TRUE(encodedPicture(one, SampleType::uint16, entry.mapping, encoded));
        const uint16_t got = reinterpret_cast<uint16_t*>(encoded.pixels.get())[0];
        EXPECT_EQ(got, uint16_t(std::floor(linearToSrgb(entry.expected) * 65535 + 0.5))) << entry.value;
    }
}

}  // namespace
