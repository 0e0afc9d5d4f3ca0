// The quit control: holding the back button (backspace) or a finger on it for 60 steps
// quits to the level select, under a red countdown overlay.
#pragma once
#include "core/object.h"

namespace grimbeak {

class ObjBack : public GameObject {
public:
    static constexpr int kHoldSteps = 60;
    int b_counter = kHoldSteps;

    // The control's height a finger gets at least, in layout pixels (about 9 mm).
    static constexpr double kMinLayoutHeight = 48;

    void create() override;
    void step() override { fit_to_finger(); }
    void key_held(eng::Key k) override;
    void key_release(eng::Key k) override;
    void touch_held_self() override { b_counter -= 1; }
    void touch_release_self() override { b_counter = kHoldSteps; }
    void pointer_leave() override { b_counter = kHoldSteps; }
    void draw(eng::Canvas& c) override;
    void room_end() override;
    void describe(eng::Fields& f) const override { f.num("b_counter", b_counter); }

private:
    // On a small or dense screen the control grows, its right edge kept, until its height on the
    // screen is at least kMinLayoutHeight; at its own size otherwise.
    void fit_to_finger();
    double right_ = 0;
};

}  // namespace grimbeak
