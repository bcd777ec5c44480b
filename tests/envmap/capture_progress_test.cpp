// What a running capture shows and when it stops: the title with the map and
// the percentage, on a terminal a bar with the time left once it has run half
// a second, elsewhere a line per map; ESC, a quit message and a signal each
// stop it; title and terminal line are put back afterwards.
#include "envmap/capture_progress.h"

#include "core/input.h"
#include "platform/platform_fake.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> titles()
{
    std::vector<std::string> found;
    for (const std::string& call : fakeCallLog())
        if (call.rfind("setWindowTitle(", 0) == 0) found.push_back(call);
    return found;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(CaptureProgress, TitleAndBarOnATerminalLinesElsewhere)
{
    ensureGlContext();
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "file");
        fakeReset();
        fakeSetStandardErrorTerminal(terminal);
        fakeSetPerformanceCounter(1000, 0);
        testing::internal::CaptureStderr();
        {
            CaptureProgress progress(6, testWindow());
            progress.startMap(0, "spheremap_left.raw");
            fakeSetPerformanceCounter(1000, 200);  // 0.2 s: too soon for a bar
            EXPECT_TRUE(progress.keepGoing(0.5));
            fakeSetPerformanceCounter(1000, 1000);  // 1 s for 1/12 of the capture: 11 s left
            EXPECT_TRUE(progress.keepGoing(0.5));
            progress.finishMap();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string bar = "\rlumivane: [##" + std::string(28, '-') + "]   8%  map 1 of 6  0:11 left";
        const std::string line = "lumivane: map 1 of 6 (spheremap_left.raw) computed in 1.00 s\n";
        if (terminal) {
            EXPECT_TRUE(contains(err, bar)) << err;
            EXPECT_EQ(err.find(bar), err.rfind(bar)) << "the bar is drawn once a second is reached: " << err;
            EXPECT_FALSE(contains(err, "computed in")) << err;
            EXPECT_EQ(err.substr(err.size() - 82), "\r" + std::string(80, ' ') + "\r") << "the bar is not cleared";
        } else {
            EXPECT_EQ(err, line);
        }
        const std::vector<std::string> shown = titles();
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0], "setWindowTitle(Lumivane: computing map 1 of 6, 0%)");
        EXPECT_EQ(shown[1], "setWindowTitle(Lumivane: computing map 1 of 6, 8%)");
        EXPECT_EQ(shown[2].find("computing"), std::string::npos) << shown[2];
    }
    fakeReset();
}

TEST(CaptureProgress, EscapeAQuitMessageOrASignalStopIt)
{
    ensureGlContext();
    enum class Cause { escape, quit, signal };
    for (const Cause cause : {Cause::escape, Cause::quit, Cause::signal}) {
        fakeReset();
        clearKeys();
        bool quitBack = false;
        fakeSetPerformanceCounter(1000, 0);
        {
            CaptureProgress progress(1, nullptr);
            progress.startMap(0, "spheremap.raw");
            EXPECT_TRUE(progress.keepGoing(0.1));
            if (cause == Cause::escape) keyDown(vkEscape);
            if (cause == Cause::quit) postQuitMessage(3);
            if (cause == Cause::signal) fakeRaiseInterrupt();
            // The messages are pumped again 15 ms later; a signal needs no message.
            fakeSetPerformanceCounter(1000, 20);
            EXPECT_FALSE(progress.keepGoing(0.3));
            const CaptureProgress::Stop expected = cause == Cause::escape ? CaptureProgress::Stop::escape
                                                   : cause == Cause::quit ? CaptureProgress::Stop::close
                                                                          : CaptureProgress::Stop::signal;
            EXPECT_EQ(progress.stopped(), expected);
            EXPECT_FALSE(progress.keepGoing(0.4));
        }
        // The quit message the capture took goes back to the main loop, with its code.
        Message message{nullptr, 0, 0, 0};
        while (peekMessage(message))
            if (message.message == msgQuit) quitBack = message.wParam == 3;
        EXPECT_EQ(quitBack, cause == Cause::quit);
    }
    clearKeys();
    fakeReset();
}
