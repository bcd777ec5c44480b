// The lumivane executable itself: its command line, exit statuses, and the
// headless run with message boxes on standard error.
#include "support/portable.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Text written on Windows ends its lines with CR LF.
std::string withoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Runs the program with arguments (single quotes for words with spaces) in
// the current directory.
Outcome runProgram(const std::string& arguments)
{
    int status = runCommand(LUMIVANE_PROGRAM, arguments, "out.txt", "err.txt");
    return Outcome{status, withoutCarriageReturns(readWholeFile("out.txt")),
                   withoutCarriageReturns(readWholeFile("err.txt"))};
}

// data/ with the source tree's files and the given init.txt (none for null).
void makeData(const char* settings)
{
    fs::create_directory("data");
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(LUMIVANE_SOURCE_DIR) / "data", error))
        if (entry.path().filename() != "init.txt") linkOrCopy(entry.path(), fs::path("data") / entry.path().filename());
    if (settings) writeWholeFile("data/init.txt", settings);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Program, HelpAndVersion)
{
    ScratchDirectory directory;
    Outcome help = runProgram("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* part : {"--headless", "--frames N", "--keys SCRIPT", "FIRST-LAST:KEY", "MOUSE+DX,DY", "PAGEDOWN",
                             "--check-gl", "--capture single|six"})
        EXPECT_TRUE(contains(help.out, part)) << part;
    Outcome version = runProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "lumivane " LUMIVANE_VERSION "\n");
}

TEST(Program, BadCommandLinesExitWithStatusTwo)
{
    ScratchDirectory directory;
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--fast", "unknown option \"--fast\""},           {"--frames", "--frames needs a value"},
        {"--frames ten", "--frames needs a whole number"}, {"--keys '5:F1 x:ESC'", "bad key script item \"x:ESC\""},
        {"--keys 5:WARP", "unknown key \"WARP\""},         {"--capture 3", "--capture takes single or six"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome outcome = runProgram(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_TRUE(contains(outcome.err, c.message)) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "--help")) << outcome.err;
    }
}

TEST(Program, HeadlessBoxesGoToStandardErrorWithTheirDefaults)
{
    ScratchDirectory directory;
    makeData(nullptr);
    // The start-up question is answered No: a window.
    Outcome outcome = runProgram("--headless --frames 3");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(contains(outcome.err, "Start FullScreen?: Would You Like To Run In Fullscreen Mode?\n")) << outcome.err;
}

TEST(Program, WithoutADisplayItSaysSoAndRunsHeadless)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows always has its desktop";
#endif
    // No display named, and one named that nobody serves.
    for (const char* environment : {"-u DISPLAY -u WAYLAND_DISPLAY", "-u WAYLAND_DISPLAY DISPLAY=:4317"}) {
        SCOPED_TRACE(environment);
        ScratchDirectory directory;
        makeData("fullscreen=no\n");
        int status =
            runCommand("env", std::string(environment) + " '" LUMIVANE_PROGRAM "' --frames 2 --keys '1:F1 2:ESC'",
                       "out.txt", "err.txt");
        Outcome outcome{status, readWholeFile("out.txt"), readWholeFile("err.txt")};
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "no display can be reached")) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "running headless")) << outcome.err;
    }
}

TEST(Program, AbsurdSettingsEndWithAMessageAndStatusZero)
{
    const struct {
        const char* settings;
        const char* lastMessage;
    } cases[] = {
        {"width=-5\nfullscreen=no\n", "ERROR: Chyba pri tvorbe okna.\n"},
        {"width=100000\nheight=100000\nfullscreen=yes\n", "ERROR: Chyba pri tvorbe okna.\n"},
        {"colorbit=12\nfullscreen=no\n", "ERROR: Nejde nájst PixelFormat.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        ScratchDirectory directory;
        makeData(c.settings);
        Outcome outcome = runProgram("--headless --frames 3");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(contains(outcome.err, c.lastMessage)) << outcome.err;
    }
    // A refused fullscreen mode is turned into a window without asking anyone.
    ScratchDirectory directory;
    makeData("width=100000\nfullscreen=yes\n");
    Outcome outcome = runProgram("--headless --frames 3");
    EXPECT_TRUE(contains(outcome.err,
                         "Chyba pri inicializacii grafickeho rezimu: The graphics mode is not supported.\n"
                         "Chyba: Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?\n"))
        << outcome.err;
}

}  // namespace
