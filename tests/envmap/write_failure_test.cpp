// Writing raw and PNG files when a step fails: the open, every piece written,
// the flush, the sync to the disk, the close or the rename, a full disk, or an earlier file that is
// protected against writing. In every case the earlier file stays whole and
// no part file is left behind, from the writer itself, from batch mode and
// from the U key in the running program.
#include "app/gl_window.h"
#include "app/program_options.h"
#include "core/input.h"
#include "core/load_error.h"
#include "core/window_handles.h"
#include "envmap/frame_files.h"
#include "images/png_encoder.h"
#include "images/raw_image_file.h"
#include "platform/platform.h"
#include "platform/platform_fake.h"
#include "support/portable.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/mount.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string earlier = "the earlier file, which must survive";

struct FailedStep {
    const char* name;
    FakeStep step;
    int successesBefore;  // calls of the step that succeed before the one that fails
};

// A map of 256 x 256 is written in three pieces (its PNG, of noise, in four).
const FailedStep rawSteps[] = {
    {"open", FakeStep::openOutputFile, 0},          {"first write", FakeStep::writeOutputFile, 0},
    {"second write", FakeStep::writeOutputFile, 1}, {"last write", FakeStep::writeOutputFile, 2},
    {"flush", FakeStep::flushOutputFile, 0},        {"sync", FakeStep::syncOutputFile, 0},
    {"close", FakeStep::closeOutputFile, 0},        {"rename", FakeStep::replaceFile, 0},
};

std::vector<unsigned char> mapPixels()
{
    // Noise, so that its PNG is as large as the raw file.
    std::vector<unsigned char> pixels(256 * 256 * 3);
    uint32_t state = 12345;
    for (unsigned char& value : pixels) {
        state = state * 1664525u + 1013904223u;
        value = static_cast<unsigned char>(state >> 24);
    }
    return pixels;
}

// The program got as far as writing.
void expectWriteTried()
{
    const auto& calls = fakeCallLog();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "openOutputFile"), calls.end());
}

void expectEarlierFileOnly(const std::string& name, bool hadEarlier)
{
    if (hadEarlier)
        EXPECT_EQ(readWholeFile(name), earlier);
    else
        EXPECT_FALSE(fs::exists(name));
    EXPECT_FALSE(fs::exists(name + ".part"));
}

TEST(WriteFailure, EveryStepOfTheWriterLeavesTheEarlierFile)
{
    ScratchDirectory scratch;
    const auto pixels = mapPixels();
    for (bool png : {false, true})
        for (bool hadEarlier : {true, false})
            for (const FailedStep& failure : rawSteps) {
                SCOPED_TRACE(std::string(png ? "png " : "raw ") + failure.name +
                             (hadEarlier ? ", earlier file" : ", no earlier file"));
                const std::string name = png ? "map.png" : "map.raw";
                fs::remove(name);
                if (hadEarlier) writeWholeFile(name, earlier);
                fakeReset();
                fakeFailStepAfter(failure.step, failure.successesBefore);
                const RawWriteResult result = png ? writePngImageFile(name, pixels.data(), 256, 256)
                                                  : writeRawImageFile(name, pixels.data(), pixels.size());
                EXPECT_EQ(result, failure.step == FakeStep::openOutputFile ? RawWriteResult::notCreated
                                                                           : RawWriteResult::notWritten);
                expectEarlierFileOnly(name, hadEarlier);
            }
    fakeReset();
    ASSERT_EQ(writeRawImageFile("map.raw", pixels.data(), pixels.size()), RawWriteResult::written);
    EXPECT_EQ(readWholeFile("map.raw"), std::string(pixels.begin(), pixels.end()));
}

