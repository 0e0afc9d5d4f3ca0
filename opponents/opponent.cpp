/*
 * Drives the computer-run opponents that chase fruit, and the mask objects that eat for them. One
 * class serves them all: an OpponentSpec, looked up by kind name, supplies the speeds, poses and
 * targeting rules. Steering works by pretend keys: chase() sets move_left, move_right and
 * should_jump from the target's place, and the next step's move() feeds them to the motion code.
 * The pose and speeds are then chosen from the result. Each mask finds its opponent through the
 * spec's mask name and copies its sprite, frame and place.
 */
#include "opponents/opponent.h"

#include <cmath>
#include <string>

#include "core/player.h"
#include "core/catching.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprTracerL{"sprTracerL"};
constexpr double kMouthGround = 200, kMouthStand = 100, kMouthAir = 300, kMouthAirNarrow = 150;
}  // namespace

// Looked up on first use and kept. A kind without a spec of its own gets the eagle's, so the
// objEagle entry must exist, as the result is dereferenced unchecked.
const OpponentSpec& Opponent::spec() const {
    if (!spec_) spec_ = opponent_spec(kind->name());
    if (!spec_) spec_ = opponent_spec("objEagle");  // the template
    return *spec_;
}

void Opponent::create() {
    const OpponentSpec& s = spec();
    static const char* names[PoseCount] = {"Stand", "StandOpen", "WalkL",     "WalkR",     "OpenL",
                                           "OpenR", "Jump",      "JumpOpen",  "JumpL",     "JumpR",
                                           "JumpOpenL", "JumpOpenR", "Crouch", "CrouchOpen"};
    for (int p = 0; p < PoseCount; ++p) {
        // Only the jump poses this spec uses are required; the others stay null. So
        // left_right_jumps must agree with air_mouth: the two LeftRight styles return JumpL to
        // JumpOpenR, the others Jump and JumpOpen. The crouch poses are optional and are loaded
        // only if the sprites exist.
        bool needed = p < Jump || (s.left_right_jumps ? (p >= JumpL && p <= JumpOpenR) : (p == Jump || p == JumpOpen));
        if (p == Crouch || p == CrouchOpen) needed = eng::SpriteStore::get().find(std::string(s.prefix) + names[p]);
        poses_[size_t(p)] = needed ? eng::SpriteStore::get().require(std::string(s.prefix) + names[p]) : nullptr;
    }
    sprite_index = poses_[Stand];
    target = nearest_fruit = eng::kNone;
    move_left = move_right = 0;
    // The first step moves before it steers, so it sees the jump key down and no direction.
    should_jump = 1;
    m = Motion{};
    m.max_speed_walking = max_speed_running = s.start_top;
    maximum_speed = s.start_maximum;
    m.acc_speed = 10;
    m.jmp_speed = s.start_jump;
    scl = 1;
    item_status = ItemStatus::None;
    spawn(s.mask, x, y);
    set_timer(0, kRetargetSteps);
}

// Null means no pick: no fruit was found, or the spec wants a chicken and there is none. Callers
// turn it into kNone.
eng::Instance* Opponent::repick() const {
    if (spec().repick_needs_chicken && !exists<ObjPlayer>()) return nullptr;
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
        // Ends the guard started by an arrival jump and presses the jump key again; chase() lets
        // go of it as soon as it has to steer.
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
            item_status = ItemStatus::None;
            break;
        default: break;
    }
}

void Opponent::move() {
    motion(*this, m, {.left = move_left == 1, .right = move_right == 1, .jump = should_jump == 1});
}

// The order matters: the pose needs the keys chase() has just set and the ground state move() has
// just left, while the speeds set at the end first count in the next step's move.
void Opponent::step() {
    // 1. move with the keys the previous step's steering left
    move();
    // 2.
    if (m.jump == m.max_jump || m.free == 0) m.max_jump = 1;
    // 3.
    chase();
    after_chase();
    if (spec().repick_every_step) {
        // Picked after the chase, so the steering follows a new target one step later.
        eng::Instance* t = repick();
        target = t ? t->id : eng::kNone;
    }
    // 4.
    auto* f = engine().nearest<ObjFruit>(x, y);
    nearest_fruit = f ? f->id : eng::kNone;
    // 5.
    choose_sprite();
    // 6.
    apply_speed_table();
    if (spec().anim_speed > 0) image_speed = spec().anim_speed;
}

// A dead zone of a third of the sprite's width keeps the opponent from flipping left and right
// over its target: at 90 wide it steers when 31 away and has arrived at 30. Steering releases the
// jump key. With no target the direction keys are left as they were, so the last heading goes on.
void Opponent::chase() {
    eng::Instance* t = engine().find<ObjFruit>(target);
    if (t) {
        const double third = sprite_width() / 3.0, dx = std::fabs(x - t->x);
        if (x > t->x && dx > third) {
            move_left = 1; move_right = 0; should_jump = 0;
            on_steer();
        } else if (x < t->x && dx > third) {
            move_right = 1; move_left = 0; should_jump = 0;
            on_steer();
        } else if (!spec().arrival_jump) {
            move_left = move_right = 0;
        } else if (!timer_running(1)) {
            should_jump = 1;  // the move keys keep their values for this step
            set_timer(1, kJumpGuardSteps);
        } else {
            move_left = move_right = 0;
        }
    } else if (spec().repick_every_step) {
        // the pick after the chase stands in for this branch
    } else if (exists<ObjFruit>()) {
        eng::Instance* n = repick();
        target = n ? n->id : eng::kNone;
    } else {
        target = eng::kNone;
        if (spec().polls) set_timer(6, kPollSteps);
    }
}

