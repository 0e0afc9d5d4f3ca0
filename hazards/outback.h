// The kangaroo level's hazards: boomerangs thrown in from either side of the screen, each aimed at
// where the chicken stands as it is thrown, more often as the clock runs down. A boomerang flies
// on in a straight line; it does not come back. The outback's crocodiles are kept in reserve.
#pragma once
#include "core/hits.h"
#include "core/object.h"
#include "hazards/basics.h"

namespace grimbeak {

// Throws a boomerang in from a side 90 steps after the match starts, then by the clock.
class ObjBoomerGen : public GameObject {
public:
    static constexpr int kFirstThrowSteps = 90;
    static constexpr double kOffstage = 50;           // launched this far beyond a side
    static constexpr double kHighestPart = 2.0 / 3;   // launched from the upper two thirds
    static constexpr ClockBands kBands{{250, 15}, {210, 10}, {150, 10}};

    double xSpawn = 0, ySpawn = 0;  // the launch position being prepared

    void create() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
};

// Spins at 22 px per step along the line it was thrown on. Harmless for its first 5 steps; then
// the chicken's collision object takes 5 from the chicken, and the kangaroo loses 2 and breaks it.
class ObjBoomerang : public GameObject, public CanHurt {
public:
    static constexpr double kSpeed = 22;
    static constexpr double kSpin = 10;           // degrees per step
    static constexpr int kArmSteps = 5;           // timer 0: from then on it can hurt
    static constexpr double kKangarooCost = 2;
    static constexpr double kGoneMargin = 200;    // removed once this far beyond the room's edges

    double startDir = 0;

    void create() override;
    void alarm(int n) override;
    void step() override;
    void collision(eng::Instance& other) override;
    void describe(eng::Fields& f) const override;
};

// The crocodiles' den: nothing comes out of it yet.
class ObjCrocGen : public GameObject {};

// A crocodile that scuttles leftward along the ground.
class ObjCrocL : public GameObject {
public:
    static constexpr double kSpeed = -17;  // px per step, leftward

    void create() override;
};

// Registers the kangaroo level's hazards and the bull level's (hazards/stadium.h).
void register_kangaroo_bull_hazards(eng::Registry& r);

}  // namespace grimbeak
