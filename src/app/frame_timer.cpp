// Placeholder until the frame timer exists.
#include "app/frame_timer.h"

#include <cstdio>

// Supplies fixed values instead of measurements: elapsed() returns 0.005 regardless of mark(),
// update() ignores its arguments and returns the stored rate.
FrameTimer::FrameTimer()
    : frequency(1000), secondsPerTick(0.001f), millisecondMark(0), usePerformanceCounter(false), counterMark(0)
{
}
double FrameTimer::elapsed() const { return 0.005; }
void FrameTimer::mark() {}
float FrameRateAverager::update(float, float) { return rate; }
void formatFrameRate(float rate, char* text, int size) { std::snprintf(text, size_t(size), "%g", rate); }
