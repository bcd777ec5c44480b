// Raw image files: row order, exact content, replacement that never leaves a
// half-written file or loses the earlier one.
#include "images/raw_image_file.h"
#include "images/png_encoder.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#include <csignal>
#include <string>

namespace {

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string pattern(size_t bytes, unsigned char seed)
{
    std::string s(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>(seed + i * 31);
    return s;
}

RawWriteResult write(const std::string& name, const std::string& bytes)
{
    return writeRawImageFile(name, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

#ifndef _WIN32
// Keeps file writes of this process under `limit` bytes while it lives; a write
// beyond it fails (EFBIG) instead of raising SIGXFSZ. (Windows has no such
// limit: the full disk is tried on POSIX systems only.)
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit saved;
    void (*previousHandler)(int);
};
#endif

}  // namespace

TEST(RawImageFile, FlipRowsPutsTheTopRowFirst)
{
    // 2 x 3 pixels, bottom row first as GL reads them: rows A (bottom), B, C (top).
    const unsigned char glRows[] = {'A', 'A', 'A', 'a', 'a', 'a', 'B', 'B', 'B',
                                    'b', 'b', 'b', 'C', 'C', 'C', 'c', 'c', 'c'};
    unsigned char fileRows[sizeof glRows];
    flipRows(glRows, fileRows, 2, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fileRows), sizeof fileRows), "CCCcccBBBbbbAAAaaa");
}

TEST(RawImageFile, WritesExactlyTheBytesAndReplacesAnEarlierFile)
{
    ScratchDirectory scratch;
    const std::string first = pattern(1000, 1), second = pattern(300, 7);
    ASSERT_EQ(write("map.raw", first), RawWriteResult::written);
    EXPECT_EQ(readWholeFile("map.raw"), first);
    // A shorter second picture leaves nothing of the first behind.
    ASSERT_EQ(write("map.raw", second), RawWriteResult::written);
    EXPECT_EQ(readWholeFile("map.raw"), second);
    EXPECT_FALSE(exists("map.raw.part"));
}

TEST(RawImageFile, FailuresKeepTheEarlierFileAndLeaveNoPartialOne)
{
    ScratchDirectory scratch;
    const std::string good = pattern(2000, 3);
    ASSERT_EQ(write("map.raw", good), RawWriteResult::written);

#ifndef _WIN32
    {
        // The disk fills up halfway through the new picture.
        FileSizeLimit limit(4096);
        EXPECT_EQ(write("map.raw", pattern(20000, 9)), RawWriteResult::notWritten);
    }
#endif
    EXPECT_EQ(readWholeFile("map.raw"), good);
    EXPECT_FALSE(exists("map.raw.part"));

    // The name is taken by a directory: the rename fails and the directory stays.
    ASSERT_TRUE(std::filesystem::create_directory("taken.raw"));
    EXPECT_EQ(write("taken.raw", good), RawWriteResult::notWritten);
    struct stat info;
    ASSERT_EQ(stat("taken.raw", &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_FALSE(exists("taken.raw.part"));

    // No directory to write into: nothing can be created.
    EXPECT_EQ(write("missing/map.raw", good), RawWriteResult::notCreated);
    EXPECT_FALSE(exists("missing"));
}

// A PNG written by writePngImageFile decodes (libpng, independently) to the
// same pixels in the same row order, and replaces an earlier file whole.
TEST(RawImageFile, PngFileHoldsThePixelsTopRowFirst)
{
    ScratchDirectory scratch;
    const int width = 5, height = 3;
    std::string pixels = pattern(size_t(width) * height * 3, 7);
    ASSERT_EQ(write("map.png", "earlier"), RawWriteResult::written);
    ASSERT_EQ(writePngImageFile("map.png", reinterpret_cast<const unsigned char*>(pixels.data()), width, height),
              RawWriteResult::written);
    EXPECT_FALSE(exists("map.png.part"));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, "map.png"));
    EXPECT_EQ(image.width, png_uint_32(width));
    EXPECT_EQ(image.height, png_uint_32(height));
    image.format = PNG_FORMAT_RGB;
    std::string decoded(PNG_IMAGE_SIZE(image), '\0');
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, &decoded[0], 0, nullptr));
    EXPECT_EQ(decoded, pixels);

    EXPECT_EQ(writePngImageFile("empty.png", reinterpret_cast<const unsigned char*>(pixels.data()), 0, height),
              RawWriteResult::notWritten);
    EXPECT_FALSE(exists("empty.png"));
}
