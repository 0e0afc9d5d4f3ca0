/*
 * Two separate hazards live here. A controller sends strikers in from a free side; each runs in,
 * stands, kicks one ball and runs off again, driven by timers that arm one another, and the ball's
 * hits go through its base class. The stampede generator swings between a warning, which fixes a
 * lane, and a run of bulls released into that lane. The number of living bulls also steers the
 * haptics, which the generator starts and the last bull's removal stops.
 */
#include "hazards/stadium.h"

#include <algorithm>

#include "core/depths.h"
#include "core/hits.h"
#include "core/player.h"
#include "opponents/roster.h"
#include "core/sfx.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprSoccer{"sprSoccer"};


const eng::Color kNavy{0, 0, 128};  // the bull's hit sparkles

enum StrikerTimer { kKickTimer = 0, kStopTimer = 2, kRunOffTimer = 3, kGoneTimer = 4 };
enum StampedeTimer { kWarningTimer = 0, kBullTimer = 1 };

// A drawn timer length below one step would stop the timer instead of firing it at once.
double at_least_a_step(double steps) { return std::max(steps, 1.0); }
}  // namespace

// ---------------------------------------------------------------- the striker controller

void ObjStrikerController::create() { set_timer(0, kFirstStrikerSteps); }

void ObjStrikerController::alarm(int n) {
    if (n != 0) return;
    const eng::Kind* from_left = eng::kind_of<ObjStrikerR>();
    const eng::Kind* from_right = eng::kind_of<ObjStrikerL>();
    // As with the palace guards, the R kind is the one that comes from the left, so the side row
    // is picked by comparing with from_left.
    left_or_right = pick_free_side(*this, from_left, from_right);
    const StrikerSide& side = left_or_right == from_left ? ObjStrikerR::kSide : ObjStrikerL::kSide;
    engine().create(left_or_right, ObjStriker::enter_x(side, room_width()), ObjStriker::enter_y(room_height()));
    set_timer(0, rng().range(kMinInterval, kMaxInterval));
}

void ObjStrikerController::describe(eng::Fields& f) const {
    f.str("left_or_right", left_or_right ? left_or_right->name() : "");
}

// ---------------------------------------------------------------- the strikers

void ObjStriker::create() {
    hspeed = side().facing * kRunIn;  // towards the room's middle
    set_timer(kStopTimer, kRunInSteps);
    image_xscale = side().facing;
    image_index = 0;
    image_speed = 0;
}

void ObjStriker::alarm(int n) {
    switch (n) {
        case kKickTimer: kick(); break;
        case kStopTimer:
            hspeed = 0;
            set_timer(kKickTimer, kStandSteps);
            break;
        case kRunOffTimer:
            hspeed = -side().facing * kRunOff;  // back towards its own side
            set_timer(kGoneTimer, kGoneSteps);
            break;
        case kGoneTimer: instance_destroy(); break;
        default: break;
    }
}

void ObjStriker::kick() {
    // Leaving frame 0 also stops draw() from painting the waiting ball, so this must stay together
    // with the spawn below, or two balls or none would show.
    image_index = 1;
    auto* ball = spawn<ObjBall>(x + side().ball_dx, y + side().ball_dy);
    const double spd = rng().range(kMinKick, kMaxKick);
    // Spin and flight share one drawn number. Unlike a sword's, the spin does not change sign with
    // the side.
    ball->rot_speed = spd;
    ball->motion_set(rng().range(side().ball_dir_lo, side().ball_dir_hi), spd);
    // The handle holds the ball just kicked, in spite of its name.
    next_sword = ball->id;
    // Nothing arms the kick timer again after this, so a striker kicks once per visit.
    set_timer(kRunOffTimer, kFollowThroughSteps);
}

void ObjStriker::draw(eng::Canvas& c) {
    draw_self(c);
    if (frame() == 0) c.sprite(*sprSoccer, 0, x, y);  // the ball at its feet, waiting for the kick
}

void ObjStriker::describe(eng::Fields& f) const { f.handle("next_sword", next_sword); }

// ---------------------------------------------------------------- the ball

