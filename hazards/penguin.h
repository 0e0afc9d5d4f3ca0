// The penguin level's hazards: icicles that drop from the sky, and belly-sliding penguins that
// shoot across the ice from either side, more often as the clock runs down. A slider that hits
// someone is flung back the way it came and falls out of the room.
#pragma once
#include "core/object.h"
#include "hazards/basics.h"

namespace grimbeak {

// Sends the sliders and the icicles; created by the penguin's walk-on as the match starts.
class ObjSlidingController : public GameObject {
public:
    static constexpr double kFirstSliderMin = 30, kFirstSliderMax = 60;
    static constexpr double kFirstIcicleMin = 60, kFirstIcicleMax = 150;
    static constexpr double kIcicleMin = 120, kIcicleMax = 150;
    static constexpr double kSliderStartX = -100, kSliderAboveBottom = 100;
    static constexpr double kIcicleStartY = -100;
    // the next slider by the clock: slow at first, every 60 to 90 steps in the last half minute
    static constexpr ClockBands kSliderBands{{300, 90}, {150, 90}, {60, 30}};

    const eng::Kind* left_or_right = nullptr;  // the slider kind chosen for the creation in progress

    void create() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
};

// The family the penguin's slide dodge looks for: every penguin sliding along the ice.
class ObjPenguinSlide : public GameObject {};

// The one behaviour of both sliders; their row of differences says which way they go.
class ObjSlider : public ObjPenguinSlide {
public:
    static constexpr double kSpeedMin = 20, kSpeedMax = 25;  // px per step
    static constexpr double kOutside = 200;                  // enters this far outside the room
    static constexpr double kFallGravity = 0.5;
    static constexpr int kPuffSteps = 15;                    // a puff of snow this often on the ice
    static constexpr double kMaxClimb = 48;                  // lifts onto a step of the ground this high
    static constexpr double kPenguinCost = 3;
    static constexpr int kStars = 6;
    static constexpr double kStarSpread = 15;

    struct Side {
        double dir;                 // -1 leftward, +1 rightward
        eng::EffectSize stars;      // the burst when it hits the penguin
        const char* knocked;        // the kind it turns into
    };

    int hurt = 0;
    int make_snow = 1;

    void create() override;
    void step() override;
    void alarm(int n) override;
    void collision(eng::Instance& other) override;
    // the way out, tested every step and when it leaves the room
    void outside_room() override { fall_out(); }
    void describe(eng::Fields& f) const override;

protected:
    virtual const Side& side() const = 0;

private:
    double entry_x() const;
    void land();
    void hit_penguin();
    void fall_out();
};

class ObjSliderL : public ObjSlider {
protected:
    const Side& side() const override;
};
class ObjSliderR : public ObjSlider {
protected:
    const Side& side() const override;
};

// The flung slider: up and back the way it came, then down out of the room. It touches nothing.
class ObjPenguinKnocked : public GameObject {
public:
    static constexpr double kBack = 10, kUp = 10, kFallGravity = 5;
    static constexpr double kGoneBelow = 100;  // removed this far below the room's bottom edge
    static constexpr double kSpin = 12;        // degrees per step: it tumbles as it flies

    void create() override;
    void step() override;
    void outside_room() override { fall_out(); }

protected:
    virtual double back() const = 0;  // its horizontal speed

private:
    void fall_out();
};

class ObjPenguinKnockedL : public ObjPenguinKnocked {
protected:
    double back() const override { return kBack; }  // the left-goer flies back to the right
};
class ObjPenguinKnockedR : public ObjPenguinKnocked {
protected:
    double back() const override { return -kBack; }
};

// Drops straight down; costs the penguin 3 and breaks on it, falls on through the chicken.
class ObjIcicle : public GameObject {
public:
    static constexpr double kSpeedMin = 20, kSpeedMax = 25;
    static constexpr double kGoneBelow = 100;
    static constexpr double kPenguinCost = 3;
    static constexpr int kStars = 6;
    static constexpr double kStarSpread = 15;

    void create() override;
    void step() override { fall_out(); }
    void outside_room() override { fall_out(); }
    void collision(eng::Instance& other) override;

private:
    void fall_out();
};

// Six white stars scattered within `spread` of a point.
void star_burst(GameObject& at, int count, double spread, eng::EffectSize size);

// The penguin level's scenery that moves: the snowfall.
void dress_penguin_room(eng::RoomDef& r);
// Every level room's moving scenery; the lead calls it on each level room before adding it.
void dress_level_room(eng::RoomDef& r);

void register_penguin_hazards(eng::Registry& r);

}  // namespace grimbeak
