// Progress of a capture in the window title and on standard error, and the
// messages pumped while it runs.
#include "envmap/capture_progress.h"

#include "core/input.h"

#include <algorithm>
#include <cstdio>

namespace {

// How often the messages are pumped: ESC and the close button act within this.
constexpr double pumpSeconds = 0.015;
// How often the title and the bar are redrawn, at most.
constexpr double showSeconds = 0.1;
// A capture quicker than this draws no bar.
constexpr double barAfterSeconds = 0.5;
constexpr int barWidth = 30;

int64_t ticksNow()
{
    int64_t counter = 0;
    return queryPerformanceCounter(counter) ? counter : int64_t(millisecondClock());
}

double ticksPerSecond()
{
    int64_t frequency = 0;
    return queryPerformanceFrequency(frequency) && frequency > 0 ? double(frequency) : 1000.0;
}

double secondsBetween(int64_t from, int64_t to) { return double(to - from) / ticksPerSecond(); }

// "1:05" for 65 seconds, held below 100 hours.
void formatDuration(double seconds, char* text, size_t size)
{
    const int whole = static_cast<int>(std::clamp(seconds + 0.5, 0.0, 359999.0));
    std::snprintf(text, size, "%d:%02d", whole / 60 % 6000, whole % 60);
}

}  // namespace

CaptureProgress::CaptureProgress(int mapCount, WindowHandle window)
    : mapCount(mapCount), window(window), terminal(standardErrorIsTerminal())
{
    captureStart = ticksNow();
}

CaptureProgress::~CaptureProgress()
{
    clearBar();
    if (titleChanged) setWindowTitle(window, nullptr);
    // The main loop ends on the quit message this took from the queue.
    if (quitTaken) postQuitMessage(quitCode);
}

void CaptureProgress::startMap(int index, const char* name)
{
    current = index;
    fileName = name ? name : "";
    mapStart = ticksNow();
    shownPercent = -1;
    showProgress(0, mapStart);
}

bool CaptureProgress::keepGoing(double done)
{
    if (stop != Stop::none) return false;
    const int64_t now = ticksNow();
    if (!pumped || secondsBetween(lastPump, now) >= pumpSeconds) {
        pumped = true;
        lastPump = now;
        pumpMessages();
    }
    // The signal is looked for at every call: it needs no message.
    if (interruptRequested())
        stop = Stop::signal;
    else if (quitTaken)
        stop = Stop::close;
    else if (keys[vkEscape])
        stop = Stop::escape;
    if (stop != Stop::none) return false;
    if (secondsBetween(lastShown, now) >= showSeconds) showProgress(done, now);
    return true;
}

void CaptureProgress::finishMap()
{
    if (current < 0) return;
    const int64_t now = ticksNow();
    ++finished;
    // Whatever is written after a map (the batch's "wrote" lines) starts on a line of its own.
    clearBar();
    if (!terminal) {
        std::fprintf(stderr, "lumivane: map %d of %d (%s) computed in %.2f s\n", current + 1, mapCount, fileName,
                     secondsBetween(mapStart, now));
        std::fflush(stderr);
    }
    current = -1;
}

void CaptureProgress::reportInterruption()
{
    clearBar();
    std::fprintf(stderr, "lumivane: capture interrupted after %d of %d maps\n", finished, mapCount);
    std::fflush(stderr);
}

// Hands every queued message to its window procedure, as the main loop
// would, so keys, close requests and the desktop's own messages are answered
// while the capture runs. A quit message is kept for the main loop.
void CaptureProgress::pumpMessages()
{
    Message message{nullptr, 0, 0, 0};
    while (!quitTaken && peekMessage(message)) {
        if (message.message == msgQuit) {
            quitTaken = true;
            quitCode = int(message.wParam);
            break;
        }
        translateMessage(message);
        dispatchMessage(message);
    }
}

void CaptureProgress::showProgress(double done, int64_t now)
{
    lastShown = now;
    const double overall = (std::max(current, 0) + std::clamp(done, 0.0, 1.0)) / mapCount;
    const int percent = static_cast<int>(overall * 100);
    if (window && percent != shownPercent) {
        char title[80];
        std::snprintf(title, sizeof title, "Lumivane: computing map %d of %d, %d%%", current + 1, mapCount, percent);
        // The title bar is drawn by the desktop, so it changes although no frame runs until the capture ends.
        if (setWindowTitle(window, title)) titleChanged = true;
    }
    shownPercent = percent;
    const double elapsed = secondsBetween(captureStart, now);
    if (!terminal || elapsed < barAfterSeconds) return;
    char bar[barWidth + 1];
    const int filled = static_cast<int>(overall * barWidth);
    for (int k = 0; k < barWidth; ++k) bar[k] = k < filled ? '#' : '-';
    bar[barWidth] = '\0';
    char left[16] = "?:??";
    if (overall > 0.001) formatDuration(elapsed / overall * (1 - overall), left, sizeof left);
    // Redrawn in place; the padding covers a longer line drawn before.
    std::fprintf(stderr, "\rlumivane: [%s] %3d%%  map %d of %d  %s left   ", bar, percent, current + 1, mapCount, left);
    std::fflush(stderr);
    barShown = true;
}

void CaptureProgress::clearBar()
{
    if (!barShown) return;
    std::fprintf(stderr, "\r%*s\r", 80, "");
    std::fflush(stderr);
    barShown = false;
}
