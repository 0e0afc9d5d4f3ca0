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

// the on-screen key areas, in display pixels from the window's bottom corners; on dense screens
// they grow (with their margins) to keep at least kAreaMinLayout layout pixels, about 9 mm
constexpr double kAreaSize = 128;
constexpr double kJumpAreaFromRight = 143, kAreaFromBottom = 130, kDuckAreaFromLeft = 15;
constexpr double kAreaMinLayout = 48;
// mouth distances
constexpr double kMouthReach = 200, kMouthReachAir = 300;
}  // namespace

double ObjPlayer::top_speed(int status) {
    switch (status) {
        case 1: return 40;  // speed up
        case 2: return 10;  // speed down
        default: return 20;
    }
}

double ObjPlayer::jump_strength(int level, int status) {
    static constexpr double base[] = {35, 33, 30, 27, 25};
    double j = base[std::clamp(level, 1, kMaxFatigue) - 1];
    if (status == 3) return j + 10;
    if (status == 4) return j - 10;
    return j;
}

void ObjPlayer::create() {
    nearest_fruit = eng::kNone;
    spawn<ObjBack>(room_width() - 165, 15);
    item_status = 0;
    scl = 1;
    spawn<ObjJumpDuck>(0, 0);
    if (exists<ObjTimeUp>()) {
        instance_destroy();
        return;
    }
    spawn<ObjPlayerMask>(x, y);
    m = Motion{};
    m.max_speed_walking = 10;
    m.acc_speed = 10;
    m.jmp_speed = 35;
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
            item_status = 0;
            scl = 1;
            break;
        default: break;
    }
}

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
        bool right = in.held(eng::Key::Right) || tilt >= tilt_thresh;
        bool jump = in.held(eng::Key::Up) && !in.held(eng::Key::Down);
        bool left = in.held(eng::Key::Left) || tilt <= -tilt_thresh;
        const double held_before = m.hold;
        motion(*this, m, right, jump, left);
        if (held_before == 0 && m.hold == 1) play_sfx(engine(), sfx::kJump);  // a jump has just begun
    }
    // 2. never a second jump in the air
    if (m.jump == m.max_jump || m.free == 0) m.max_jump = 1;
    // 3. speed from tilt and power-up, for the next step
    double r = std::fabs(tilt) / kTiltFull;
    m.max_speed_walking = std::min(r, 1.0) * top_speed(item_status);
    m.acc_speed = r * m.max_speed_walking;
    // 4. ducking caps the speed
    if (in.held(eng::Key::Down)) m.max_speed_walking = item_status == 3 ? 7 : item_status == 4 ? 3 : 5;
    // 5.
    image_speed = 0.25;
    // 6.
    auto* fruit = engine().nearest<ObjFruit>(x, y);
    nearest_fruit = fruit ? fruit->id : eng::kNone;
    // 7.
    choose_sprite();
    // 8.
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
    const double d = eng::point_distance(x, y - sprite_height(), ix, iy);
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
    f.num("item_status", item_status);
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
        mask_hit_test(*this);
    } else {
        sprite_index = sprTracerL;
    }
}

// ---------------------------------------------------------------- swipe pad

void ObjJumpDuck::touch_press(double tx, double ty) {
    if (x_star == -1 && y_star == -1) {
        x_star = tx;
        y_star = ty;
    }
}

void ObjJumpDuck::press_by_swipe(double ty) {
    if (x_star == -1 && y_star == -1) return;
    if (ty < y_star - dist) input().simulate_press(eng::Key::Up);
    if (ty > y_star + dist) input().simulate_press(eng::Key::Down);
}

void ObjJumpDuck::touch_held(double, double ty) { press_by_swipe(ty); }

void ObjJumpDuck::touch_release(double, double ty) {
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
    x = room_width() - 32 - sprite_width();
    y = room_height() - sprite_height() - 12;
    spawn<ObjJumpDuck>(room_width() / 2.0, room_height() / 2.0);
}

void ObjDown::create() {
    x = 32;
    y = room_height() - sprite_height() - 12;
}

}  // namespace grimbeak
