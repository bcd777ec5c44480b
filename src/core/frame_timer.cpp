// The frame stopwatch on the platform's two clocks, the averaged rate for the
// status line, and its four-significant-digit text.

#include "core/frame_timer.h"
#include "platform/platform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

FrameTimer::FrameTimer()
    : frequency(0), secondsPerTick(0), millisecondMark(0), usePerformanceCounter(false), counterMark(0)
{
    if (queryPerformanceFrequency(frequency) && frequency > 0) {
        queryPerformanceCounter(counterMark);
        usePerformanceCounter = true;
        secondsPerTick = float(1.0 / double(frequency));
    } else {
        usePerformanceCounter = false;
        millisecondMark = millisecondClock();
        frequency = 1000;
        secondsPerTick = 0.001f;
    }
}

double FrameTimer::elapsed() const
{
    if (usePerformanceCounter) {
        int64_t now = 0;
        queryPerformanceCounter(now);
        return double(now - counterMark) * secondsPerTick;
    }
    // Unsigned difference: a wrap of the 32-bit clock between marks still
    // gives the small true difference.
    uint32_t ticks = millisecondClock() - millisecondMark;
    return double(ticks) * secondsPerTick;
}

void FrameTimer::mark()
{
    if (usePerformanceCounter)
        queryPerformanceCounter(counterMark);
    else
        millisecondMark = millisecondClock();
}

float FrameRateAverager::update(float frameTime, float interval)
{
    // Slow frames (under 25 per second) are shown at once and restart the window.
    if (frameTime > 0.04f) {
        rate = 1 / frameTime;
        accumulatedTime = 0;
        frameCount = 0;
    } else {
        accumulatedTime += frameTime;
        frameCount += 1;
        if (accumulatedTime > interval) {
            rate = frameCount / accumulatedTime;
            accumulatedTime = 0;
            frameCount = 0;
        }
    }
    return rate;
}

namespace {

// Removes trailing zeros after a decimal point in text, keeping the point.
void trimZeros(char* text)
{
    char* point = std::strchr(text, '.');
    if (!point) return;
    char* end = text + std::strlen(text);
    while (end > point + 1 && end[-1] == '0') --end;
    *end = '\0';
}

}  // namespace

void formatFrameRate(float rate, char* text, int size)
{
    if (!text || size <= 0) return;
    char buffer[64];
    double value = rate;
    if (!std::isfinite(value)) {
        std::snprintf(buffer, sizeof buffer, "%s", std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf"));
    } else if (std::fabs(value) < 0.1 || std::fabs(value) >= 10000) {
        // d.ddd with trailing zeros dropped, then e, sign and three exponent digits.
        char mantissa[64];
        std::snprintf(mantissa, sizeof mantissa, "%.3e", value);
        char* e = std::strchr(mantissa, 'e');
        int exponent = e ? std::atoi(e + 1) : 0;
        if (e) *e = '\0';
        trimZeros(mantissa);
        std::snprintf(buffer, sizeof buffer, "%.20se%c%03d", mantissa, exponent < 0 ? '-' : '+',
                      exponent < 0 ? -exponent : exponent);
    } else {
        // The digits before the point decide the decimals, before rounding.
        int digits = 0;
        for (double whole = std::floor(std::fabs(value)); whole >= 1; whole = std::floor(whole / 10)) ++digits;
        int decimals = 4 - digits;
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        if (decimals > 0) trimZeros(buffer);
    }
    std::snprintf(text, size_t(size), "%s", buffer);
}
