// The practice fruit of the food lesson: it falls, spinning, until the chicken catches it from
// above, and a missed fruit comes back at the top.
#pragma once
#include "core/object.h"

namespace grimbeak {

class ObjTutorialFruit : public GameObject {
public:
    static constexpr double kMinSpin = 4, kMaxSpin = 10;          // degrees per step
    static constexpr double kMinX = 0.15, kMaxX = 0.85;           // of the room width
    static constexpr double kStartY = -50;
    static constexpr double kFallSpeed = 10;
    static constexpr double kReturnBelow = 50;                    // past the bottom edge

    double rot_speed = 0;

    void create() override;
    void step() override;
    void collision(eng::Instance& other) override;
    void describe(eng::Fields& f) const override { f.num("rot_speed", rot_speed); }

private:
    void drop_from_top();
};

}  // namespace grimbeak
