// The raw-to-PNG converter: size rules, refusal of files of the wrong size,
// and pictures that read back as written.
#include "raw_convert.h"

#include "support/portable.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <filesystem>

#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// width x height pixels, pixel (c, k) = (c * 40, k * 60, 200), rows top first.
std::string testRaw(int width, int height)
{
    std::string bytes;
    // Conversion to char keeps only the low eight bits, so large pictures repeat: column 7 gives
    // 280, stored as 24, and red starts over every 32 columns, green every 64 rows.
    for (int k = 0; k < height; ++k)
        for (int c = 0; c < width; ++c) bytes += char(c * 40), bytes += char(k * 60), bytes += char(200);
    return bytes;
}

// Decodes through libpng's simplified API, so whatever layout the PNG is stored in, pixels ends up
// as packed RGB like the bytes of testRaw and the two compare directly. On a false return the
// outputs may be untouched or partly set.
bool readPng(const std::string& path, int& width, int& height, std::string& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    // The size macro depends on the format as well as the width and height, so the format has to
    // be set first. For 5 x 3 in RGB this is 45 bytes.
    pixels.assign(PNG_IMAGE_SIZE(image), '\0');
    width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    // A row stride of 0 means rows without padding, top row first.
    return png_image_finish_read(&image, nullptr, &pixels[0], 0, nullptr) != 0;
}

int runConverter(const std::string& arguments) { return runCommand(RAW2PNG_PATH, arguments); }

}  // namespace

TEST(RawConvert, ParsesSizes)
{
    struct Case {
        const char* text;
        bool valid;
        int width, height;
    };
    // The cases sit on both sides of the limits: 16384 passes and 16385 fails, 1 passes and 0
    // fails. Either case of the x is accepted, but a space, a missing number or a third one is
    // not.
    const Case cases[] = {
        {"256x256", true, 256, 256}, {"1366X768", true, 1366, 768}, {"1x1", true, 1, 1},   {"16384x2", true, 16384, 2},
        {"16385x2", false, 0, 0},    {"0x5", false, 0, 0},          {"-4x5", false, 0, 0}, {"4x", false, 0, 0},
        {"x4", false, 0, 0},         {"4x5x6", false, 0, 0},        {"4 x5", false, 0, 0}, {"", false, 0, 0},
    };
    for (const Case& test : cases) {
        int width = 0, height = 0;
        EXPECT_EQ(parseRawSize(test.text, width, height), test.valid) << test.text;
        // After a refusal the width and height are left unchecked, so the zeros in the invalid
        // rows are only fillers.
        if (!test.valid) continue;
        EXPECT_EQ(width, test.width) << test.text;
        EXPECT_EQ(height, test.height) << test.text;
    }
}

TEST(RawConvert, DefaultSizeFollowsTheFileName)
{
    struct Case {
        const char* path;
        int width, height;
    };
    const Case cases[] = {
        {"spheremap.raw", 256, 256},
        {"out/spheremap_top.raw", 256, 256},
        {"screen07.raw", 1024, 768},
        {"spheremaps/screen00.raw", 1024, 768},  // only the file's own name counts
    };
    for (const Case& test : cases) {
        int width = 0, height = 0;
        // 1024 x 768 stands in for the screen size, which must come back for names that don't
        // begin with spheremap.
        defaultRawSize(test.path, 1024, 768, width, height);
        EXPECT_EQ(width, test.width) << test.path;
        EXPECT_EQ(height, test.height) << test.path;
    }
}

TEST(RawConvert, RefusesFilesOfAnotherSize)
{
    ScratchDirectory scratch;
    // 4 x 2 pixels of 3 bytes make 24, and dropping the first leaves 23, the count the message has
    // to mention.
    writeWholeFile("short.raw", testRaw(4, 2).substr(1));
    RawImage image;
    std::string problem;
    EXPECT_FALSE(readRawImage("short.raw", 4, 2, image, problem));
    EXPECT_NE(problem.find("23 bytes"), std::string::npos) << problem;
    EXPECT_FALSE(readRawImage("missing.raw", 4, 2, image, problem));
    // A zero width is refused even though the file exists.
    EXPECT_FALSE(readRawImage("short.raw", 0, 2, image, problem));
}

TEST(RawConvert, PngAndJpegReadBackAsWritten)
{
    ScratchDirectory scratch;
    writeWholeFile("picture.raw", testRaw(5, 3));
    RawImage image;
    std::string problem;
    ASSERT_TRUE(readRawImage("picture.raw", 5, 3, image, problem)) << problem;

    ASSERT_TRUE(writePng("picture.png", image, problem)) << problem;
    int width = 0, height = 0;
    std::string pixels;
    ASSERT_TRUE(readPng("picture.png", width, height, pixels));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    // At 5 x 3 no channel wraps (the largest are 160 and 120), so every pixel differs and swapped
    // rows or columns would show.
    EXPECT_EQ(pixels, testRaw(5, 3)) << "the PNG's first row is the raw file's first";

    ASSERT_TRUE(writeJpeg("picture.jpg", image, 95, problem)) << problem;
    const std::string jpeg = readWholeFile("picture.jpg");
    ASSERT_GT(jpeg.size(), 4u);
    // JPEG is lossy, so the pixels can't be compared exactly; only the start-of-image marker is
    // checked.
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");

    // A target that can't be created leaves nothing behind.
    EXPECT_FALSE(writePng("missing/picture.png", image, problem));
}

TEST(RawConvert, CommandLineConvertsMapsAndScreenGrabs)
{
    ScratchDirectory scratch;
    writeWholeFile("spheremap_front.raw", testRaw(256, 256));
    writeWholeFile("screen00.raw", testRaw(4, 2));
    // 3 x 3 is neither the sphere map size nor the screen size, so this file needs an explicit
    // --size.
    writeWholeFile("other.raw", testRaw(3, 3));

    EXPECT_EQ(runConverter("spheremap_front.raw"), 0);
    int width = 0, height = 0;
    std::string pixels;
    ASSERT_TRUE(readPng("spheremap_front.png", width, height, pixels));
    EXPECT_EQ(width, 256);

    EXPECT_EQ(runConverter("--size 3x3 other.raw --output picked.png"), 0);
    ASSERT_TRUE(readPng("picked.png", width, height, pixels));
    EXPECT_EQ(pixels, testRaw(3, 3));

    // Without a size, a screen grab is as large as the configured screen:
    // 800 x 600 without settings, else the width and height of data/init.txt.
    EXPECT_EQ(runConverter("screen00.raw"), 1);
    // Has to come after the run above, which relies on there being no settings: 800 x 600 needs
    // 1440000 bytes, the file has 24, and the exit code is 1.
    ASSERT_TRUE(std::filesystem::create_directory("data"));
    // The two lines differ in spacing and one ends in a comment, so the reader must cope with both
    // forms.
    writeWholeFile("data/init.txt", "width=4\nheight = 2 // a tiny screen\n");
    EXPECT_EQ(runConverter("screen00.raw"), 0);
    ASSERT_TRUE(readPng("screen00.png", width, height, pixels));
    EXPECT_EQ(pixels, testRaw(4, 2));
    EXPECT_EQ(runConverter("--size 4x2 --jpeg=90 screen00.raw"), 0);
    EXPECT_FALSE(readWholeFile("screen00.jpg").empty());
    // Bad arguments exit with 2, unlike the 1 for a file of the wrong size.
    EXPECT_EQ(runConverter("--size 4 screen00.raw"), 2);
    EXPECT_EQ(runConverter("--jpeg=0 screen00.raw"), 2);
}
