// Fixed steps on a display's frame callbacks: the browser calls back once per displayed frame
// (60 or 120 times a second, or irregularly on a busy phone) and the game steps 30 times a second.
// Each frame asks how many steps are due. After a stall it catches up at most `max_catch_up`
// steps and lets the rest go; while paused (the page hidden) nothing is due and no debt builds up.
#pragma once

namespace eng {

class StepClock {
public:
    explicit StepClock(double steps_per_second = 30, int max_catch_up = 4)
        : period_ms_(1000.0 / steps_per_second), max_(max_catch_up) {}

    // The number of steps to run in the frame that starts at `now_ms`.
    int due(double now_ms, bool paused) {
        if (paused || !started_) {
            started_ = !paused;
            last_ = now_ms;
            debt_ = paused ? 0 : period_ms_;  // the first frame after a start or a pause steps at once
            if (paused) return 0;
        } else {
            double dt = now_ms - last_;
            last_ = now_ms;
            if (dt > 0) debt_ += dt;
        }
        int n = 0;
        while (debt_ + 1e-6 >= period_ms_ && n < max_) {
            debt_ -= period_ms_;
            ++n;
        }
        if (n == max_ && debt_ > period_ms_) debt_ = 0;  // too far behind: drop the rest
        return n;
    }

    double period_ms() const { return period_ms_; }

private:
    double period_ms_;
    int max_;
    bool started_ = false;
    double last_ = 0, debt_ = 0;
};

}  // namespace eng
