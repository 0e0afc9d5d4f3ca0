// The chicken's knock-outs: what every hazard costs it and when, the red flash, the tumble up
// and away, the huge slide off the bottom, and the hand-over to the walk-on that brings it back.
#pragma once
#include <span>

#include "core/object.h"

namespace grimbeak {

class ObjPlayer;
class ObjPlayerMask;

// The whole room in red, fading out within 13 steps (a calm screen's starts faint and goes sooner).
class ObjRedFlash : public GameObject {
public:
    static constexpr double kFadePerStep = 0.08;

    double alph = 1;

    void create() override;
    void step() override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;
};

// The knocked-out chicken tumbles up and grows for 14 steps, then hangs as the slide.
class ObjChickenFly : public GameObject {
public:
    static constexpr double kSpin = 5;        // degrees per step, either way
    static constexpr double kRise = 10;       // px per step
    static constexpr double kGrowth = 0.15;   // scale per step
    static constexpr double kSlideScale = 3;  // past this scale it becomes the slide
    static constexpr int kHaptic = 33;

    double rot = 0;

    void create() override;
    void step() override;
    void describe(eng::Fields& f) const override;
};

// The huge chicken hangs for 30 steps in front of the scene, then drops off the bottom; its
// removal calls the walk-on that brings the chicken back.
class ObjChickenSlide : public GameObject {
public:
    static constexpr int kHangSteps = 30;
    static constexpr double kFallGravity = 3;  // px per step per step, downward
    static constexpr double kGoneBelow = 100;  // removed this far below the room's bottom edge
    static constexpr int kHaptic = 51;

    void create() override;
    void alarm(int n) override;
    void step() override;
    void outside_room() override { step(); }
    void destroy() override;
};

// The one knock-out: the red flash, the penalty (the score may go below 0), the chicken hurt and
// hidden, and the tumble from the hit position. Does nothing to a chicken that is already hurt;
// returns whether the chicken was knocked out.
bool knock_out(ObjPlayer& p, double penalty, double hit_x, double hit_y);

// ---------------------------------------------------------------- hits the collision object handles

// A test on the collision object and the hazard instance in question.
using HitTest = bool (*)(const eng::Instance& mask, const eng::Instance& hazard);

enum class Contact {
    Touching,   // every instance of the kind that overlaps the collision object
    WhileAny,   // the first instance of the kind, whenever one exists
};

struct MaskHit {
    const char* hazard;     // the hazard's kind name; kinds not registered are skipped
    Contact contact;
    HitTest condition;      // a further condition, or null for none
    double penalty;         // lost on every hit, knock-out or not
    HitTest knocks_out;     // whether the hit also knocks the chicken out
    const char* becomes;    // the kind the hazard turns into on a hit (its creation runs), or null
};

std::span<const MaskHit> mask_hits();

// Runs the collision object's hit table once; the collision object calls it every step after
// following the chicken.
void mask_hit_test(ObjPlayerMask& mask);

// A hazard that can be harmless for a while (the boomerang on its way back).
class CanHurt {
public:
    virtual ~CanHurt() = default;
    int can_hurt = 1;
};

// ---------------------------------------------------------------- hits the hazards handle

struct HazardHit {
    const char* hazard;
    double penalty;
};

std::span<const HazardHit> hazard_hits();

// A hazard that touched the collision object knocks the chicken out at the hazard's own position,
// at the cost of its row of the table (0 for a kind without a row). Returns false, and does nothing,
// when there is no chicken or it is hurt already; the hazard then carries on untouched.
bool hit_chicken_from_hazard(const eng::Instance& hazard);

void register_hits_kinds(eng::Registry& r);

}  // namespace grimbeak
