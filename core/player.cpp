#include "core/player.h"

#include <algorithm>
#include <cmath>

#include "core/back.h"
#include "core/clock.h"
#include "core/hits.h"
#include "core/walk_on.h"
#include "core/catching.h"
#include "core/sfx.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprChickenStand{"sprChickenStand"}, sprChickenStandOpen{"sprChickenStandOpen"},
    sprChickenWalkL{"sprChickenWalkL"}, sprChickenWalkR{"sprChickenWalkR"}, sprChickenOpenL{"sprChickenOpenL"},
    sprChickenOpenR{"sprChickenOpenR"}, sprChickenJump{"sprChickenJump"}, sprChickenJumpOpen{"sprChickenJumpOpen"},
    sprChickenDuck{"sprChickenDuck"}, sprChickenDuckOpen{"sprChickenDuckOpen"}, sprTracerL{"sprTracerL"};

// ---------------------------------------------------------------- the chicken's tuning

// Steering: the tilt from ObjPlayer::kTiltThreshold on steers; this much tilt gives full speed.
constexpr double kTiltFull = 0.2;
// The top walking speed at full tilt by power-up status (none, faster, slower, higher, lower).
constexpr double kTopSpeed[kItemStatusCount] = {20, 40, 10, 20, 20};
// The walking cap while ducking by power-up status.
constexpr double kDuckSpeed[kItemStatusCount] = {5, 5, 5, 7, 3};
// Take-off speed by jump fatigue, 1 (fresh) to 5 (most tired); the jump power-ups add or take
// kJumpPowerUp. Every release of the jump key tires the chicken by one level, and one level
// recovers every kFatigueSteps.
constexpr int kMaxFatigue = 5;
constexpr double kJumpByFatigue[kMaxFatigue] = {35, 33, 30, 27, 25};
constexpr double kJumpPowerUp = 10;
constexpr int kFatigueSteps = 20;
// The movement values at creation, replaced by the first step's.
constexpr double kStartTopSpeed = 10, kStartAcceleration = 10, kStartJump = 35;
// The walking and jumping animations run at a quarter frame per step.
constexpr double kAnimSpeed = 0.25;
// The beak opens for the nearest item within these distances of the head, on the ground and in the air.
constexpr double kMouthReach = 200, kMouthReachAir = 300;
// The quit control's place, from the room's top-right corner.
constexpr double kQuitFromRight = 165, kQuitY = 15;
// The on-screen key areas, in display pixels from the window's bottom corners; on dense screens
// they grow (with their margins) to keep at least kAreaMinLayout layout pixels, about 9 mm.
constexpr double kAreaSize = 128;
constexpr double kJumpAreaFromRight = 143, kAreaFromBottom = 130, kDuckAreaFromLeft = 15;
constexpr double kAreaMinLayout = 48;
}  // namespace

double ObjPlayer::top_speed(ItemStatus status) { return kTopSpeed[status_row(status)]; }

double ObjPlayer::jump_strength(int level, ItemStatus status) {
    const double j = kJumpByFatigue[std::clamp(level, 1, kMaxFatigue) - 1];
    if (status == ItemStatus::HigherJumps) return j + kJumpPowerUp;
    if (status == ItemStatus::LowerJumps) return j - kJumpPowerUp;
    return j;
}

void ObjPlayer::create() {
    nearest_fruit = eng::kNone;
    spawn<ObjBack>(room_width() - kQuitFromRight, kQuitY);
    item_status = ItemStatus::None;
    scl = 1;
    spawn<ObjJumpDuck>(0, 0);
    if (exists<ObjTimeUp>()) {
        instance_destroy();
        return;
    }
    spawn<ObjPlayerMask>(x, y);
    m = Motion{};
    m.max_speed_walking = kStartTopSpeed;
    m.acc_speed = kStartAcceleration;
    m.jmp_speed = kStartJump;
    hurt = 0;
    const double dw = engine().display_width(), dh = engine().display_height();
    const double k = std::max(1.0, kAreaMinLayout * engine().display_density() / kAreaSize);
    up_area_ = input().add_key_area(dw - kJumpAreaFromRight * k, dh - kAreaFromBottom * k, kAreaSize * k, kAreaSize * k,
                                    eng::Key::Up);
    down_area_ = input().add_key_area(kDuckAreaFromLeft * k, dh - kAreaFromBottom * k, kAreaSize * k, kAreaSize * k,
                                      eng::Key::Down);
    G().up = up_area_;
    G().down = down_area_;
    current_jump = 1;
}

