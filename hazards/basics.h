// The small pieces every level's hazards share: the clock bands of the generators, the warning
// marker, the screen shake, the backdrop flip-books and the snowfall.
#pragma once
#include <span>

#include "core/clock.h"
#include "core/object.h"

namespace grimbeak {

// ---------------------------------------------------------------- the clock bands

// ---------------------------------------------------------------- the warning marker

// An exclamation mark where a hazard is about to strike; a creator may shorten its life by
// setting timer 0 again right after creating it.
class ObjExclamation : public GameObject {
public:
    static constexpr int kShowSteps = 90;

    void create() override;
    void alarm(int n) override;
};

// ---------------------------------------------------------------- the screen shake

// Rocks the room's view by up to 5 degrees either way, 5 x sin(t) with t in radians, and always
// leaves it upright when it ends.
class Shake : public GameObject {
public:
    static constexpr double kTilt = 5;  // degrees

    double t = 0;

    void create() override;
    void step() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
    // The tilt's reach in degrees: kTilt, or a fifth of it on a calm screen.
    double reach() const;

protected:
    virtual int longest() const = 0;
    virtual bool outlived() const { return false; }  // its cause has gone

private:
    void stop();
};

// The stampede's shake: it lasts as long as any stampede, never more than 240 steps.
class ObjRumble : public Shake {
public:
    static constexpr int kLongest = 240;
    static constexpr const char* kCause = "objStampede";

protected:
    int longest() const override { return kLongest; }
    bool outlived() const override { return !exists(kCause); }
};

// A short jolt of 20 steps with no cause to wait for.
class ObjShortRumble : public Shake {
public:
    static constexpr int kLongest = 20;

protected:
    int longest() const override { return kLongest; }
};

// ---------------------------------------------------------------- the backdrop flip-books

// Pages through the room's backdrop layers 0 to ring - 1, one shown at a time: the first change
// 60 steps after it is placed, then one every 15 steps, after the last layer layer 0 again.
class BackdropAnimator : public GameObject {
public:
    static constexpr int kFirstChange = 60;
    static constexpr int kEveryChange = 15;

    void create() override;
    void alarm(int n) override;

    int ring() const;  // the number of layers in its ring, from the table by kind name
};

class ObjNYCBG : public BackdropAnimator {};
class ObjSharkBG : public BackdropAnimator {};
class ObjAusBG : public BackdropAnimator {};
class ObjRomeBG : public BackdropAnimator {};

struct BackdropRing {
    const char* animator;
    int layers;
};
std::span<const BackdropRing> backdrop_rings();

// ---------------------------------------------------------------- the snowfall

// One large white snowfall effect a step, from a random spot on the top edge, in front of all.
class ObjSnowGlobe : public GameObject {
public:
    void step() override;
};

void register_hazard_basics(eng::Registry& r);

// The side a two-sided sender (the palace guards, the strikers) sends from next: either at random,
// but never a side that has one about already; with both sides taken, from the right again.
const eng::Kind* pick_free_side(GameObject& sender, const eng::Kind* from_left, const eng::Kind* from_right);

// A thrown thing on a spinning arc (the bull level's ball, the elephant level's sword). It hits
// one contestant once: the chicken at any time, the opponent only after its first few steps; then
// it stops spinning and drops, bounced back. The kinds differ by a row.
class ObjThrown : public GameObject {
public:
    struct Row {
        int turn_steps;        // timer 0: from then on it can hit the opponent
        double opponent_cost;  // taken from cpu_score by a hit on the opponent
        eng::Color stars;      // the sparkles of that hit
    };
    static constexpr double kGravity = 0.5;
    static constexpr double kBounceX = -0.5;    // horizontal speed times this after a hit
    static constexpr double kBounceDrop = 15;   // vertical speed after a hit, downward
    static constexpr double kGoneMargin = 100;  // removed this far beyond the sides or the bottom
    static constexpr int kStars = 6;
    static constexpr double kStarSpread = 15;

    int turned = 0;
    int can_hit = 1;
    double rot_speed = 0;  // degrees per step

    void create() override;
    void alarm(int n) override;
    void step() override;
    void describe(eng::Fields& f) const override;

protected:
    virtual const Row& row() const = 0;
    void hit_opponent();
    void hit_chicken();
    void bounce_back();
};

}  // namespace grimbeak
