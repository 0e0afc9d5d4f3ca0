// The panda level's ninja: every 300 steps it gathers power at the bottom of the screen in a
// fountain of sparks, then dashes across the room five times, wrapping around the edges and
// turning towards the chicken each time, behind a trail of fading after-images. It hurts
// whichever contestant it touches.
#pragma once
#include "core/object.h"

namespace grimbeak {

// Starts a ninja 60 steps after the match starts, then every 300 steps.
class ObjNinjaGen : public GameObject {
public:
    static constexpr int kFirstSteps = 60, kEverySteps = 300;

    void create() override;
    void alarm(int n) override;
};

// The ninja gathering power at the bottom centre for 90 steps; ten rounds of sparks, one every
// 5 steps, then it turns into the dash.
class ObjNinjaCharge : public GameObject {
public:
    static constexpr int kChargeSteps = 90;  // timer 0
    static constexpr int kSparkSteps = 5;    // timer 1
    static constexpr int kRounds = 10, kSparksPerRound = 10;

    int spawned = 0;  // rounds of sparks made so far

    void create() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
};

// One spark: rises and fades out in 13 to 21 drawings.
class ObjCharge : public GameObject {
public:
    static constexpr double kMinFade = 0.05, kMaxFade = 0.08;  // opacity lost per drawing
    static constexpr double kMinRise = -7, kMaxRise = -3;      // vertical speed
    static constexpr int kFrames = 8;

    double alph = 1;
    double rate = 0;

    void create() override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;
};

// The dash: still for 10 steps, then 30 px per step; crosses the room five times.
class ObjNinjaDash : public GameObject {
public:
    static constexpr int kWaitSteps = 10;   // timer 1
    static constexpr double kSpeed = 30;
    static constexpr int kTrailSteps = 5;   // timer 0: the after-images move on
    static constexpr double kMinDir = 45, kMaxDir = 135;  // the first dash goes up
    static constexpr int kLastExit = 4;     // removed when `counter` passes this

    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;  // the trail, newest first
    int counter = 0;                        // exits from the room so far
    int facing = 1;
    double heading = 90;                    // its direction, kept while it stands still

    void create() override;
    void alarm(int n) override;
    void collision(eng::Instance& other) override;
    void outside_room() override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;

private:
    void face();
    void hit_panda();
};

void register_bamboo_kinds(eng::Registry& r);

}  // namespace grimbeak
