// FrameTimer on the fake clocks, the averager's publication rule and the
// frame-rate text.
#include "core/frame_timer.h"
#include "platform/platform_fake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The fake clocks outlive a single test, so they are reset on both sides: no test starts from
// another's clock, and none leaves its own behind.
class FrameTimerTest : public ::testing::Test {
protected:
    void SetUp() override { fakeReset(); }
    void TearDown() override { fakeReset(); }
};

TEST_F(FrameTimerTest, PerformanceCounterMeasuresSinceTheMark)
{
    // One million ticks a second. The clock is set before the timer is built, because construction
    // takes the first mark: 5250000 - 5000000 = 250000 ticks, or 0.25 s.
    fakeSetPerformanceCounter(1000000, 5000000);
    FrameTimer timer;
    EXPECT_TRUE(timer.usesPerformanceCounter());
    EXPECT_DOUBLE_EQ(timer.elapsed(), 0.0);
    fakeSetPerformanceCounter(1000000, 5250000);
    EXPECT_NEAR(timer.elapsed(), 0.25, 1e-6);
    EXPECT_NEAR(timer.elapsed(), 0.25, 1e-6);  // elapsed does not move the mark
    timer.mark();
    EXPECT_DOUBLE_EQ(timer.elapsed(), 0.0);
    fakeSetPerformanceCounter(1000000, 5260000);
    EXPECT_NEAR(timer.elapsed(), 0.01, 1e-6);
}

TEST_F(FrameTimerTest, MillisecondClockWithoutCounterSurvivesTheWrap)
{
    fakeUsePerformanceCounter(false);
    // 16 ms before the 32-bit clock wraps. The next reading is 16 ms past zero, so the unsigned
    // difference is 0x20, or 32 ms; a signed or widened subtraction would give a huge negative
    // time.
    fakeSetMillisecondClock(0xFFFFFFF0u);
    FrameTimer timer;
    EXPECT_FALSE(timer.usesPerformanceCounter());
    fakeSetMillisecondClock(0x00000010u);
    EXPECT_NEAR(timer.elapsed(), 0.032, 1e-7);
    timer.mark();
    fakeSetMillisecondClock(0x00000015u);
    EXPECT_NEAR(timer.elapsed(), 0.005, 1e-7);
}

TEST_F(FrameTimerTest, ZeroElapsedGivesAnInfiniteRateAndAFastFrame)
{
    fakeUsePerformanceCounter(false);
    fakeSetMillisecondClock(1000);
    FrameTimer timer;
    // As the frame does it: the rate from the period, then the averager.
    float framesPerSecond = float(1 / timer.elapsed());
    // Dividing by a zero period gives infinity in IEEE arithmetic, and 1 / infinity is 0 again.
    // The averager therefore counts a frame that adds no time, and the rate stays at its initial
    // 0.
    EXPECT_TRUE(std::isinf(framesPerSecond));
    FrameRateAverager averager;
    EXPECT_EQ(averager.update(1 / framesPerSecond, 0.2f), 0.0f);
    EXPECT_EQ(averager.frameCount, 1.0f);
    EXPECT_EQ(averager.accumulatedTime, 0.0f);
}

TEST(FrameRateAverager, SteadyFastFramesPublishEverySeventhFrame)
{
    FrameRateAverager averager;
    for (int round = 0; round < 2; ++round) {
        float before = averager.rate;
        // Six frames add up to 0.18 s, still inside the 0.2 s window; the seventh makes 0.21 s and
        // publishes 7 / 0.21 = 33.3. The second round shows that publishing emptied the window
        // while the old rate stayed readable.
        for (int frame = 1; frame <= 6; ++frame) EXPECT_EQ(averager.update(0.03f, 0.2f), before) << frame;
        EXPECT_NEAR(averager.update(0.03f, 0.2f), 7 / 0.21, 0.01);
        EXPECT_EQ(averager.frameCount, 0.0f);
        EXPECT_EQ(averager.accumulatedTime, 0.0f);
    }
}

TEST(FrameRateAverager, SlowFramePublishesAtOnceAndRestartsTheWindow)
{
    FrameRateAverager averager;
    averager.update(0.03f, 0.2f);
    averager.update(0.03f, 0.2f);
    // The slow frame's own rate is published, 1 / 0.05 = 20. Averaging it with the two pending
    // frames would give 3 / 0.11 = 27.3.
    EXPECT_FLOAT_EQ(averager.update(0.05f, 0.2f), 20.0f);
    EXPECT_EQ(averager.frameCount, 0.0f);
    EXPECT_EQ(averager.accumulatedTime, 0.0f);
    // A new window: six fast frames keep 20, the seventh publishes.
    for (int frame = 1; frame <= 6; ++frame) EXPECT_FLOAT_EQ(averager.update(0.03f, 0.2f), 20.0f);
    EXPECT_NEAR(averager.update(0.03f, 0.2f), 7 / 0.21, 0.01);
}

TEST(FrameRateAverager, ExactlyFortyMillisecondsIsFast)
{
    FrameRateAverager averager;
    EXPECT_EQ(averager.update(0.04f, 0.2f), 0.0f);
    EXPECT_EQ(averager.frameCount, 1.0f);
    // The very first update after loading publishes 1 / loading time.
    FrameRateAverager fresh;
    EXPECT_FLOAT_EQ(fresh.update(2.5f, 0.2f), 0.4f);
}

TEST(FormatFrameRate, FourSignificantDigits)
{
    // The notation follows the value before rounding: 9999.7 becomes 10000, but 10000 itself takes
    // an exponent. Likewise 999.97 keeps its point as "1000.", while 1234.6 has four whole digits
    // and gets none.
    const struct {
        float rate;
        const char* text;
    } cases[] = {
        {0.05f, "5.e-002"},
        {23456.7f, "2.346e+004"},
        {59.94f, "59.94"},
        {100.0f, "100."},
        {0.5f, "0.5"},
        {1234.6f, "1235"},
        {9999.7f, "10000"},
        {0.1f, "0.1"},
        {33.3333f, "33.33"},
        {1.0f, "1."},
        {999.97f, "1000."},
        {10000.0f, "1.e+004"},
        {0.0f, "0.e+000"},
        {0.0123f, "1.23e-002"},
        {200.0f, "200."},
        {12.345678f, "12.35"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char text[30];
        formatFrameRate(c.rate, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(FormatFrameRate, NeverWritesPastTheBuffer)
{
    char text[8];
    std::memset(text, '#', sizeof text);
    // A size of 4 leaves room for three characters and the terminator, so text[4] is the first
    // byte that must survive.
    formatFrameRate(23456.7f, text, 4);
    EXPECT_STREQ(text, "2.3");
    EXPECT_EQ(text[4], '#');
}

}  // namespace
