// How a capture is going and whether it is to go on. The capture asks
// keepGoing between rows; that pumps the window's messages now and then (so
// the desktop sees the program answer, and keys and close requests reach the
// window procedure), shows the progress and says stop after ESC, a close
// request or an interrupt signal. Progress shows in the window title
// ("Lumivane: computing map 3 of 6, 42%") and on standard error: a bar with
// the time left on a terminal once the capture has run half a second, else
// one line per map with the time it took.
#pragma once

#include "platform/platform.h"

#include <cstdint>

class CaptureProgress {
public:
    // The title shown is `window`'s (none without a window).
    CaptureProgress(int mapCount, WindowHandle window);
    // Puts the window's own title back, clears the bar, and gives a quit
    // message it took from the queue back to the main loop.
    ~CaptureProgress();
    CaptureProgress(const CaptureProgress&) = delete;
    CaptureProgress& operator=(const CaptureProgress&) = delete;

    // Map `index` (from 0) is about to be computed for `fileName`.
    void startMap(int index, const char* fileName);
    // `done` (0 to 1) of the current map is computed; false once the capture
    // is to stop. Cheap enough for every row: the messages are pumped and the
    // progress shown only every few milliseconds.
    bool keepGoing(double done);
    // The map begun last is finished.
    void finishMap();

    // Why keepGoing said stop: nothing yet, ESC, a close request, a signal.
    enum class Stop { none, escape, close, signal };
    Stop stopped() const { return stop; }
    // Says on standard error that the capture was interrupted, and after how
    // many of its maps.
    void reportInterruption();

private:
    void pumpMessages();
    void showProgress(double done, int64_t now);
    void clearBar();

    int mapCount;
    WindowHandle window;
    int current = -1;
    int finished = 0;
    const char* fileName = "";
    int64_t captureStart = 0;
    int64_t mapStart = 0;
    int64_t lastPump = 0;
    int64_t lastShown = 0;
    int shownPercent = -1;
    bool pumped = false;
    bool titleChanged = false;
    bool terminal = false;
    bool barShown = false;
    bool quitTaken = false;
    int quitCode = 0;
    Stop stop = Stop::none;
};