// The distance runs from the top of the sprite, at its origin's x, to the fruit. With no fruit the
// opponent's own origin stands in, so the distance is the sprite's height and both tests hold.
void Opponent::mouth_measures(double& d, bool& above, bool& aligned) const {
    const eng::Instance* f = engine().find(nearest_fruit);
    const double fx = f ? f->x : x, fy = f ? f->y : y;
    d = eng::point_distance(x, y - sprite_height(), fx, fy);
    above = fy <= y;
    aligned = std::fabs(x - fx) <= sprite_width() / 2.0;
}

// On the ground a walking opponent opens its mouth by distance alone, a standing one only for a
// close fruit that is above and aligned: at 150 away, walking left gives OpenL but standing gives
// Stand.
Opponent::Pose Opponent::mouth_pose(double d, bool above, bool aligned) const {
    const OpponentSpec& s = spec();
    bool left = move_left == 1, right = move_right == 1;
    if (s.moving_by_speed) {  // the kangaroo walks and jumps by the sign of its speed
        left = m.hsp < 0;
        right = m.hsp > 0;
    }
    if (m.free == 0) {
        if (left && should_jump == 0) return d <= kMouthGround ? OpenL : WalkL;
        if (right && should_jump == 0) return d <= kMouthGround ? OpenR : WalkR;
        return d <= kMouthStand && above && aligned ? StandOpen : Stand;
    }
    const bool moving = left || right;
    Pose p;
    switch (s.air_mouth) {
        case AirMouth::Wide:
            p = moving && d <= kMouthAir && above && aligned ? JumpOpen : Jump;
            // This second test makes distance alone decide: within 300 the mouth opens even when
            // the fruit is below or to the side.
            if (p == Jump && d <= kMouthAir) p = JumpOpen;
            return p;
        case AirMouth::WideLeftRight:
            if (left) p = d <= kMouthAir && above && aligned ? JumpOpenL : JumpL;
            else if (right) p = d <= kMouthAir && above && aligned ? JumpOpenR : JumpR;
            else p = JumpR;
            // As in Wide, distance alone opens the mouth in the end. Without a direction the
            // right-hand pose is used, so at 250 away the result is JumpOpenR.
            if (p == JumpL && d <= kMouthAir) p = JumpOpenL;
            if (p == JumpR && d <= kMouthAir) p = JumpOpenR;
            return p;
        case AirMouth::NarrowLeftRight:
            if (left) return d <= kMouthAirNarrow && above && aligned ? JumpOpenL : JumpL;
            if (right) return d <= kMouthAirNarrow && above && aligned ? JumpOpenR : JumpR;
            return JumpL;
        case AirMouth::Narrow:
        default:
            return moving && d <= kMouthAirNarrow && above && aligned ? JumpOpen : Jump;
    }
}

void Opponent::choose_sprite() {
    double d;
    bool above, aligned;
    mouth_measures(d, above, aligned);
    set_pose(mouth_pose(d, above, aligned));
}

int Opponent::count_of(const char* kind_name) const {
    const eng::Kind* k = eng::Registry::get().find(kind_name);
    return k ? engine().count(k) : 0;
}

// Runs every step, so a change of item_status, including the reset by timer 7, needs no speed code
// of its own.
void Opponent::apply_speed_table() {
    const OpponentSpec& s = spec();
    const size_t st = status_row(item_status);
    apply_row(s.top[st], s.jump[st]);
}

void Opponent::apply_row(double top, double jump) {
    const OpponentSpec& s = spec();
    maximum_speed = top;
    // Without table_moves_top the walking and running limits keep the spec's start_top; the table
    // then changes only maximum_speed, the jump and, with acc_is_top, the acceleration.
    if (s.table_moves_top) m.max_speed_walking = max_speed_running = maximum_speed;
    m.acc_speed = s.acc_is_top ? maximum_speed : s.acc;
    run_speed = 1.5;
    m.jmp_speed = jump;
}

void Opponent::draw(eng::Canvas& c) {
    // a hurt lion or panda shows at half opacity
    c.sprite(*sprite_index, frame(), x, y, scl, scl, 0, eng::c_white, hurt == 1 ? 0.5 : c.state.alpha);
}

// Removes every instance of the mask kind, not just the one spawned in create().
void Opponent::destroy() {
    if (spec().mask_dies_with) destroy_all(spec().mask);
}

void Opponent::describe(eng::Fields& f) const {
    f.num("max_speed_running", max_speed_running);
    m.describe(f);
    f.handle("target", target);
    f.handle("nearest_fruit", nearest_fruit);
    f.num("move_left", move_left);
    f.num("move_right", move_right);
    f.num("should_jump", should_jump);
    f.num("maximum_speed", maximum_speed);
    f.num("item_status", int(item_status));
    f.num("scl", scl);
    f.num("hurt", hurt);
}

// ---------------------------------------------------------------- masks

Opponent* OpponentMask::owner() const {
    // Matched by name, not by a stored link: if two opponents shared a mask name, both masks would
    // follow the first one found.
    for (Opponent* o : engine().all<Opponent>())
        if (o->spec().mask == kind->name()) return o;
    return nullptr;
}

void OpponentMask::step() {
    if (Opponent* o = owner()) {
        // Copying the frame as well as the sprite keeps the mask in the same pose as the drawn
        // opponent.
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

// A mask left behind by its opponent (after time-up) eats nothing: there is nobody to credit.
bool OpponentMask::can_eat() const {
    Opponent* o = owner();
    return o && o->hurt == 0;
}

// Hands out pointers into the opponent itself, so a power-up changes its status and scale
// directly; they hold only while that opponent lives. Without an owner the catcher is empty.
Catcher OpponentMask::power_up_catcher() const {
    if (Opponent* o = owner()) return {o, &o->item_status, &o->scl};
    return {};
}

}  // namespace grimbeak