const ObjThrown::Row& ObjBall::row() const {
    static const Row r{kTurnSteps, kBullCost, kNavy};
    return r;
}

// The bull has no pose that spares it, unlike the elephant with the swords: any touch of its mask
// counts.
void ObjBall::collision(eng::Instance& other) {
    if (!alive()) return;
    if (other.is<ObjBullMask>()) hit_opponent();
    else if (other.is<ObjPlayerMask>()) hit_chicken();
}

// ---------------------------------------------------------------- the stampede

void ObjStampedeGen::create() {
    // The draw starts from zero, so 0.4, for example, is raised to 1 and the first warning still
    // comes.
    set_timer(kWarningTimer, at_least_a_step(rng().real(kFirstWarningMax)));
    targ_x = 0;
    spawned = 0;
}

void ObjStampedeGen::step() {
    // The buzz is played again on each step with two or more bulls alive. A lone bull starts
    // nothing new, and destroy() ends what is left when it goes.
    if (engine().count<ObjStampede>() > 1) engine().haptics().play(kHaptic);
}

void ObjStampedeGen::alarm(int n) {
    if (n == kWarningTimer) {
        // The lane is drawn once per wave and kept in targ_x, so the warning sign and the bulls
        // that follow it share the same centre.
        targ_x = rng().range(kLaneMin, kLaneMax);
        spawn("objExclamation", targ_x, room_height() / 2.0);
        set_timer(kBullTimer, kWarningSteps);
    } else if (n == kBullTimer) {
        // The timer fires once more than there are bulls: that extra firing finds spawned at
        // kBullsPerWave, resets it and arms the next warning. Without the reset no later wave
        // would send any.
        if (spawned < kBullsPerWave) {
            // Tested for each bull, so there is one objRumble at a time, and one that has gone
            // during a wave is replaced with the next bull.
            if (!exists("objRumble")) spawn("objRumble", 0, 0);
            if (spawned == 0) play_sfx(engine(), sfx::kStampede);  // the wave sets off
            // Each bull draws its own offset from the lane's centre; targ_x itself is left alone,
            // so the offsets do not add up over the wave.
            spawn<ObjStampede>(targ_x + rng().range(-kLaneSpread, kLaneSpread), kEntryY);
            spawned += 1;
            set_timer(kBullTimer, kBullGapSteps);
        } else {
            spawned = 0;
            set_timer(kWarningTimer, rng().range(kNextWaveMin, kNextWaveMax));
        }
    }
}

void ObjStampedeGen::describe(eng::Fields& f) const {
    f.num("targ_x", targ_x);
    f.num("spawned", spawned);
}

void ObjStampede::create() { image_xscale = image_yscale = kStartScale; }

void ObjStampede::step() {
    y += kDrop;
    // Both scales grow by the same amount from the same start, so the bull keeps its proportions:
    // after n steps each is kStartScale + n * kGrowth.
    image_xscale += kGrowth;
    image_yscale += kGrowth;
    if (y > room_height() + kGoneBelow) instance_destroy();
}

// The wave's last bull stops the buzzing; a bull being removed no longer counts among the living.
void ObjStampede::destroy() {
    if (engine().count<ObjStampede>() == 0) engine().haptics().stop_all();
}

// ---------------------------------------------------------------- registration

void register_stadium_hazards(eng::Registry& r) {
    r.add<ObjStrikerController>({.name = "objStrikerController", .visible = false});
    r.add<ObjStrikerL>({.name = "objStrikerL", .sprite = "sprStriker", .depth = depth::kStrikers});
    r.add<ObjStrikerR>({.name = "objStrikerR", .sprite = "sprStriker", .depth = depth::kStrikers});
    // These are the two masks that ObjBall::collision() tests for; a change to one list needs the
    // same change in the other.
    r.add<ObjBall>({.name = "objBall", .sprite = "sprSoccer", .depth = depth::kBalls,
                    .collides = {"objBullMask", "objPlayerMask"}});
    r.add<ObjStampedeGen>({.name = "objStampedeGen", .visible = false});
    r.add<ObjStampede>({.name = "objStampede", .sprite = "sprStampede", .depth = depth::kStampede});
}

}  // namespace grimbeak
