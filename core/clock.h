// The match clock and the time-up banner.
#pragma once
#include <string>
#include <vector>

#include "core/object.h"

namespace grimbeak {

// One band of a generator's intervals: `base` steps plus a uniform real in [0, spread).
struct ClockBand {
    double base;
    double spread;
};

// The three bands every generator reads from the match clock, in this order: above 60 up to 90,
// above 30 up to 60, any other value.
struct ClockBands {
    ClockBand above60;
    ClockBand above30;
    ClockBand otherwise;

    const ClockBand& at(double time) const {
        if (time > 60 && time <= 90) return above60;
        if (time > 30 && time <= 60) return above30;
        return otherwise;
    }
    double next(eng::Random& rng, double time) const {
        const ClockBand& b = at(time);
        return b.base + rng.range(0, b.spread);
    }
};

class ObjDrawer : public GameObject {
public:
    // the sign behind the clock: its colour, its outline's, and how far it reaches round the text
    static constexpr eng::Color kSign{139, 113, 87}, kSignEdge{43, 29, 22};
    static constexpr double kSignPad = 6, kSignLine = 0.92;

public:
    static constexpr double kMatchSeconds = 90;
    static constexpr int kStepsPerSecond = 20;  // the clock shows 20 steps as one second

    void create() override;
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
};

// What time-up ends: each part of the match adds its own kinds when it registers them (the
// falling items, the spawners, the contestants), and the banner removes every instance of each,
// in the order they were added. The clock names none of them.
void end_at_time_up(const std::string& kind_name);
const std::vector<std::string>& ended_at_time_up();

class ObjTimeUp : public GameObject {
public:
    static constexpr int kBannerSteps = 90;

    void create() override;
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
};

}  // namespace grimbeak
