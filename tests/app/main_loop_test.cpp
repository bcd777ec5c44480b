// The program from start to end through the fake platform: the start-up
// question, frames, scripted keys, the fullscreen switch, the quit message,
// and absurd settings files.
#include "app/program_options.h"
#include "scene/frame_state.h"
#include "shell_fixture.h"
#include "support/portable.h"
#include "support/scratch_directory.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A scratch working directory whose data/ holds the source tree's data files
// (as links) and the given init.txt (none when contents is null).
class DataDirectory {
public:
    // The scratch directory member is already the working directory when this body runs, so the
    // relative paths below land inside it and not in the source tree.
    explicit DataDirectory(const char* contents)
    {
        fs::create_directory("data");
        fs::path source = fs::path(LUMIVANE_SOURCE_DIR) / "data";
        std::error_code error;
        // With the error code argument, a source directory that cannot be opened gives an empty
        // loop instead of an exception.
        for (const auto& entry : fs::directory_iterator(source, error))
            if (entry.path().filename() != "init.txt")
                linkOrCopy(entry.path(), fs::path("data") / entry.path().filename());
        // The source tree's init.txt is left out of the loop above for two reasons: a null
        // contents must really mean no settings file, and writing through a link would change the
        // original.
        if (contents) writeWholeFile("data/init.txt", contents);
    }

private:
    ScratchDirectory directory;  // constructed first: the working directory
};

class MainLoop : public ShellTest {
protected:
    // Runs the whole program once and returns its exit status. script holds "frame:key" entries,
    // and frames is the frame limit, where 0 sets none; such a run must end by a scripted ESC, a
    // message or a failure.
    int run(const char* settings, const char* script = nullptr, long long frames = 0)
    {
        // Must outlive runProgram, which reads its files from this directory.
        DataDirectory data(settings);
        ProgramOptions options;
        options.frameLimit = frames;
        std::string error;
        if (script) {
            EXPECT_TRUE(options.keyScript.parse(script, error)) << error;
        }
        return runProgram(platformInstance(), options);
    }
};

TEST_F(MainLoop, FrameLimitEndsLikeEscapeAndReleasesEverything)
{
    EXPECT_EQ(run("fullscreen=no\n", nullptr, 5), 0);
    expectBoxes({});
    // Five frames; the last one is not presented, as with ESC.
    EXPECT_EQ(countCalls("swapBuffers"), 4);
    EXPECT_EQ(countCalls("createWindow"), 1);
    EXPECT_EQ(fakeCallLog().back(), "unregisterWindowClass(OpenGL)");
    expectNothingLeft();
}

