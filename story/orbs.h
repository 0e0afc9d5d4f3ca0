// The orb award: after the first win of a level the screen darkens around the chicken, the
// level's orb spirals in, leaving a short trail, and bursts into fireworks and a white flash.
#pragma once
#include "core/object.h"

namespace grimbeak {

// The firework colour of each level's orb; entry 0 (and anything outside 1..10) is black.
eng::Color orb_color(double level_num);

class ObjChickenOrb : public GameObject {
public:
    static constexpr double kVeilAlpha = 0.8;
    static constexpr double kCaptionY = 30, kCaptionScale = 1.3;
    // once it has burst, the won orb floats beside the chicken, bobbing, in a soft glow of its colour
    static constexpr double kWonOrbBeside = 92, kWonOrbAbove = 64;
    static constexpr double kWonOrbBob = 6, kWonOrbBobSteps = 45;
    static constexpr double kTapInset = 80;  // the tap hand sits this far inside the bottom-right corner

    void create() override;
    void touch_release(double tx, double ty) override;
    void key_press(eng::Key k) override;  // Confirm acts as a tap
    void draw(eng::Canvas& c) override;

    // Where the won orb floats at a given step, once the spiral is over.
    double won_orb_x() const { return x + kWonOrbBeside; }
    double won_orb_y(long step) const;
};

class ObjOrb : public GameObject {
public:
    static constexpr double kStartRadius = 600;
    static constexpr double kDegreesPerStep = 10;
    static constexpr double kRadiusPerStep = 4;   // so it reaches the chicken after 150 steps
    static constexpr double kDrop = 20;           // drawn this far below the spiral point
    static constexpr int kFirstTrailSteps = 6, kTrailSteps = 5;

    double rad = kStartRadius, ang = 0;
    double ang_rate = kDegreesPerStep, rad_rate = kRadiusPerStep;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;  // the trail, newest first

    void create() override;
    void step() override;
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;
};

}  // namespace grimbeak
