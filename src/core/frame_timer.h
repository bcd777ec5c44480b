// FrameTimer: a stopwatch on the high-resolution counter (or the millisecond
// clock where there is none). FrameRateAverager: a steadier rate for display.
#pragma once

#include <cstdint>

class FrameTimer {
public:
    // Picks the clock and marks the current time.
    FrameTimer();
    // Seconds since the last mark; does not move the mark.
    double elapsed() const;
    void mark();

    bool usesPerformanceCounter() const { return usePerformanceCounter; }

private:
    int64_t frequency;
    float secondsPerTick;
    uint32_t millisecondMark;
    bool usePerformanceCounter;
    int64_t counterMark;
};

class FrameRateAverager {
public:
    // Takes one frame time into account and returns the rate to display.
    float update(float frameTime, float interval);

    float accumulatedTime = 0;
    float frameCount = 0;
    float rate = 0;
};

// The rate with four significant digits, as the status line shows it
// (59.94, 100., 1235, 5.e-002, 2.346e+004). Writes at most size bytes.
void formatFrameRate(float rate, char* text, int size);