void ObjPlayer::alarm(int n) {
    switch (n) {
        case 0:  // jump fatigue recovers one level
            current_jump -= 1;
            if (current_jump != 1) set_timer(0, kFatigueSteps);
            break;
        case 1:  // the grace after a knock-out ends
            hurt = 0;
            visible = true;
            break;
        case 7:  // a power-up ends
            item_status = ItemStatus::None;
            scl = 1;
            break;
        default: break;
    }
}

// Fatigue grows when Up is let go, not when the jump starts, so the jump under way keeps its
// strength. Each release below the limit sets the recovery timer to 20 steps again, so quick jumps
// in a row add up; at the limit the running timer is left alone.
void ObjPlayer::key_release(eng::Key k) {
    if (k != eng::Key::Up) return;
    if (current_jump < kMaxFatigue) {
        current_jump += 1;
        set_timer(0, kFatigueSteps);
    }
}

void ObjPlayer::step() {
    const auto& in = input();
    const double tilt = in.tilt();
    // 1. move, only while visible
    if (visible) {
        const Steering keys{.left = in.held(eng::Key::Left) || tilt <= -tilt_thresh,
                            .right = in.held(eng::Key::Right) || tilt >= tilt_thresh,
                            .jump = in.held(eng::Key::Up) && !in.held(eng::Key::Down)};
        const double held_before = m.hold;
        motion(*this, m, keys);
        if (held_before == 0 && m.hold == 1) play_sfx(engine(), sfx::kJump);  // a jump has just begun
    }
    // 2. never a second jump in the air
    if (m.jump == m.max_jump || m.free == 0) m.max_jump = 1;
    // 3. speed from tilt and power-up, for the next step
    double r = std::fabs(tilt) / kTiltFull;
    m.max_speed_walking = std::min(r, 1.0) * top_speed(item_status);
    m.acc_speed = r * m.max_speed_walking;
    // 4. ducking caps the speed
    if (in.held(eng::Key::Down)) m.max_speed_walking = kDuckSpeed[status_row(item_status)];
    // 5. the animation
    image_speed = kAnimSpeed;
    // 6. the nearest falling item, for the beak
    auto* fruit = engine().nearest<ObjFruit>(x, y);
    nearest_fruit = fruit ? fruit->id : eng::kNone;
    // 7. the pose
    choose_sprite();
    // 8. the take-off speed by fatigue and power-up
    m.jmp_speed = jump_strength(current_jump, item_status);
    // 9. a knock-out in progress keeps the chicken hidden and hurt
    if (exists("objChickenFly") || exists("objChickenSlide") || exists<ObjChickenWalkOn>()) {
        visible = false;
        hurt = 1;
    }
}

void ObjPlayer::choose_sprite() {
    const eng::Instance* item = engine().find(nearest_fruit);
    const double ix = item ? item->x : x, iy = item ? item->y : y;
    // The distance runs from a point one sprite height above the origin, not from the origin
    // itself.
    const double d = eng::point_distance(x, y - sprite_height(), ix, iy);
    // Standing and ducking open the mouth only for a fruit overhead: with a sprite 100 px wide,
    // one 60 px to the side does not count. Walking and jumping go by distance alone.
    const bool above_in_reach = d <= kMouthReach && iy <= y && std::fabs(x - ix) <= sprite_width() / 2.0;
    const eng::Sprite* s;
    if (input().held(eng::Key::Down)) s = above_in_reach ? sprChickenDuckOpen : sprChickenDuck;
    else if (m.free == 0 && m.hsp < 0) s = d <= kMouthReach ? sprChickenOpenL : sprChickenWalkL;
    else if (m.free == 0 && m.hsp > 0) s = d <= kMouthReach ? sprChickenOpenR : sprChickenWalkR;
    else if (m.free == 0) s = above_in_reach ? sprChickenStandOpen : sprChickenStand;
    else s = d <= kMouthReachAir ? sprChickenJumpOpen : sprChickenJump;
    sprite_index = s;
}