TEST_F(MainLoop, StartupQuestionDecidesTheMode)
{
    // A missing init.txt, "m" and "M" all lead to the question, and language=1 changes its
    // wording. The answers differ between the first two rows, so the mode is seen to follow the
    // answer and not the setting.
    const struct {
        const char* settings;
        int answer;
        const char* text;
        const char* caption;
        bool fullscreenMode;
    } cases[] = {
        {nullptr, answerYes, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?", true},
        {"fullscreen=m\n", answerNo, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?", false},
        {"fullscreen=M\nlanguage=1\n", answerYes, "Cela obrazovka?", "Nastavenie obrazovky (pocas behu pomocou F1)",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fakeReset();
        // The shell's globals outlive a run, so each row starts from fresh ones.
        resetShell();
        fakeQueueAnswer(c.answer);
        EXPECT_EQ(run(c.settings, nullptr, 2), 0);
        expectBoxes({{c.text, c.caption, boxYesNo | boxIconQuestion | boxUnattendedNo}});
        EXPECT_EQ(countCalls("changeDisplayMode(mode)"), c.fullscreenMode ? 1 : 0);
        EXPECT_EQ(fullscreen, c.fullscreenMode);
        expectNothingLeft();
    }
}

// No answer is queued, so the question falls back to No, as its boxUnattendedNo flag asks. The
// question after a refused display mode falls back to Yes instead.
TEST_F(MainLoop, UnansweredStartupQuestionGivesAWindow)
{
    EXPECT_EQ(run(nullptr, nullptr, 1), 0);
    ASSERT_EQ(fakeMessageBoxes().size(), 1u);
    EXPECT_EQ(countCalls("changeDisplayMode(mode)"), 0);
}

TEST_F(MainLoop, ScriptedF1SwitchesModeTwiceThenEscapeEnds)
{
    EXPECT_EQ(run("fullscreen=no\n", "2:F1 4:F1 6:ESC"), 0);
    expectBoxes({});
    // One window at the start and one for each F1. The first F1 goes to fullscreen and the second
    // back, so the mode is set once and restored once.
    EXPECT_EQ(countCalls("createWindow"), 3);
    EXPECT_EQ(countCalls("changeDisplayMode(mode)"), 1);
    EXPECT_EQ(countCalls("changeDisplayMode(restore)"), 1);
    EXPECT_EQ(countCalls("destroyWindow"), 3);
    // Each new view puts the pointer at the centre at once, focus or not.
    EXPECT_EQ(countCalls("placeCursor"), 3);
    // Six frames, the last not presented.
    EXPECT_EQ(countCalls("swapBuffers"), 5);
    EXPECT_FALSE(fullscreen);
    expectNothingLeft();
}

TEST_F(MainLoop, ScriptedVSwitchesTheLiveMapOnAndOffAgain)
{
    // frameState is a global that outlives the run, so a live map left on by one run would turn
    // the next run's V into switching it off.
    frameState = FrameState();
    EXPECT_EQ(run("fullscreen=no\n", "2:V 5:ESC"), 0);
    EXPECT_TRUE(frameState.liveMap);
    // Through a rebuild of the Scene (F1) and back.
    frameState = FrameState();
    // V turns the map on in frame 2, F1 rebuilds the Scene in frame 3 and V turns the map off in
    // frame 5. If the rebuild lost the flag, the second V would turn it on and the check below
    // would fail.
    EXPECT_EQ(run("fullscreen=no\n", "2:V 3:F1 5:V 7:ESC"), 0);
    EXPECT_FALSE(frameState.liveMap);
    expectBoxes({});
    frameState = FrameState();
    expectNothingLeft();
}

TEST_F(MainLoop, EscapeAndF1TogetherSwitchFirstThenEnd)
{
    // Both keys fall in frame 3. The second window shows that the switch was carried out, and two
    // swaps show that frame 3 was not presented. The final release then has a fullscreen mode to
    // restore.
    EXPECT_EQ(run("fullscreen=no\n", "3:F1 3:ESC"), 0);
    EXPECT_EQ(countCalls("createWindow"), 2);
    EXPECT_TRUE(fullscreen);
    EXPECT_EQ(countCalls("swapBuffers"), 2);
    EXPECT_EQ(fakeCallLog().back(), "unregisterWindowClass(OpenGL)");
    EXPECT_EQ(countCalls("changeDisplayMode(restore)"), 1);
    expectNothingLeft();
}

TEST_F(MainLoop, QuitMessageEndsTheLoopWithItsCode)
{
    // The message is queued before the program starts, so the window and the Scene are still made,
    // but the loop meets the quit message before it draws a frame. The 7 must come back as the
    // exit status.
    postQuitMessage(7);
    EXPECT_EQ(run("fullscreen=no\n"), 7);
    EXPECT_EQ(countCalls("swapBuffers"), 0);
    EXPECT_EQ(callsFrom("showCursor(true)"),
              (std::vector<std::string>{"showCursor(true)", "showCursor(true)", "makeGlContextCurrent(null)",
                                        "deleteGlContext", "releaseDeviceContext", "destroyWindow",
                                        "unregisterWindowClass(OpenGL)"}));
    expectNothingLeft();
}

TEST_F(MainLoop, RefusedModeTurnedIntoAWindowIsTriedAgainByF1)
{
    // The refusal stays in force for the whole run, so the F1 in frame 2 meets it again.
    fakeSetDisplayChangeResult(displayChangeBadMode);
    EXPECT_EQ(run("fullscreen=yes\n", "2:F1 4:ESC"), 0);
    const ExpectedBox refused{"The graphics mode is not supported.", "Chyba pri inicializacii grafickeho rezimu",
                              boxOk | boxIconError};
    const ExpectedBox question{"Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?", "Chyba",
                               boxYesNo | boxIconWarning};
    // Unanswered, the question takes Yes: a window at the start and again after F1.
    expectBoxes({refused, question, refused, question});
    EXPECT_EQ(countCalls("changeDisplayMode(mode)"), 2);
    // No mode was ever really set, so neither the switch nor the final release may restore one.
    EXPECT_EQ(countCalls("changeDisplayMode(restore)"), 0);
    EXPECT_EQ(countCalls("createWindow"), 2);
    EXPECT_FALSE(fullscreen);
    expectNothingLeft();
}

TEST_F(MainLoop, MinimisedWindowWaitsForMessagesAndResumesAtOnce)
{
    // Minimised after the second frame's swap; the third wait brings the restore.
    fakeOnSwapBuffers([](int swap) {
        if (swap == 2) postMessage(hWnd, msgActivate, activateInactive | (1u << 16), 0);
    });
    // The callback gets the number of the wait, and the third one posts the activation. Without it
    // the program would stay minimised and never reach its frame limit.
    fakeOnWaitMessage([](int wait) {
        if (wait == 3) postMessage(hWnd, msgActivate, activateActive, 0);
    });
    EXPECT_EQ(run("fullscreen=no\n", nullptr, 5), 0);
    // Frames 1 and 2, three waits and nothing drawn or swapped, then frames 3
    // to 5 (the last not presented).
    EXPECT_EQ(countCalls("waitMessage"), 3);
    EXPECT_EQ(countCalls("swapBuffers"), 4);
    // The list starts at the first wait, so the two swaps in it are those of frames 3 and 4. With
    // the two before the minimising they make the four counted above.
    std::vector<std::string> afterWaits = callsFrom("waitMessage");
    EXPECT_EQ(std::count(afterWaits.begin(), afterWaits.end(), "swapBuffers"), 2);
    expectNothingLeft();
}

// A key pressed and released between two frames acts once in the next frame.
TEST_F(MainLoop, TapBetweenFramesActsOnceInTheNextFrame)
{
    // Both messages wait in the queue together before the next frame, after swaps 2 and 4. Bits 30
    // and 31 of lParam mark a key that was down and is now being released, as a real key-up does.
    fakeOnSwapBuffers([](int swap) {
        if (swap == 2 || swap == 4) {
            postMessage(hWnd, msgKeyDown, vkSpace, 0);
            postMessage(hWnd, msgKeyUp, vkSpace, intptr_t(3u << 30));
        }
    });
    frameState.objectIndex = 0;
    EXPECT_EQ(run("fullscreen=no\n", nullptr, 6), 0);
    // Two taps must give exactly 2: a lost tap would leave less, and a key still down in a second
    // frame would give more.
    EXPECT_EQ(frameState.objectIndex, 2);
    EXPECT_FALSE(keys[vkSpace]);
    frameState.objectIndex = 0;
    expectNothingLeft();
}

TEST_F(MainLoop, CloseRequestEndsThroughTheQuitMessage)
{
    // The close request arrives during the third swap, so the loop ends before a fourth frame is
    // presented.
    fakeOnSwapBuffers([](int swap) {
        if (swap == 3) postMessage(hWnd, msgClose, 0, 0);
    });
    EXPECT_EQ(run("fullscreen=no\n"), 0);
    EXPECT_EQ(countCalls("swapBuffers"), 3);
    EXPECT_EQ(callsFrom("showCursor(true)"),
              (std::vector<std::string>{"showCursor(true)", "showCursor(true)", "makeGlContextCurrent(null)",
                                        "deleteGlContext", "releaseDeviceContext", "destroyWindow",
                                        "unregisterWindowClass(OpenGL)"}));
    expectNothingLeft();
}

TEST_F(MainLoop, FailedSwitchEndsTheProgramWithStatusOne)
{
    // The second window's pixel format is refused.
    fakeFailStepAfter(FakeStep::setPixelFormat, 1);
    EXPECT_EQ(run("fullscreen=no\n", "2:F1 4:ESC"), 1);
    expectBoxes({{"Nejde nastavit PixelFormat.", "ERROR", boxOk | boxIconWarning}});
    EXPECT_EQ(countCalls("createWindow"), 2);
    expectNothingLeft();
}

TEST_F(MainLoop, CaptureAsksNothingAndFailsWhenNoWindowCanBeMade)
{
    // Made here and not through run(), because the capture options have to be set and both runs
    // use the same directory.
    DataDirectory data("fullscreen=maybe\n");
    // Stays in force for both runs: the first succeeds because it never asks for a window, the
    // second fails because it does.
    fakeFailStep(FakeStep::createWindow);
    ProgramOptions options;
    options.capture = CaptureMode::six;
    // The ray cast makes no window at all, so none failing stops it.
    EXPECT_EQ(runProgram(platformInstance(), options), 0);
    EXPECT_EQ(countCalls("createWindow"), 0);
    expectBoxes({});
    // The per-texel method needs one.
    options.captureMethod = CaptureMethod::perTexelGl;
    EXPECT_EQ(runProgram(platformInstance(), options), 1);
    // No start-up question, no display mode: straight to a window, which fails.
    expectBoxes({{"Chyba pri tvorbe okna.", "ERROR", boxOk | boxIconWarning}});
    EXPECT_EQ(countCalls("changeDisplayMode(mode)"), 0);
    EXPECT_FALSE(fullscreen);
    fakeReset();
    expectNothingLeft();
}

TEST_F(MainLoop, AbsurdSettingsEndWithAMessageNeverAHalfMadeWindow)
{
    const char* const badMode = "The graphics mode is not supported.";
    const char* const modeCaption = "Chyba pri inicializacii grafickeho rezimu";
    const ExpectedBox question{"Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?", "Chyba",
                               boxYesNo | boxIconWarning};
    const ExpectedBox noWindow{"Chyba pri tvorbe okna.", "ERROR", boxOk | boxIconWarning};
    const ExpectedBox noFormat{"Nejde nájst PixelFormat.", "ERROR", boxOk | boxIconWarning};
    // Windowed rows go straight to the failing step. Fullscreen rows first have the mode refused,
    // the unanswered question takes Yes, and the window then fails on the same bad value.
    // 99999999999 does not fit in an int and must still end in a refusal.
    const struct {
        const char* settings;
        std::vector<ExpectedBox> boxes;
    } cases[] = {
        {"width=-5\nfullscreen=no\n", {noWindow}},
        {"height=-600\nfullscreen=no\n", {noWindow}},
        {"width=99999999999\nheight=99999999999\nfullscreen=no\n", {noWindow}},
        {"width=100000\nfullscreen=yes\n", {{badMode, modeCaption, boxOk | boxIconError}, question, noWindow}},
        {"width=-5\nfullscreen=yes\n", {{badMode, modeCaption, boxOk | boxIconError}, question, noWindow}},
        {"colorbit=7\nfullscreen=no\n", {noFormat}},
        {"colorbit=272\nfullscreen=no\n", {noFormat}},
        {"colorbit=-16\nfullscreen=yes\n", {{badMode, modeCaption, boxOk | boxIconError}, question, noFormat}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        fakeReset();
        resetShell();
        // The limit of three frames only keeps a row from running on if a window were made after
        // all; status 1 and no swaps show that no frame was reached.
        EXPECT_EQ(run(c.settings, nullptr, 3), 1);
        expectBoxes(c.boxes);
        EXPECT_EQ(countCalls("swapBuffers"), 0);
        expectNothingLeft();
    }
}

}  // namespace
