// The browser's pacing: 30 steps a second out of frame callbacks of any rate.
#include "engine/step_clock.h"

#include <gtest/gtest.h>

namespace {

// Steps run over `seconds` of frames every `frame_ms`.
int steps_over(double frame_ms, double seconds) {
    eng::StepClock c;
    int n = 0;
    for (double t = 0; t < seconds * 1000; t += frame_ms) n += c.due(t, false);
    return n;
}

TEST(StepClock, HoldsThirtyStepsPerSecondAtAnyFrameRate) {
    struct Case { double frame_ms; } cases[] = {{1000.0 / 60}, {1000.0 / 120}, {1000.0 / 144}, {1000.0 / 30}, {50}};
    for (const auto& c : cases) {
        int n = steps_over(c.frame_ms, 10);
        EXPECT_NEAR(n, 300, 2) << "frame every " << c.frame_ms << " ms";
    }
}

TEST(StepClock, TheBrowsersBoundKeepsGameTimeWhileFramesComeUpToAQuarterSecondApart) {
    // a slow phone's frames, 83 to 250 ms apart: all of each frame's steps are caught up
    for (double frame_ms : {83.0, 150.0, 250.0}) {
        eng::StepClock c(30, 8);
        int n = 0;
        for (double t = 0; t < 10000; t += frame_ms) n += c.due(t, false);
        EXPECT_NEAR(n, 300, 8) << "frame every " << frame_ms << " ms";
    }
}

TEST(StepClock, CatchesUpOnlyAFewStepsAfterAStall) {
    eng::StepClock c(30, 4);
    EXPECT_EQ(c.due(0, false), 1);
    EXPECT_EQ(c.due(2000, false), 4);  // two seconds lost: four steps, the rest let go
    EXPECT_EQ(c.due(2000 + 1000.0 / 60, false), 0);
    EXPECT_EQ(c.due(2000 + 2000.0 / 60, false), 1);
}

TEST(StepClock, NothingStepsWhilePausedAndNoDebtBuildsUp) {
    eng::StepClock c;
    c.due(0, false);
    EXPECT_EQ(c.due(100, true), 0);
    EXPECT_EQ(c.due(60000, true), 0);
    EXPECT_EQ(c.due(60010, false), 1);  // back: one step at once, not a minute's worth
    EXPECT_EQ(c.due(60010 + 1000.0 / 60, false), 0);
}

}  // namespace
