// The player's chicken, its collision object, its swipe pad and the two on-screen buttons.
#pragma once
#include "core/catching.h"
#include "core/motion.h"
#include "core/object.h"

namespace grimbeak {

class ObjPlayer : public GameObject {
public:
    // the tilt that starts steering (the chicken's other tuning is at the top of player.cpp)
    static constexpr double kTiltThreshold = 0.05;

    Motion m;
    ItemStatus item_status = ItemStatus::None;
    double scl = 1;         // size factor for drawing and the collision object
    int hurt = 0;           // 1 while knocked out or recovering
    int current_jump = 1;   // jump fatigue, 1 fresh .. 5 most tired
    eng::Id nearest_fruit = eng::kNone;
    double tilt_thresh = kTiltThreshold;

    void create() override;
    void alarm(int n) override;
    void key_release(eng::Key k) override;
    void step() override;
    void draw(eng::Canvas& c) override;
    void destroy() override;
    void describe(eng::Fields& f) const override;

    // the top walking speed for a power-up state
    static double top_speed(ItemStatus item_status);
    // take-off speed for a fatigue level and power-up state
    static double jump_strength(int current_jump, ItemStatus item_status);

private:
    void choose_sprite();
    int up_area_ = 0, down_area_ = 0;
};

// Copies the chicken's sprite, position and size every step; food and hazards hit it.
class ObjPlayerMask : public ContestantMask {
public:
    void step() override;
    void draw(eng::Canvas&) override {}
    bool for_chicken() const override { return true; }
    bool can_eat() const override;
    Catcher power_up_catcher() const override;
};

// Turns vertical swipes anywhere into presses of the up and down arrows.
class ObjJumpDuck : public GameObject {
public:
    static constexpr double kSwipeDistance = 25;
    double x_star = -1, y_star = -1;
    double dist = kSwipeDistance;

    void touch_press(double tx, double ty) override;
    void touch_held(double tx, double ty) override;
    void touch_release(double tx, double ty) override;
    void draw(eng::Canvas&) override {}
    void describe(eng::Fields& f) const override;

private:
    void press_by_swipe(double ty);
};

// On-screen jump and duck buttons; no room places them yet.
class ObjUp : public GameObject {
public:
    void create() override;
    void touch_press_self() override { input().simulate_press(eng::Key::Up); }
    void touch_release_self() override { input().simulate_release(eng::Key::Up); }
};

class ObjDown : public GameObject {
public:
    void create() override;
    void touch_press_self() override { input().simulate_press(eng::Key::Down); }
    void touch_release_self() override { input().simulate_release(eng::Key::Down); }
    void pointer_enter() override { input().simulate_press(eng::Key::Down); }
    void pointer_leave() override { input().simulate_release(eng::Key::Down); }
};

}  // namespace grimbeak
