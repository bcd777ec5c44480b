// createGLWindow and destroyGLWindow on a real offscreen context, with
// failures injected at each platform step; the window procedure's messages.
#include "shell_fixture.h"
#include "support/scratch_directory.h"

#include <GL/gl.h>

namespace {

// Creation failures are reported with the warning flags, release failures with the information
// flags. The tests below compare these flags together with the text and caption of each box.
const unsigned warning = boxOk | boxIconWarning;
const unsigned information = boxOk | boxIconInformation;
// A refused display mode can show two boxes: an explanation under modeCaption, then the question
// continueText under the caption "Chyba". The question repeats the words of the first caption, so
// the two are easy to mix up.
const char* const modeCaption = "Chyba pri inicializacii grafickeho rezimu";
const char* const continueText = "Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?";

using GlWindow = ShellTest;

// The log is emptied between creation and release, so each half can be compared as a complete
// sequence.
TEST_F(GlWindow, WindowedCreationMakesEverythingAndReleasesInOrder)
{
    ASSERT_TRUE(createGLWindow("Lumivane", 800, 600, 16, false));
    expectBoxes({});
    EXPECT_FALSE(fullscreen);
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(hWnd, nullptr);
    EXPECT_NE(hDC, nullptr);
    EXPECT_NE(hRC, nullptr);
    // The cursor is hidden while its counter is below zero, so the sign is what counts here rather
    // than the exact value.
    EXPECT_LT(fakeCursorCounter(), 0);
    // The expected order follows from what each step needs: a device context needs the window, a
    // GL context needs the pixel format already set, and the cursor is hidden only once the window
    // is shown and focused. No changeDisplayMode appears in the list, because the window is not
    // fullscreen.
    EXPECT_EQ(callsFrom("registerWindowClass(OpenGL)"),
              (std::vector<std::string>{"registerWindowClass(OpenGL)", "createWindow", "getDeviceContext",
                                        "choosePixelFormat", "setPixelFormat", "createGlContext",
                                        "makeGlContextCurrent", "showWindow", "setForegroundWindow", "setFocus",
                                        "showCursor(false)", "placeCursor"}));

    // The client area is exactly the requested size and the Scene took it.
    Rect client{};
    ASSERT_TRUE(getClientRect(hWnd, client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_EQ(scene->viewportWidth, 800);
    EXPECT_EQ(scene->viewportHeight, 600);
    // Reading the viewport back from GL checks more than the Scene's own fields: it works only
    // with a current context, and it shows that the size was really handed to GL.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);

    // destroyGLWindow does not delete the Scene, so the caller does it first, while the context is
    // still current. The Scene's destructor shows the cursor too; resetting the log after the
    // delete leaves just the one showCursor(true) that belongs to destroyGLWindow.
    delete scene;
    scene = nullptr;
    fakeReset();
    destroyGLWindow();
    expectBoxes({});
    // Release runs backwards through creation: the context is made not current before it is
    // deleted, the device context goes back before its window is destroyed, and the class is
    // unregistered last because a class with a living window cannot be.
    EXPECT_EQ(fakeCallLog(),
              (std::vector<std::string>{"showCursor(true)", "makeGlContextCurrent(null)", "deleteGlContext",
                                        "releaseDeviceContext", "destroyWindow", "unregisterWindowClass(OpenGL)"}));
    expectNothingLeft();
    // hInstance survives a successful release, which lets the same process create another window.
    // It becomes null when unregistering the class fails, as
    // FailedReleasesAreReportedAndTheReleaseGoesOn checks.
    EXPECT_NE(hInstance, nullptr);
}

TEST_F(GlWindow, FullscreenCreationRequestsTheModeAndRestoresIt)
{
    // The callers always pass the configured size; the Scene takes it from there in fullscreen.
    screenWidth = 640;
    screenHeight = 480;
    ASSERT_TRUE(createGLWindow("Lumivane", screenWidth, screenHeight, 32, true));
    expectBoxes({});
    EXPECT_TRUE(fullscreen);
    // Entry 0 is the class registration itself, so entry 1 shows that the display mode changes
    // before the window is created.
    EXPECT_EQ(callsFrom("registerWindowClass(OpenGL)")[1], "changeDisplayMode(mode)");
    Rect client{};
    ASSERT_TRUE(getClientRect(hWnd, client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_EQ(scene->viewportWidth, 640);
    EXPECT_EQ(scene->viewportHeight, 480);

    delete scene;
    scene = nullptr;
    fakeReset();
    destroyGLWindow();
    // The display mode is restored straight after the cursor is shown, before the context and the
    // window are released.
    EXPECT_EQ(fakeCallLog()[0], "showCursor(true)");
    EXPECT_EQ(fakeCallLog()[1], "changeDisplayMode(restore)");
    expectNothingLeft();
}

TEST_F(GlWindow, EachFailingWindowStepReleasesWhatExistsThenTellsTheUser)
{
    // The release lists are those of a windowed run and grow with what already exists. Until the
    // GL context has been created there is nothing to make not current or delete, so those two
    // calls appear only in the makeCurrent case. showCursor(true) comes first in every case,
    // although the cursor was never hidden.
    const struct {
        FakeStep step;
        const char* text;
        std::vector<std::string> release;  // the calls after the failing one
    } cases[] = {
        {FakeStep::createWindow, "Chyba pri tvorbe okna.", {"showCursor(true)", "unregisterWindowClass(OpenGL)"}},
        {FakeStep::getDeviceContext,
         "Nejde vytvorit GL Device Context.",
         {"showCursor(true)", "destroyWindow", "unregisterWindowClass(OpenGL)"}},
        {FakeStep::choosePixelFormat,
         "Nejde nájst PixelFormat.",
         {"showCursor(true)", "releaseDeviceContext", "destroyWindow", "unregisterWindowClass(OpenGL)"}},
        {FakeStep::setPixelFormat,
         "Nejde nastavit PixelFormat.",
         {"showCursor(true)", "releaseDeviceContext", "destroyWindow", "unregisterWindowClass(OpenGL)"}},
        {FakeStep::createGlContext,
         "Nejde vytvorit GL Rendering Context.",
         {"showCursor(true)", "releaseDeviceContext", "destroyWindow", "unregisterWindowClass(OpenGL)"}},
        {FakeStep::makeCurrent,
         "Nejde aktivovat GL Rendering Context.",
         {"showCursor(true)", "makeGlContextCurrent(null)", "deleteGlContext", "releaseDeviceContext", "destroyWindow",
          "unregisterWindowClass(OpenGL)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (bool inFullscreen : {false, true}) {
            fakeReset();
            // The failure is set after fakeReset because the reset also lifts injected failures.
            fakeFailStep(c.step);
            EXPECT_FALSE(createGLWindow("Lumivane", 800, 600, 16, inFullscreen));
            expectBoxes({{c.text, "ERROR", warning}});
            std::vector<std::string> release = c.release;
            // In fullscreen the restore belongs second, after showCursor(true). For the
            // createWindow case the list becomes showCursor(true), changeDisplayMode(restore),
            // unregisterWindowClass(OpenGL), and then the messageBox added below.
            if (inFullscreen) release.insert(release.begin() + 1, "changeDisplayMode(restore)");
            // The box comes after the whole release, so the user reads it with the desktop mode
            // already restored.
            release.push_back("messageBox");
            const auto& log = fakeCallLog();
            // The next line steps back from the end of the log by the length of the expected list.
            // A shorter log would put that iterator before the beginning, so the test must stop
            // here.
            ASSERT_GE(log.size(), release.size());
            // Just the tail is compared, because the calls before it differ with the failing step
            // and the mode.
            EXPECT_EQ(std::vector<std::string>(log.end() - long(release.size()), log.end()), release);
            EXPECT_EQ(countCalls("showCursor(false)"), 0);
            fakeReset();
            expectNothingLeft();
        }
    }
}

// Registration is the first step, so its failure leaves nothing to undo. Fullscreen is requested
// on purpose: the two-entry log shows that the display mode was not touched either.
TEST_F(GlWindow, RefusedClassRegistrationReleasesNothing)
{
    fakeFailStep(FakeStep::registerClass);
    EXPECT_FALSE(createGLWindow("Lumivane", 800, 600, 16, true));
    expectBoxes({{"Chyba pri registracii triedy okna.", "ERROR", warning}});
    EXPECT_EQ(fakeCallLog(), (std::vector<std::string>{"registerWindowClass(OpenGL)", "messageBox"}));
}

TEST_F(GlWindow, RefusedDisplayModeAnsweredYesGivesAWindowOfTheConfiguredSize)
{
    // Four of the results have an explaining text. The other two go straight to the question
    // whether to continue in a window, so the number of expected boxes depends on the row.
    const struct {
        int result;
        const char* firstText;  // null: no explaining box
    } cases[] = {
        {displayChangeRestart, "The computer must be restarted in order for the graphics mode to work."},
        {displayChangeBadFlags, "An invalid set of flags was passed in."},
        {displayChangeBadMode, "The graphics mode is not supported."},
        {displayChangeFailed, "The display driver failed the specified graphics mode."},
        {displayChangeNotUpdated, nullptr},
        {displayChangeBadParam, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        for (int answer : {answerYes, answerNo}) {
            fakeReset();
            fakeSetDisplayChangeResult(c.result);
            fakeQueueAnswer(answer);
            std::vector<ExpectedBox> expected;
            if (c.firstText) expected.push_back({c.firstText, modeCaption, boxOk | boxIconError});
            expected.push_back({continueText, "Chyba", boxYesNo | boxIconWarning});
            if (answer == answerYes) {
                ASSERT_TRUE(createGLWindow("Lumivane", 1024, 768, 16, true));
                expectBoxes(expected);
                // The global drops to false although true was passed in. Later code relies on it
                // to know that there is no display mode to restore.
                EXPECT_FALSE(fullscreen);
                Rect client{};
                getClientRect(hWnd, client);
                EXPECT_EQ(client.right, 1024);
                EXPECT_EQ(client.bottom, 768);
                delete scene;
                scene = nullptr;
                fakeReset();
                destroyGLWindow();
                // Windowed after the refusal: nothing to restore.
                EXPECT_EQ(countCalls("changeDisplayMode(restore)"), 0);
            } else {
                // Answering No ends creation before any window exists and without going through
                // destroyGLWindow, hence neither createWindow nor showCursor(true) in the log.
                EXPECT_FALSE(createGLWindow("Lumivane", 1024, 768, 16, true));
                expected.push_back({"Program se uzavrie.", "ERROR", boxOk | boxIconError});
                expectBoxes(expected);
                EXPECT_EQ(countCalls("createWindow"), 0);
                EXPECT_EQ(countCalls("showCursor(true)"), 0);
                // The class stays registered.
                EXPECT_FALSE(classIsFree());
                // Unregistering by hand frees the class name for the next pass of the loop, whose
                // createGLWindow has to register it again.
                EXPECT_TRUE(unregisterWindowClass("OpenGL", hInstance));
            }
            expectNothingLeft();
        }
    }
}

TEST_F(GlWindow, SceneLoadErrorDestroysTheSceneAndTheWindow)
{
    // No data files at all: the Scene's first texture fails.
    ScratchDirectory empty;
    EXPECT_FALSE(createGLWindow("Lumivane", 800, 600, 16, false));
    EXPECT_EQ(loadError, 1);
    // The failed texture may add boxes of its own before the final one, so just the last box is
    // compared and their number is left open.
    const auto& boxes = fakeMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Chyba pri vytvarani sceny.");
    EXPECT_EQ(boxes.back().caption, "ERROR");
    EXPECT_EQ(boxes.back().flags, warning);
    // The Scene's destructor shows the cursor, then the release order follows.
    EXPECT_EQ(callsFrom("showCursor(true)"),
              (std::vector<std::string>{"showCursor(true)", "showCursor(true)", "makeGlContextCurrent(null)",
                                        "deleteGlContext", "releaseDeviceContext", "destroyWindow",
                                        "unregisterWindowClass(OpenGL)", "messageBox"}));
    expectNothingLeft();
}

TEST_F(GlWindow, FailedReleasesAreReportedAndTheReleaseGoesOn)
{
    // Each row lists the boxes in the order they appear. One failure can cause a second: with the
    // window still alive, unregistering its class fails as well, so the destroyWindow row expects
    // two.
    const struct {
        FakeStep step;
        std::vector<std::string> texts;
    } cases[] = {
        {FakeStep::releaseCurrent, {"DC a RC chyba."}},
        {FakeStep::deleteGlContext, {"Chyba: Delete Rendering Context."}},
        {FakeStep::releaseDeviceContext, {"Chyba: Uvolnenia Device Context."}},
        // A window that is not destroyed keeps its class registered.
        {FakeStep::destroyWindow, {"Chyba: hWnd.", "Nejde odregistrovat okno."}},
        {FakeStep::unregisterClass, {"Nejde odregistrovat okno."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts[0]);
        fakeReset();
        // A failed unregister sets hInstance to null. The destroyWindow row does that, so the row
        // after it could not create its window without this line.
        hInstance = platformInstance();
        ASSERT_TRUE(createGLWindow("Lumivane", 800, 600, 16, false));
        delete scene;
        scene = nullptr;
        // destroyGLWindow clears the globals even when a release fails. These copies are the only
        // way left to reach a window or context that stayed alive.
        WindowHandle window = hWnd;
        GlContext context = hRC;
        fakeReset();
        fakeFailStep(c.step);
        destroyGLWindow();
        std::vector<ExpectedBox> expected;
        for (const std::string& text : c.texts) expected.push_back({text, "ERROR", information});
        expectBoxes(expected);
        // Each release step is tried exactly once, whichever one fails: a failure neither stops
        // the later steps nor causes a retry.
        EXPECT_EQ(countCalls("makeGlContextCurrent(null)"), 1);
        EXPECT_EQ(countCalls("deleteGlContext"), 1);
        EXPECT_EQ(countCalls("releaseDeviceContext"), 1);
        EXPECT_EQ(countCalls("destroyWindow"), 1);
        EXPECT_EQ(countCalls("unregisterWindowClass(OpenGL)"), 1);
        EXPECT_EQ(hRC, nullptr);
        EXPECT_EQ(hDC, nullptr);
        EXPECT_EQ(hWnd, nullptr);
        // The unregister text is last in the destroyWindow and unregisterClass rows, and in those
        // two hInstance must end up null.
        bool unregisterFailed = c.texts.back() == "Nejde odregistrovat okno.";
        EXPECT_EQ(hInstance == nullptr, unregisterFailed);

        // Release for real what the injected failure kept alive.
        fakeReset();
        // The reset above has lifted the failure, so these calls take effect. The window must go
        // before its class; the class may already be free, so that call's result is ignored and
        // classIsFree decides.
        if (c.step == FakeStep::deleteGlContext) deleteGlContext(context);
        if (c.step == FakeStep::destroyWindow) destroyWindow(window);
        unregisterWindowClass("OpenGL", platformInstance());
        EXPECT_TRUE(classIsFree());
    }
}

TEST_F(GlWindow, RecreatedWindowHidesTheCursorAgain)
{
    ASSERT_TRUE(createGLWindow("Lumivane", 800, 600, 16, false));
    EXPECT_EQ(fakeCursorCounter(), -1);
    delete scene;  // shows the cursor once
    scene = nullptr;
    destroyGLWindow();  // and once more
    EXPECT_EQ(fakeCursorCounter(), 1);
    // The counter stands at 1, so a single hide would reach 0 and leave the cursor visible.
    // Creation has to count it down through 0 to -1.
    ASSERT_TRUE(createGLWindow("Lumivane", 800, 600, 16, true));
    EXPECT_EQ(fakeCursorCounter(), -1);
}

TEST_F(GlWindow, AbsurdSizesAndDepthsAreRefusedCleanly)
{
    // Bad sizes are stopped at window creation, bad colour depths later at the choice of pixel
    // format, which is why the text changes with the column at fault. The smallest int is written
    // as -2147483647 - 1 because 2147483648 does not fit in an int before the minus is applied.
    const struct {
        int width, height, bits;
        const char* text;
    } cases[] = {
        {-5, 600, 16, "Chyba pri tvorbe okna."},
        {800, 0 - 16, 16, "Chyba pri tvorbe okna."},
        {0, 0, 16, "Chyba pri tvorbe okna."},
        {100000, 600, 16, "Chyba pri tvorbe okna."},
        {2147483647, 2147483647, 16, "Chyba pri tvorbe okna."},
        {-2147483647 - 1, 600, 16, "Chyba pri tvorbe okna."},
        {800, 600, 7, "Nejde nájst PixelFormat."},
        {800, 600, -16, "Nejde nájst PixelFormat."},
        {800, 600, 272, "Nejde nájst PixelFormat."},  // not taken as its low byte, 16
        {800, 600, 0, "Nejde nájst PixelFormat."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " + std::to_string(c.bits));
        fakeReset();
        EXPECT_FALSE(createGLWindow("Lumivane", c.width, c.height, c.bits, false));
        expectBoxes({{c.text, "ERROR", warning}});
        // After every refusal nothing may remain, including the class registered before the
        // failing step.
        expectNothingLeft();
    }
}

TEST_F(GlWindow, WindowProcRecordsInputAndActivation)
{
    WindowHandle window = nullptr;
    // Mouse buttons share the keys table: their messages carry 0 here, and the entry comes from
    // the message itself. The system key rows expect a return of 0 and an entry that stays false,
    // so F10 and Alt+X are consumed without being recorded.
    const struct {
        unsigned message;
        uintptr_t wParam;
        int key;  // the keys entry to look at, or -1
        bool keyState;
    } keyCases[] = {
        {msgKeyDown, 0x41, 0x41, true},         {msgKeyUp, 0x41, 0x41, false},
        {msgKeyDown, vkEscape, vkEscape, true}, {msgLButtonDown, 0, vkLButton, true},
        {msgLButtonUp, 0, vkLButton, false},    {msgRButtonDown, 0, vkRButton, true},
        {msgRButtonUp, 0, vkRButton, false},    {msgSysKeyDown, vkF10, vkF10, false},
        {msgSysKeyDown, 0x58, 0x58, false},
    };
    // A frame runs between the messages, so no key is a tap here.
    for (const auto& c : keyCases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(windowProc(window, c.message, c.wParam, 0), 0);
        EXPECT_EQ(keys[c.key], c.keyState);
        frameSawKeys();
    }
    // Codes outside the table are ignored, not written past it.
    EXPECT_EQ(windowProc(window, msgKeyDown, 256, 0), 0);
    // Cut down to a byte, 256 would become entry 0 and -1 entry 255, so the range has to be
    // checked on the full value.
    EXPECT_EQ(windowProc(window, msgKeyDown, uintptr_t(-1), 0), 0);

    // The low word of wParam holds the activation state and the high word is nonzero for a
    // minimised window. 1u << 16 sets just the high word, and that is what clears active; the same
    // inactive state with a zero high word, below, leaves it set.
    windowProc(window, msgActivate, activateInactive | (1u << 16), 0);
    EXPECT_FALSE(active);
    windowProc(window, msgActivate, activateActive, 0);
    EXPECT_TRUE(active);
    windowProc(window, msgActivate, activateInactive, 0);  // focus lost, not minimised
    EXPECT_TRUE(active);

    // Size changes before the Scene exists are ignored.
    EXPECT_EQ(windowProc(window, msgSize, 0, intptr_t(640 | (480 << 16))), 0);
}

// A key that goes down and up before any frame has run stays down for one
// frame; a key held across a frame goes up at its key-up, as always.
TEST_F(GlWindow, KeysTappedBetweenFramesLastOneFrame)
{
    WindowHandle window = nullptr;
    const char frame = 'F';  // a step of a case: a frame runs (frameSawKeys)
    // steps and expected run in parallel, one character each. In "dudFFuF" the first u is held
    // back because no frame has seen the key, the second d makes it a held key again, so it stays
    // down over both frames, and the next u releases it at once: 1111100.
    const struct {
        const char* name;
        unsigned down, up;  // the key's messages
        unsigned key;
        const char* steps;     // d: down, u: up, F: frame
        const char* expected;  // the entry after each step: 1 down, 0 up
    } cases[] = {
        {"tap", msgKeyDown, msgKeyUp, vkSpace, "duFF", "1100"},
        {"held over a frame", msgKeyDown, msgKeyUp, vkSpace, "dFuF", "1100"},
        {"two taps are one press", msgKeyDown, msgKeyUp, 'P', "duduF", "11110"},
        {"tapped, then held", msgKeyDown, msgKeyUp, 'W', "dudFFuF", "1111100"},
        {"up without a down", msgKeyDown, msgKeyUp, 'W', "uF", "00"},
        {"a click", msgLButtonDown, msgLButtonUp, vkLButton, "duF", "110"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left, so that a release still waiting for its frame cannot
        // reach into this one.
        clearKeys();
        for (size_t i = 0; c.steps[i]; ++i) {
            if (c.steps[i] == frame)
                frameSawKeys();
            else
                windowProc(window, c.steps[i] == 'd' ? c.down : c.up, c.key, 0);
            EXPECT_EQ(keys[c.key], c.expected[i] == '1') << "after step " << i;
        }
    }
    // A frame that acted on a pressed key and cleared it: the key-up changes nothing.
    clearKeys();
    windowProc(window, msgKeyDown, 'U', 0);
    windowProc(window, msgKeyUp, 'U', 0);
    // The frame clears the entry itself while the release is still pending. frameSawKeys must then
    // neither set it again nor let the key act a second time.
    keys['U'] = false;
    frameSawKeys();
    EXPECT_FALSE(keys['U']);
}

TEST_F(GlWindow, SizeMessagesReachTheSceneAndCloseBecomesQuit)
{
    ASSERT_TRUE(createGLWindow("Lumivane", 800, 600, 16, false));
    // The low word of lParam is the width and the high word the height, here 640 and 0. The Scene
    // keeps the 0 as reported, while the GL viewport gets a height of 1.
    windowProc(hWnd, msgSize, 0, intptr_t(640 | (0 << 16)));
    EXPECT_EQ(scene->viewportWidth, 640);
    EXPECT_EQ(scene->viewportHeight, 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 1);

    Message message;
    // Empties the queue of anything creation posted; otherwise the checks below could pick up an
    // old message instead of the quit message.
    while (peekMessage(message)) {}
    // The screen saver and monitor power-down are swallowed; the close command
    // goes through the default handling to msgClose and the quit message.
    EXPECT_EQ(windowProc(hWnd, msgSysCommand, sysCommandScreenSave, 0), 0);
    EXPECT_EQ(windowProc(hWnd, msgSysCommand, sysCommandMonitorPower, 0), 0);
    EXPECT_FALSE(peekMessage(message));
    windowProc(hWnd, msgSysCommand, sysCommandClose, 0);
    ASSERT_TRUE(peekMessage(message));
    EXPECT_EQ(message.message, unsigned(msgQuit));
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_NE(hWnd, nullptr);  // the window is not destroyed by the close request
}

}  // namespace