TEST(WriteFailure, ProtectedFilesAndDirectoriesAreNotReplaced)
{
    ScratchDirectory scratch;
    fakeReset();
    const auto pixels = mapPixels();
    writeWholeFile("locked.raw", earlier);
    fs::permissions("locked.raw", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(writeRawImageFile("locked.raw", pixels.data(), pixels.size()), RawWriteResult::notWritten);
    expectEarlierFileOnly("locked.raw", true);

    fs::create_directory("folder.raw");
    EXPECT_EQ(writeRawImageFile("folder.raw", pixels.data(), pixels.size()), RawWriteResult::notWritten);
    EXPECT_TRUE(fs::is_directory("folder.raw"));
    EXPECT_FALSE(fs::exists("folder.raw.part"));
}

TEST(WriteFailure, AFullDiskLeavesTheEarlierFile)
{
    ScratchDirectory scratch;
    fakeReset();
    fs::create_directory("small");
#ifdef __linux__
    // 64 KB of room: the earlier file fits, a map (192 KB) does not.
    if (mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
#else
    GTEST_SKIP() << "a small file system is mounted only on Linux";
#endif
    const auto pixels = mapPixels();
    writeWholeFile("small/map.raw", earlier);
    errno = 0;
    const RawWriteResult raw = writeRawImageFile("small/map.raw", pixels.data(), pixels.size());
    const std::string rawText = writeFailureText("small/map.raw", raw, errno);
    errno = 0;
    const RawWriteResult png = writePngImageFile("small/map.raw", pixels.data(), 256, 256);
    const bool earlierKept = readWholeFile("small/map.raw") == earlier;
    const bool partLeft = fs::exists("small/map.raw.part");
    // Without an earlier file, the message claims none.
    errno = 0;
    const RawWriteResult fresh = writeRawImageFile("small/new.raw", pixels.data(), pixels.size());
    const std::string freshText = writeFailureText("small/new.raw", fresh, errno);
#ifdef __linux__
    umount("small");
#endif
    EXPECT_EQ(raw, RawWriteResult::notWritten);
    EXPECT_EQ(png, RawWriteResult::notWritten);
    EXPECT_EQ(fresh, RawWriteResult::notWritten);
    EXPECT_TRUE(earlierKept);
    EXPECT_FALSE(partLeft);
    EXPECT_EQ(rawText, "can't write small/map.raw: No space left on device; the earlier small/map.raw is kept");
    EXPECT_EQ(freshText, "can't write small/new.raw: No space left on device");
}

// The real program on the fake platform, in a scratch directory whose data/
// holds the shipped data files.
class ProgramWriteFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platformStart(true));
        fs::create_directory("data");
        for (const auto& entry : fs::directory_iterator(fs::path(LUMIVANE_SOURCE_DIR) / "data"))
            if (entry.path().filename() != "init.txt")
                linkOrCopy(entry.path(), fs::path("data") / entry.path().filename());
        writeWholeFile("data/init.txt", "width=320\nheight=240\ncolorbit=32\nfullscreen=no\n");
    }

    int run(const FailedStep& failure, CaptureMode capture, const char* script, long long frames)
    {
        fakeReset();
        std::fill(std::begin(keys), std::end(keys), false);
        active = true;
        loadError = 0;
        hInstance = platformInstance();
        writeWholeFile("spheremap.raw", earlier);
        ProgramOptions options;
        options.headless = true;
        options.capture = capture;
        options.frameLimit = frames;
        std::string error;
        if (script) {
            EXPECT_TRUE(options.keyScript.parse(script, error)) << error;
        }
        fakeFailStepAfter(failure.step, failure.successesBefore);
        return runProgram(platformInstance(), options);
    }

    ScratchDirectory scratch;
};

// Each failure says which file, the system's reason and that the earlier map is kept.
TEST_F(ProgramWriteFailure, BatchCaptureFailsAndKeepsTheEarlierMap)
{
    for (const FailedStep& failure : rawSteps) {
        SCOPED_TRACE(failure.name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(failure, CaptureMode::single, nullptr, 0), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        expectWriteTried();
        expectEarlierFileOnly("spheremap.raw", true);
        const bool open = failure.step == FakeStep::openOutputFile;
        const bool refused = open || failure.step == FakeStep::replaceFile;
        const std::string line =
            std::string("lumivane: ") +
            (open ? "can't create spheremap.raw.part for spheremap.raw: " : "can't write spheremap.raw: ") +
            (refused ? "Permission denied" : "No space left on device") + "; the earlier spheremap.raw is kept\n";
        EXPECT_NE(err.find(line), std::string::npos) << err;
    }
}

TEST_F(ProgramWriteFailure, TheUKeyKeepsTheEarlierMapAndTheProgramRuns)
{
    for (const FailedStep& failure : rawSteps) {
        SCOPED_TRACE(failure.name);
        EXPECT_EQ(run(failure, CaptureMode::none, "2:U", 4), 0);
        expectWriteTried();
        expectEarlierFileOnly("spheremap.raw", true);
    }
}

}  // namespace