void ObjPlayer::draw(eng::Canvas& c) {
    c.sprite(*sprite_index, frame(), x, y, scl, scl, 0, eng::c_white, hurt == 1 ? 0.5 : 1.0);
}

void ObjPlayer::destroy() {
    destroy_all<ObjPlayerMask>();
    input().remove_key_area(up_area_);
    input().remove_key_area(down_area_);
}

void ObjPlayer::describe(eng::Fields& f) const {
    m.describe(f);
    f.num("item_status", int(item_status));
    f.num("scl", scl);
    f.num("hurt", hurt);
    f.num("current_jump", current_jump);
    f.handle("nearest_fruit", nearest_fruit);
}

// ---------------------------------------------------------------- collision object

bool ObjPlayerMask::can_eat() const {
    auto* p = first<ObjPlayer>();
    return p && p->hurt == 0;
}

Catcher ObjPlayerMask::power_up_catcher() const {
    auto* p = first<ObjPlayer>();
    if (!p || p->hurt != 0) return {};
    return {p, &p->item_status, &p->scl};
}

void ObjPlayerMask::step() {
    if (auto* p = first<ObjPlayer>()) {
        sprite_index = p->sprite_index;
        image_index = p->image_index;
        x = p->x;
        y = p->y;
        image_xscale = image_yscale = p->scl;
        // The test comes last so that it works with this step's pose, place and size.
        mask_hit_test(*this);
    } else {
        sprite_index = sprTracerL;
    }
}

// ---------------------------------------------------------------- swipe pad

void ObjJumpDuck::touch_press(double tx, double ty) {
    // The pair -1, -1 means that no swipe is under way. A second finger does not move the starting
    // point until a release has cleared it.
    if (x_star == -1 && y_star == -1) {
        x_star = tx;
        y_star = ty;
    }
}

// Smaller y is higher up. For a swipe begun at 300, 274 presses Up and 326 presses Down, while 275
// to 325 does nothing.
void ObjJumpDuck::press_by_swipe(double ty) {
    if (x_star == -1 && y_star == -1) return;
    if (ty < y_star - dist) input().simulate_press(eng::Key::Up);
    if (ty > y_star + dist) input().simulate_press(eng::Key::Down);
}

void ObjJumpDuck::touch_held(double, double ty) { press_by_swipe(ty); }

void ObjJumpDuck::touch_release(double, double ty) {
    // Checked once more before the start is cleared, so a flick too quick for a held event still
    // gives its press.
    press_by_swipe(ty);
    x_star = y_star = -1;
    input().simulate_release(eng::Key::Up);
    input().simulate_release(eng::Key::Down);
}

void ObjJumpDuck::describe(eng::Fields& f) const {
    f.num("x_star", x_star);
    f.num("y_star", y_star);
}

// ---------------------------------------------------------------- on-screen buttons

void ObjUp::create() {
    // Keeps the button 32 px from the right edge and 12 px above the bottom; ObjDown mirrors this
    // on the left.
    x = room_width() - 32 - sprite_width();
    y = room_height() - sprite_height() - 12;
    spawn<ObjJumpDuck>(room_width() / 2.0, room_height() / 2.0);
}

void ObjDown::create() {
    x = 32;
    y = room_height() - sprite_height() - 12;
}

}  // namespace grimbeak
