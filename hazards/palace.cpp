/*
 * A controller on a repeating timer creates a guard beyond one side, and the guard then runs
 * itself as a chain of timers, each firing arming the next one until it removes itself. Each throw
 * spawns a sword with its own random speed and angle, which the guard no longer steers. What a
 * sword's hit does comes from its base class, fed by the row given here. Both guard kinds share
 * this code and differ only through side().
 */
#include "hazards/palace.h"

#include "core/depths.h"
#include "core/hits.h"
#include "core/player.h"
#include "hazards/bamboo.h"
#include "opponents/roster.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprElephantCrouch{"sprElephantCrouch"}, sprElephantCrouchOpen{"sprElephantCrouchOpen"};


const eng::Color kStarColour{0, 255, 255};  // the elephant's hit sparkles in aqua

enum GuardTimer { kThrowTimer = 0, kThrowPoseTimer = 1, kStopTimer = 2, kRunOffTimer = 3, kGoneTimer = 4 };
}  // namespace

// ---------------------------------------------------------------- the controller

void ObjGuardController::create() { set_timer(0, kFirstGuardSteps); }

void ObjGuardController::alarm(int n) {
    if (n != 0) return;
    // The R guard is the one from the left: its kSide faces +1 and enters at x -100. The L guard
    // enters at the room's width plus 100.
    const eng::Kind* from_left = eng::kind_of<ObjGuardR>();
    const eng::Kind* from_right = eng::kind_of<ObjGuardL>();
    left_or_right = pick_free_side(*this, from_left, from_right);
    const GuardSide& side = left_or_right == from_left ? ObjGuardR::kSide : ObjGuardL::kSide;
    engine().create(left_or_right, ObjGuard::enter_x(side, room_width()), ObjGuard::kY);
    set_timer(0, rng().range(kMinInterval, kMaxInterval));
}

void ObjGuardController::describe(eng::Fields& f) const {
    f.str("left_or_right", left_or_right ? left_or_right->name() : "");
}

// ---------------------------------------------------------------- the guards

void ObjGuard::create() {
    // About 13 steps at 20 px carry it some 260 px, so a guard created at x -100 stops near x 160.
    hspeed = side().facing * kRunIn;
    set_timer(kStopTimer, kRunInSteps);
    thrown = 0;
    image_xscale = side().facing;
    image_index = 0;
    image_speed = 0;
}

void ObjGuard::alarm(int n) {
    switch (n) {
        case kThrowTimer: {
            image_index = 1;
            auto* sword = spawn<ObjSword>(x, y);
            const double spd = rng().range(kMinSwordSpeed, kMaxSwordSpeed);
            // One drawn number sets both flight and spin, so a faster sword also spins faster. At
            // 25, a guard facing left gives a spin of -25.
            sword->rot_speed = image_xscale * spd;
            sword->motion_set(rng().range(side().sword_dir_lo, side().sword_dir_hi), spd);
            next_sword = sword->id;
            thrown += 1;
            set_timer(kThrowPoseTimer, kThrowPoseSteps);
            break;
        }
        case kThrowPoseTimer:
            // The throw was counted before this pose, so the sixth pose finds thrown at 6 and ends
            // the cycle. The throwing frame then stays up while the guard lingers.
            if (thrown < kSwords) {
                image_index = 0;
                set_timer(kThrowTimer, kThrowGapSteps);
            } else {
                set_timer(kRunOffTimer, kLingerSteps);
            }
            break;
        case kStopTimer:
            hspeed = 0;
            set_timer(kThrowTimer, kFirstThrowSteps);
            break;
        case kRunOffTimer:
            hspeed = -side().facing * kRunOff;  // back towards its own side
            set_timer(kGoneTimer, kGoneSteps);
            break;
        case kGoneTimer: instance_destroy(); break;
        default: break;
    }
}

void ObjGuard::describe(eng::Fields& f) const {
    f.handle("next_sword", next_sword);
    f.num("thrown", thrown);
}

// ---------------------------------------------------------------- the sword

const ObjThrown::Row& ObjSword::row() const {
    // Static because row() returns a reference, which must outlive the call; all swords share it.
    static const Row r{kTurnSteps, kElephantCost, kStarColour};
    return r;
}

// A crouching elephant (its mask shows the crouch) is spared.
void ObjSword::collision(eng::Instance& other) {
    if (!alive()) return;
    if (other.is<ObjElephantMask>()) {
        // Returning before hit_opponent() leaves the sword unspent, so it flies on and can still
        // hit the chicken. Any further crouching sprite would have to be tested here too.
        if (other.sprite_index == sprElephantCrouch.get() || other.sprite_index == sprElephantCrouchOpen.get()) return;
        hit_opponent();
    } else if (other.is<ObjPlayerMask>()) {
        hit_chicken();  // ducking does not protect the chicken
    }
}

// ---------------------------------------------------------------- registration

void register_elephant_panda_hazards(eng::Registry& r) {
    r.add<ObjGuardController>({.name = "objGuardController", .visible = false});
    r.add<ObjGuardR>({.name = "objGuardR", .sprite = "sprGuard", .depth = depth::kGuards});
    r.add<ObjGuardL>({.name = "objGuardL", .sprite = "sprGuard", .depth = depth::kGuards});
    r.add<ObjSword>({.name = "objSword", .sprite = "sprSword", .depth = depth::kSwords,
                     .collides = {"objElephantMask", "objPlayerMask"}});
    register_bamboo_kinds(r);
}

}  // namespace grimbeak
