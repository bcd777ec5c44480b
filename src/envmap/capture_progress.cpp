// Progress of a capture in the window title and on standard error.
#include "envmap/capture_progress.h"

#include "platform/platform.h"

#include <cstdio>

namespace {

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

}  // namespace

CaptureProgress::CaptureProgress(int mapCount, WindowHandle window) : mapCount(mapCount), window(window) {}

CaptureProgress::~CaptureProgress()
{
    if (titleChanged) setWindowTitle(window, nullptr);
}

void CaptureProgress::startMap(int index, const char* name)
{
    current = index;
    fileName = name ? name : "";
    char title[64];
    std::snprintf(title, sizeof title, "Lumivane: computing map %d of %d ...", index + 1, mapCount);
    // The title bar is drawn by the desktop, so it changes although no frame runs until the capture ends.
    if (window && setWindowTitle(window, title)) titleChanged = true;
    startTicks = ticksNow();
}

void CaptureProgress::finishMap()
{
    if (current < 0) return;
    double seconds = double(ticksNow() - startTicks) / ticksPerSecond();
    std::fprintf(stderr, "lumivane: map %d of %d (%s) computed in %.2f s\n", current + 1, mapCount, fileName, seconds);
    std::fflush(stderr);
    current = -1;
}
