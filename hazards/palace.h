// The elephant level's palace guards: a controller sends one in from a side every 220 to 400
// steps; the guard runs in, stops, throws six spinning swords in high arcs and runs off again.
// A sword knocks the chicken out and costs the elephant a point unless it crouches.
#pragma once
#include "core/object.h"
#include "hazards/basics.h"

namespace grimbeak {

// Sends a guard in 30 steps after the match starts, then every 220 to 400 steps, never onto a
// side that has a guard already.
class ObjGuardController : public GameObject {
public:
    static constexpr int kFirstGuardSteps = 30;
    static constexpr double kMinInterval = 220, kMaxInterval = 400;

    const eng::Kind* left_or_right = nullptr;  // the guard kind of the creation in progress

    void create() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
};

// What tells a guard from the left side apart from one from the right.
struct GuardSide {
    double facing;                  // horizontal scale: +1 faces right; also the sign of its swords' spin
    bool enters_from_left;          // created 100 px beyond the left edge, else beyond the right one
    double sword_dir_lo, sword_dir_hi;  // the throwing direction, a uniform real in [lo, hi) degrees
};

// One guard; objGuardR and objGuardL differ only by their side.
class ObjGuard : public GameObject {
public:
    static constexpr double kY = 500;          // stands on the palace floor
    static constexpr double kOffstage = 100;   // created this far beyond its edge
    static constexpr double kRunIn = 20, kRunOff = 35;  // px per step
    static constexpr int kRunInSteps = 13;     // timer 2: stops
    static constexpr int kFirstThrowSteps = 15;  // timer 0 after stopping
    static constexpr int kThrowPoseSteps = 5;  // timer 1: the throwing frame shows this long
    static constexpr int kThrowGapSteps = 5;   // timer 0: then the next throw
    static constexpr int kSwords = 6;
    static constexpr int kLingerSteps = 15;    // timer 3: after the last throw, then it runs off
    static constexpr int kGoneSteps = 10;      // timer 4: off the screen by then
    static constexpr double kMinSwordSpeed = 21, kMaxSwordSpeed = 30;

    eng::Id next_sword = eng::kNone;  // the sword just thrown
    int thrown = 0;

    virtual const GuardSide& side() const = 0;
    // where a guard of this side comes in, in a room of the given width
    static double enter_x(const GuardSide& s, double room_w) { return s.enters_from_left ? -kOffstage : room_w + kOffstage; }

    void create() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
};

class ObjGuardR : public ObjGuard {
public:
    static constexpr GuardSide kSide{+1, true, 30, 60};  // from the left, throws up and to the right
    const GuardSide& side() const override { return kSide; }
};

class ObjGuardL : public ObjGuard {
public:
    static constexpr GuardSide kSide{-1, false, 120, 150};  // from the right, throws up and to the left
    const GuardSide& side() const override { return kSide; }
};

// A spinning sword in a high arc. Harmless to the elephant for its first 10 steps; after its one
// hit it stops spinning and drops, bounced back.
class ObjSword : public ObjThrown {
public:
    static constexpr int kTurnSteps = 10;  // harmless to the elephant for its first 10 steps
    static constexpr double kElephantCost = 1;
    void collision(eng::Instance& other) override;

protected:
    const Row& row() const override;
};

// Registers the guards and swords of the elephant level and the ninja of the panda level.
void register_elephant_panda_hazards(eng::Registry& r);

}  // namespace grimbeak
