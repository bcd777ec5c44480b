// The lumivane executable itself: its command line, exit statuses, and the
// headless run with message boxes on standard error.
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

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

// Runs the program with arguments (a shell-quoted string) in the current
// directory, with an optional environment prefix.
Outcome runProgram(const std::string& arguments, const std::string& environment = "")
{
    std::string command = environment + " '" LUMIVANE_PROGRAM "' " + arguments + " >out.txt 2>err.txt </dev/null";
    int raw = std::system(command.c_str());
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readWholeFile("out.txt"), readWholeFile("err.txt")};
    return outcome;
}

// data/ with the source tree's files and the given init.txt (none for null).
void makeData(const char* settings)
{
    fs::create_directory("data");
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(LUMIVANE_SOURCE_DIR) / "data", error))
        if (entry.path().filename() != "init.txt")
            fs::create_symlink(entry.path(), fs::path("data") / entry.path().filename());
    if (settings) writeWholeFile("data/init.txt", settings);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Program, HelpAndVersion)
{
    ScratchDirectory directory;
    Outcome help = runProgram("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* part : {"--headless", "--frames N", "--keys SCRIPT", "FIRST-LAST:KEY", "MOUSE+DX,DY", "PAGEDOWN",
                             "--check-gl", "--capture single|six", "--png", "Exit status"})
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
    // No display named, and one named that nobody serves.
    for (const char* environment : {"env -u DISPLAY -u WAYLAND_DISPLAY", "env -u WAYLAND_DISPLAY DISPLAY=:4317"}) {
        SCOPED_TRACE(environment);
        ScratchDirectory directory;
        makeData("fullscreen=no\n");
        Outcome outcome = runProgram("--frames 2 --keys '1:F1 2:ESC'", environment);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "no display can be reached")) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, "running headless")) << outcome.err;
    }
}

// Start-up failures end with status 1; each box is followed on standard
// error by its cause in English: the setting and its value, the file and why.
TEST(Program, StartupFailuresEndWithStatusOneAndSayWhy)
{
    const struct {
        const char* settings;
        const char* box;
        const char* cause;
    } cases[] = {
        {"width=-5\nfullscreen=no\n", "ERROR: Chyba pri tvorbe okna.\n",
         "lumivane: no window with a client area of -5 x 600 can be made (width=-5, height=600;"},
        {"width=100000\nheight=100000\nfullscreen=yes\n", "ERROR: Chyba pri tvorbe okna.\n",
         "(width=100000, height=100000;"},
        {"colorbit=12\nfullscreen=no\n", "ERROR: Nejde nájst PixelFormat.\n", "colorbit=12 bits was asked for"},
        {"width=100000\nfullscreen=yes\n",
         "Chyba pri inicializacii grafickeho rezimu: The graphics mode is not supported.\n",
         "lumivane: fullscreen needs a display mode of exactly 100000 x 600 at 16 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        ScratchDirectory directory;
        makeData(c.settings);
        Outcome outcome = runProgram("--headless --frames 3");
        EXPECT_EQ(outcome.status, 1);
        EXPECT_TRUE(contains(outcome.err, c.box)) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, c.cause)) << outcome.err;
    }
    // A refused fullscreen mode is turned into a window without asking anyone.
    ScratchDirectory directory;
    makeData("width=100000\nfullscreen=yes\n");
    Outcome outcome = runProgram("--headless --frames 3");
    EXPECT_TRUE(contains(outcome.err, "Chyba: Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?\n"))
        << outcome.err;
}

// Started where there is no data/: the question says the settings file is
// missing, every box names the missing file and the reason, status 1.
TEST(Program, StartedInTheWrongFolderItSaysWhichFileIsMissing)
{
    ScratchDirectory directory;
    Outcome outcome = runProgram("--headless --frames 3");
    EXPECT_EQ(outcome.status, 1);
    const std::string missing = "can't open data/spheremap_front.jpg: No such file or directory\n";
    for (const char* part : {
             "Start FullScreen?: Would You Like To Run In Fullscreen Mode?\nlumivane: asked because data/init.txt in ",
             "can't be read, so the built-in settings are used: No such file or directory\n",
             "Error: Unable to load JPG File!\nlumivane: can't open data/spheremap_front.jpg",
             "ERROR: Chyba pri vytvarani sceny.\nlumivane: the scene was not built from data/ in ",
         })
        EXPECT_TRUE(contains(outcome.err, part)) << part << "\n" << outcome.err;
    EXPECT_TRUE(contains(outcome.err, "data/ in " + fs::current_path().string() + ": " + missing)) << outcome.err;
    // A damaged picture gets the decoder's own words; a missing solid its name.
    makeData("fullscreen=no\n");
    fs::remove("data/spheremap_left.jpg");
    writeWholeFile("data/spheremap_left.jpg", std::string("\xff\xd8\xff\xe0garbage", 11));
    fs::remove("data/Octahedron_8.dxf");
    outcome = runProgram("--headless --frames 3");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(contains(outcome.err, "lumivane: data/spheremap_left.jpg is damaged: ")) << outcome.err;
    fs::remove("data/spheremap_left.jpg");
    fs::create_symlink(fs::path(LUMIVANE_SOURCE_DIR) / "data/spheremap_left.jpg", "data/spheremap_left.jpg");
    outcome = runProgram("--headless --frames 3");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(contains(outcome.err, ": can't open data/Octahedron_8.dxf: No such file or directory\n"))
        << outcome.err;
}

}  // namespace
