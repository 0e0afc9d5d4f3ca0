// Things lobbed in high arcs from beyond the sides: the shore's cannonballs and the jungle's
// tumbleweeds share one launcher and one flight, and differ by a row of the table in shore.cpp.
// Also registers the shore's, the desert's and the jungle's hazards.
#pragma once
#include "core/object.h"
#include "hazards/basics.h"

namespace grimbeak {

// What a launcher and its projectile differ in.
struct LobRow {
    const char* launcher;        // the generator's kind
    const char* projectile;      // the kind it launches
    double first_launch;         // steps after the match starts
    const char* opponent;        // the kind of the opponent (or its mask) it hits
    double opponent_cost;        // lost by the opponent on a hit
    eng::Color opponent_smoke;   // the smoke where it hits the opponent
};

// The row of a launcher or projectile kind, by kind name (or its nearest parent's).
const LobRow& lob_row(const eng::Kind* k);

// Launches one projectile from beyond a side, then the next by the clock.
class Launcher : public GameObject {
public:
    static constexpr double kBeyondSide = 100;                      // px beyond the left or right edge
    static constexpr double kHighest = 500, kLowest = 200;          // launch height above the bottom edge
    static constexpr double kSpeedMin = 15, kSpeedMax = 20;         // px per step
    static constexpr double kDirLeftMin = 30, kDirLeftMax = 60;     // up and to the right
    static constexpr double kDirRightMin = 120, kDirRightMax = 150; // up and to the left
    // slow at first, fastest in the middle third, a little slower again at the end
    static constexpr ClockBands kBands{{150, 90}, {60, 30}, {70, 30}};

    double xgen = 0, ygen = 0;  // the launch being prepared

    void create() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
};

// A spinning projectile under gravity; its first hit on the opponent or the chicken ends it.
class Projectile : public GameObject {
public:
    static constexpr double kGravity = 0.7;
    static constexpr double kSpinMin = 4, kSpinMax = 7;  // degrees per step
    static constexpr double kGoneBelow = 100;            // removed this far below the bottom edge
    static constexpr eng::Color kChickenSmoke{128, 128, 128};

    double rot_speed = 0;

    void create() override;
    void step() override;
    void collision(eng::Instance& other) override;
    void describe(eng::Fields& f) const override;

private:
    void hit_opponent();
    void hit_chicken();
};

class ObjCannonballGen : public Launcher {};
// Tests the shark itself, not its mask: a size power-up on the shark does not move where it is hit.
class ObjCannonball : public Projectile {};

void register_shark_camel_monkey_hazards(eng::Registry& r);

}  // namespace grimbeak
