// A JPEG file may hold any number of scans, each a pass over the whole
// picture: the reader takes up to maxJpegScans and refuses more as damaged.
#include "images/jpeg_decoder.h"

#include "images/picture_file.h"
#include "platform/platform_fake.h"
#include "progressive_jpeg.h"
#include "support/gl_test_context.h"
#include "support/scratch_directory.h"
#include "textures/texture_loader.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

TEST(JpegScanLimit, UpToTheLimitDecodesOneMoreIsDamaged)
{
    fakeReset();
    ScratchDirectory scratch;
    writeWholeFile("limit.jpg", progressiveJpegWithScans(64, 48, maxJpegScans));
    writeWholeFile("over.jpg", progressiveJpegWithScans(64, 48, maxJpegScans + 1));

    PictureResult image = loadPicture("limit.jpg", texturePictureLimits);
    ASSERT_TRUE(image) << image.cause;
    EXPECT_EQ(image.picture.width, 64);
    EXPECT_EQ(image.picture.height, 48);
    EXPECT_EQ(image.picture.pixels[0], 128);
    // The refusal names the limit, not libjpeg's last trace line.
    const PictureResult over = loadPicture("over.jpg", texturePictureLimits);
    EXPECT_EQ(over.refusal, PictureRefusal::damaged);
    EXPECT_EQ(over.cause.rfind("it has more than 1000 scans, the most a 64 x 48 picture may have", 0), 0u)
        << over.cause;
    EXPECT_TRUE(fakeMessageBoxes().empty());
}

TEST(JpegScanLimit, LargePicturesGetFewerScans)
{
    EXPECT_EQ(jpegScanLimit(512, 512), maxJpegScans);
    EXPECT_EQ(jpegScanLimit(4096, 4096), 64);
    EXPECT_EQ(jpegScanLimit(4096, 2048), 128);
    EXPECT_EQ(jpegScanLimit(0, 0), maxJpegScans);
    fakeReset();
    ScratchDirectory scratch;
    writeWholeFile("limit.jpg", progressiveJpegWithScans(2048, 2048, 256));
    writeWholeFile("over.jpg", progressiveJpegWithScans(2048, 2048, 257));
    EXPECT_TRUE(loadPicture("limit.jpg", texturePictureLimits));
    const PictureResult over = loadPicture("over.jpg", texturePictureLimits);
    EXPECT_EQ(over.refusal, PictureRefusal::damaged);
    EXPECT_NE(over.cause.find("more than 256 scans"), std::string::npos) << over.cause;
}

TEST(JpegScanLimit, ManyScansOfALargePictureAreRefusedAsDamaged)
{
    // The start-up picture with 100,001 scans (about 1 MB) took minutes before.
    ensureGlContext();
    fakeReset();
    ScratchDirectory scratch;
    std::filesystem::create_directory("data");
    writeWholeFile("data/spheremap_front.jpg", progressiveJpegWithScans(4096, 4096, 100001));
    const auto start = std::chrono::steady_clock::now();
    GLuint texture = 0;
    EXPECT_EQ(loadTexture("spheremap_front.jpg", &texture, nullptr), 0);
    // A hang guard, not a speed test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    ASSERT_EQ(fakeMessageBoxes().size(), 1u);
    EXPECT_EQ(fakeMessageBoxes()[0].text, "Chyba načítania obrázka.");
    EXPECT_NE(fakeMessageBoxes()[0].cause.find("more than 64 scans, the most a 4096 x 4096 picture"), std::string::npos)
        << fakeMessageBoxes()[0].cause;
}

}  // namespace
