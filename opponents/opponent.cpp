#include "opponents/opponent.h"

#include <cmath>
#include <string>

#include "core/player.h"
#include "items/food.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprTracerL{"sprTracerL"};
constexpr double kMouthGround = 200, kMouthStand = 100, kMouthAir = 300, kMouthAirNarrow = 150;

const OpponentSpec kSpecs[] = {
    // name, mask, prefix, lr jumps, anim, re-pick, polls, arrival jump, air mouth, mask scaled, mask dies,
    // acc = top, acc, top speeds, jump speeds, start top, start maximum, start jump
    {"objEagle", "objEagleMask", "sprEagle", false, 0, RePick::FurthestFromSelf, true, true, AirMouth::Wide, true,
     false, false, 10, {10, 13, 7, 10, 10}, {35, 35, 35, 40, 30}, 11, 20, 35},
};
}  // namespace

const OpponentSpec* opponent_spec(const std::string& name) {
    for (const auto& s : kSpecs)
        if (name == s.name) return &s;
    return nullptr;
}

const OpponentSpec& Opponent::spec() const {
    if (!spec_) spec_ = opponent_spec(kind->name());
    if (!spec_) spec_ = &kSpecs[0];
    return *spec_;
}

void Opponent::create() {
    const OpponentSpec& s = spec();
    static const char* names[PoseCount] = {"Stand", "StandOpen", "WalkL", "WalkR", "OpenL", "OpenR",
                                           "Jump",  "JumpOpen",  "JumpL", "JumpR", "JumpOpenL", "JumpOpenR"};
    for (int p = 0; p < PoseCount; ++p) {
        bool needed = s.left_right_jumps ? !(p == Jump || p == JumpOpen) : p < JumpL;
        poses_[size_t(p)] = needed ? eng::SpriteStore::get().require(std::string(s.prefix) + names[p]) : nullptr;
    }
    sprite_index = poses_[Stand];
    target = nearest_fruit = eng::kNone;
    move_left = move_right = 0;
    should_jump = 1;
    m = Motion{};
    m.max_speed_walking = max_speed_running = s.start_top;
    maximum_speed = s.start_maximum;
    m.acc_speed = 10;
    m.jmp_speed = s.start_jump;
    scl = 1;
    item_status = 0;
    spawn(s.mask, x, y);
    set_timer(0, kRetargetSteps);
}

eng::Instance* Opponent::repick() const {
    switch (spec().repick) {
        case RePick::FurthestFromSelf: return engine().furthest<ObjFruit>(x, y);
        case RePick::NearestToSelf: return engine().nearest<ObjFruit>(x, y);
        case RePick::FurthestFromChicken: {
            auto* p = first<ObjPlayer>();
            return p ? engine().furthest<ObjFruit>(p->x, p->y) : engine().furthest<ObjFruit>(x, y);
        }
    }
    return nullptr;
}

void Opponent::alarm(int n) {
    switch (n) {
        case 0: {  // once, 60 steps in: the item furthest from the chicken
            auto* p = first<ObjPlayer>();
            eng::Instance* t = p ? engine().furthest<ObjFruit>(p->x, p->y) : nullptr;
            target = t ? t->id : eng::kNone;
            break;
        }
        case 1: should_jump = 1; break;
        case 6:
            if (exists<ObjFruit>()) {
                eng::Instance* t = repick();
                target = t ? t->id : eng::kNone;
            } else {
                target = eng::kNone;
                set_timer(6, kPollSteps);
            }
            break;
        case 7:
            scl = 1;
            item_status = 0;
            break;
        default: break;
    }
}

void Opponent::step() {
    // 1. move with the keys the previous step's steering left
    motion(*this, m, move_right == 1, should_jump == 1, move_left == 1);
    // 2.
    if (m.jump == m.max_jump || m.free == 0) m.max_jump = 1;
    // 3.
    chase();
    // 4.
    auto* f = engine().nearest<ObjFruit>(x, y);
    nearest_fruit = f ? f->id : eng::kNone;
    // 5.
    choose_sprite();
    // 6.
    apply_speed_table();
    if (spec().anim_speed > 0) image_speed = spec().anim_speed;
}

