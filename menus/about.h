// The credits: a two-entry carousel, "Credits" with three columns of credit text, and "Back",
// which returns to the main menu. The back key (and a gamepad's east button) also returns.
#pragma once
#include <array>

#include "core/object.h"
#include "menus/carousel.h"

namespace grimbeak {

class ObjAbout : public GameObject {
public:
    static constexpr std::array<const char*, 2> kMenu{"Credits", "Back"};
    static constexpr int kCredits = 0, kBack = 1;

    Carousel car;

    void create() override;
    void alarm(int n) override;
    void key_press(eng::Key k) override;
    void key_release(eng::Key k) override;
    void touch_press(double tx, double ty) override;
    void touch_release(double tx, double ty) override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;

private:
    void back();
};

}  // namespace grimbeak
