// The screen grab: numbered file names, exact sizes, row order, tight rows at
// any width, and silence on failure.
#include "core/settings.h"
#include "envmap/sphere_map_capture.h"

#include "capture_checks.h"
#include "envmap/framebuffer_region.h"
#include "platform/platform_fake.h"
#include "support/gl_test_context.h"
#include "support/scratch_directory.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <filesystem>

#include <set>
#include <string>

namespace {

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A frame with the bottom row red, the rest blue.
void drawFrame()
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 800, 1);
    glClearColor(1, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
}

class ScreenGrab : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        fakeReset();
        drawFrame();
    }
};

}  // namespace

TEST_F(ScreenGrab, TakesTheFirstFreeNumber)
{
    struct Case {
        const char* what;
        std::set<int> present;
        int written;
    };
    std::set<int> tenFirst, allButThree, all;
    for (int n = 0; n < 10; ++n) tenFirst.insert(n);
    for (int n = 0; n < 99; ++n) all.insert(n);
    allButThree = all;
    allButThree.erase(3);
    const Case cases[] = {
        {"empty directory", {}, 0},
        {"screen00..09 present", tenFirst, 10},
        {"gap after deleting screen03", allButThree, 3},
        {"all 99 present", all, 98},
    };
    for (const Case& test : cases) {
        ScratchDirectory files;
        for (int n : test.present) writeWholeFile(screenFileName(n), "old");
        grabScreen(8, 3);
        for (int n = 0; n < 99; ++n) {
            const std::string content = readWholeFile(screenFileName(n));
            if (n == test.written)
                EXPECT_EQ(content.size(), 8u * 3 * 3) << test.what;
            else if (test.present.count(n))
                EXPECT_EQ(content, "old") << test.what << ": " << screenFileName(n);
            else
                EXPECT_FALSE(exists(screenFileName(n))) << test.what << ": " << screenFileName(n);
        }
        EXPECT_FALSE(exists("screen99.raw"));
    }
}

TEST_F(ScreenGrab, WritesTightRowsTopFirstAtAnyWidth)
{
    // 1366 is no multiple of 4: with the default pack alignment rows would be padded.
    for (int width : {8, 1366}) {
        ScratchDirectory files;
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        grabScreen(width, 3);
        const std::string file = readWholeFile("screen00.raw");
        ASSERT_EQ(file.size(), static_cast<size_t>(width) * 3 * 3) << "width " << width;
        // Only the part inside the 800-pixel-wide drawable has defined content.
        const int defined = std::min(width, 800);
        const size_t rowBytes = static_cast<size_t>(width) * 3;
        for (int c = 0; c < defined; ++c) {
            for (int row = 0; row < 3; ++row) {
                const unsigned char* p = reinterpret_cast<const unsigned char*>(file.data()) + row * rowBytes + c * 3;
                const bool red = row == 2;  // the frame's bottom row is the file's last
                ASSERT_EQ(p[0], red ? 255 : 0) << "width " << width << " row " << row << " column " << c;
                ASSERT_EQ(p[2], red ? 0 : 255) << "width " << width << " row " << row << " column " << c;
            }
        }
        GLint alignment = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 4) << "the grab puts the pack alignment back";
    }
}

TEST_F(ScreenGrab, GivesUpWithoutABox)
{
    struct Case {
        const char* what;
        int width, height, successes;  // successes: allocations before one fails, -1 none
    };
    const Case cases[] = {
        {"first buffer refused", 8, 3, 0},
        {"second buffer refused", 8, 3, 1},
        {"no configured width", 0, 3, -1},
        {"negative height", 8, -3, -1},
        {"size no window can have", 100000, 100000, -1},
    };
    for (const Case& test : cases) {
        ScratchDirectory files;
        fakeReset();
        if (test.successes >= 0) fakeFailStepAfter(FakeStep::allocatePixelBuffer, test.successes);
        EXPECT_NE(grabScreen(test.width, test.height), "") << test.what << ": the caller is told";
        EXPECT_FALSE(exists("screen00.raw")) << test.what;
        EXPECT_TRUE(fakeMessageBoxes().empty()) << test.what;
    }
    // A file that can't be created (a directory is in the way of its
    // temporary file): no box, one line with the file name and the reason.
    {
        ScratchDirectory files;
        fakeReset();
        ASSERT_TRUE(std::filesystem::create_directory("screen00.raw.part"));
        testing::internal::CaptureStderr();
        const std::string problem = grabScreen(8, 3);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("wrote"), std::string::npos) << err;
        EXPECT_EQ(problem.rfind("screen grab: can't create screen00.raw.part for screen00.raw: ", 0), 0u) << problem;
        EXPECT_TRUE(fakeMessageBoxes().empty());
        EXPECT_NE(err.find("lumivane: screen grab: can't "), std::string::npos) << err;
        EXPECT_NE(err.find("screen00.raw"), std::string::npos) << err;
#ifdef _WIN32
        EXPECT_NE(err.find(": Permission denied\n"), std::string::npos) << err;  // a directory, opened for writing
#else
        EXPECT_NE(err.find(": Is a directory\n"), std::string::npos) << err;
#endif
    }
    // A directory named like the first grab counts as taken.
    ScratchDirectory files;
    ASSERT_TRUE(std::filesystem::create_directory("screen00.raw"));
    grabScreen(8, 3);
    EXPECT_TRUE(fakeMessageBoxes().empty());
}

// With PNG copies on, the grab also writes screen00.png with the same pixels,
// and says which files it wrote.
TEST_F(ScreenGrab, PngCopyBesideTheRawFile)
{
    ScratchDirectory files;
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    pngCopies = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(grabScreen(6, 4), "");
    const std::string err = testing::internal::GetCapturedStderr();
    pngCopies = false;
    EXPECT_EQ(err, "lumivane: screen grab: wrote screen00.raw\nlumivane: screen grab: wrote screen00.png\n");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, "screen00.png"));
    image.format = PNG_FORMAT_RGB;
    EXPECT_EQ(image.width, 6u);
    EXPECT_EQ(image.height, 4u);
    std::string decoded(PNG_IMAGE_SIZE(image), '\0');
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, &decoded[0], 0, nullptr));
    EXPECT_EQ(decoded, readWholeFile("screen00.raw"));
    EXPECT_EQ(decoded.size(), 6u * 4 * 3);
    // The next grab takes the next number for both.
    pngCopies = true;
    grabScreen(6, 4);
    pngCopies = false;
    EXPECT_TRUE(exists("screen01.raw"));
    EXPECT_TRUE(exists("screen01.png"));
}