void Opponent::chase() {
    eng::Instance* t = engine().find<ObjFruit>(target);
    if (t) {
        const double third = sprite_width() / 3.0, dx = std::fabs(x - t->x);
        if (x > t->x && dx > third) {
            move_left = 1; move_right = 0; should_jump = 0;
        } else if (x < t->x && dx > third) {
            move_right = 1; move_left = 0; should_jump = 0;
        } else if (!spec().arrival_jump) {
            move_left = move_right = 0;
        } else if (!timer_running(1)) {
            should_jump = 1;  // the move keys keep their values for this step
            set_timer(1, kJumpGuardSteps);
        } else {
            move_left = move_right = 0;
        }
    } else if (exists<ObjFruit>()) {
        eng::Instance* n = repick();
        target = n ? n->id : eng::kNone;
    } else {
        target = eng::kNone;
        if (spec().polls) set_timer(6, kPollSteps);
    }
}

void Opponent::choose_sprite() {
    const eng::Instance* f = engine().find(nearest_fruit);
    const double fx = f ? f->x : x, fy = f ? f->y : y;
    const double d = eng::point_distance(x, y - sprite_height(), fx, fy);
    const bool above = fy <= y, aligned = std::fabs(x - fx) <= sprite_width() / 2.0;
    const OpponentSpec& s = spec();
    Pose p;
    if (m.free == 0) {
        if (move_left == 1 && should_jump == 0) p = d <= kMouthGround ? OpenL : WalkL;
        else if (move_right == 1 && should_jump == 0) p = d <= kMouthGround ? OpenR : WalkR;
        else p = d <= kMouthStand && above && aligned ? StandOpen : Stand;
    } else {
        bool moving = move_left == 1 || move_right == 1;
        switch (s.air_mouth) {
            case AirMouth::Wide:
                p = moving && d <= kMouthAir && above && aligned ? JumpOpen : Jump;
                if (p == Jump && d <= kMouthAir) p = JumpOpen;
                break;
            case AirMouth::WideLeftRight:
                if (move_left == 1) p = d <= kMouthAir && above && aligned ? JumpOpenL : JumpL;
                else if (move_right == 1) p = d <= kMouthAir && above && aligned ? JumpOpenR : JumpR;
                else p = JumpR;
                if (p == JumpL && d <= kMouthAir) p = JumpOpenL;
                if (p == JumpR && d <= kMouthAir) p = JumpOpenR;
                break;
            case AirMouth::NarrowLeftRight:
                if (move_left == 1) p = d <= kMouthAirNarrow && above && aligned ? JumpOpenL : JumpL;
                else if (move_right == 1) p = d <= kMouthAirNarrow && above && aligned ? JumpOpenR : JumpR;
                else p = JumpL;
                break;
            case AirMouth::Narrow:
            default:
                p = moving && d <= kMouthAirNarrow && above && aligned ? JumpOpen : Jump;
                break;
        }
    }
    if (const eng::Sprite* spr = poses_[size_t(p)]) sprite_index = spr;
}

void Opponent::apply_speed_table() {
    const OpponentSpec& s = spec();
    const size_t st = item_status >= 0 && item_status <= 4 ? size_t(item_status) : 0;
    maximum_speed = s.top[st];
    m.max_speed_walking = max_speed_running = maximum_speed;
    m.acc_speed = s.acc_is_top ? maximum_speed : s.acc;
    run_speed = 1.5;
    m.jmp_speed = s.jump[st];
}

void Opponent::draw(eng::Canvas& c) {
    c.sprite(*sprite_index, frame(), x, y, scl, scl, 0, eng::c_white, c.state.alpha);
}

void Opponent::destroy() {
    if (spec().mask_dies_with) destroy_all(spec().mask);
}

void Opponent::describe(eng::Fields& f) const {
    m.describe(f);
    f.handle("target", target);
    f.handle("nearest_fruit", nearest_fruit);
    f.num("move_left", move_left);
    f.num("move_right", move_right);
    f.num("should_jump", should_jump);
    f.num("maximum_speed", maximum_speed);
    f.num("item_status", item_status);
    f.num("scl", scl);
    f.num("hurt", hurt);
}

// ---------------------------------------------------------------- masks

Opponent* OpponentMask::owner() const {
    for (Opponent* o : engine().all<Opponent>())
        if (o->spec().mask == kind->name()) return o;
    return nullptr;
}

void OpponentMask::step() {
    if (Opponent* o = owner()) {
        sprite_index = o->sprite_index;
        image_index = o->image_index;
        x = o->x;
        y = o->y;
        double s = o->spec().mask_scaled ? o->scl : 1;
        image_xscale = image_yscale = s;
    } else {
        sprite_index = sprTracerL;
    }
}

bool OpponentMask::can_eat() const {
    Opponent* o = owner();
    return !o || o->hurt == 0;
}

}  // namespace grimbeak
