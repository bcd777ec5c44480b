// How a capture is going, told while it blocks the frame: the window title
// shows "computing map 3 of 6 ..." and standard error gets one line per map
// with the time it took. The title comes back when the capture ends.
#pragma once

#include "platform/platform.h"

#include <cstdint>

class CaptureProgress {
public:
    // The title shown is `window`'s (none without a window).
    CaptureProgress(int mapCount, WindowHandle window);
    // Puts the window's own title back.
    ~CaptureProgress();
    CaptureProgress(const CaptureProgress&) = delete;
    CaptureProgress& operator=(const CaptureProgress&) = delete;

    // Map `index` (from 0) is about to be computed for `fileName`.
    void startMap(int index, const char* fileName);
    // The map begun last is finished: its line goes to standard error.
    void finishMap();

private:
    int mapCount;
    WindowHandle window;
    int current = -1;
    const char* fileName = "";
    int64_t startTicks = 0;
    bool titleChanged = false;
};
