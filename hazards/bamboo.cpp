/*
 * Runs the ninja as a chain of objects driven by numbered timers: a generator spawns a charging
 * figure, which throws off sparks and then changes into the dashing one. The dash waits, flies,
 * and re-enters from the opposite edge after each exit until its exit count passes the limit. A
 * timer that should repeat is set again in its own alarm. Contact with the panda is settled here,
 * while contact with the chicken goes to a shared helper.
 */
#include "hazards/bamboo.h"

#include "core/depths.h"
#include "core/hits.h"
#include "core/player.h"
#include "opponents/roster.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprNinja{"sprNinja"}, sprNinjaMaskL{"sprNinjaMaskL"}, sprNinjaMaskR{"sprNinjaMaskR"};


// the after-images' opacities, newest first
constexpr double kTrailAlpha[] = {0.75, 0.5, 0.25};
}  // namespace

// ---------------------------------------------------------------- the generator

void ObjNinjaGen::create() { set_timer(0, kFirstSteps); }

// Counted from the generator's creation, ninjas start at steps 60, 360, 660 and so on, whether or
// not an earlier one is still about.
void ObjNinjaGen::alarm(int n) {
    if (n != 0) return;
    spawn<ObjNinjaCharge>(room_width() / 2.0, room_height());
    set_timer(0, kEverySteps);
}

// ---------------------------------------------------------------- charging

void ObjNinjaCharge::create() {
    set_timer(0, kChargeSteps);
    spawned = 0;
    set_timer(1, kSparkSteps);
}

void ObjNinjaCharge::alarm(int n) {
    if (n == 0) {
        engine().change(this, eng::kind_of<ObjNinjaDash>(), true);  // this object is gone now
        return;
    }
    // The tenth round still sets timer 1, and the firing after it stops here. Rounds come at steps
    // 5, 10 and so on to 50, which leaves 40 steps without new sparks before the change at 90.
    if (n != 1 || spawned >= kRounds) return;
    const double w = sprite_width();
    for (int i = 0; i < kSparksPerRound; ++i) spawn<ObjCharge>(x + rng().range(-w / 3, w / 3), y);
    spawned += 1;
    set_timer(1, kSparkSteps);
}

void ObjNinjaCharge::describe(eng::Fields& f) const { f.num("spawned", spawned); }

// ---------------------------------------------------------------- sparks

void ObjCharge::create() {
    alph = 1;
    rate = rng().range(kMinFade, kMaxFade);
    vspeed = rng().range(kMinRise, kMaxRise);
    image_index = rng().int_range(0, kFrames - 1);
    image_speed = 0;
}

// The fade is counted in drawings, not steps. At a rate of 0.08 the opacity is 0.04 after 12
// drawings, and the 13th takes it below zero and removes the spark.
void ObjCharge::draw(eng::Canvas& c) {
    alph -= rate;
    if (alph < 0) {
        instance_destroy();
        return;
    }
    if (sprite_index) c.sprite(*sprite_index, frame(), x, y, image_xscale, image_yscale, image_angle, image_blend, alph);
}

void ObjCharge::describe(eng::Fields& f) const {
    f.num("alph", alph);
    f.num("rate", rate);
}

// ---------------------------------------------------------------- the dash

void ObjNinjaDash::create() {
    // All three after-images start on the ninja itself, so none shows at the room's origin before
    // the trail first moves on.
    x1 = x2 = x3 = x;
    y1 = y2 = y3 = y;
    hspeed = vspeed = 0;
    heading = rng().range(kMinDir, kMaxDir);
    set_timer(1, kWaitSteps);
    counter = 0;
    face();
}

void ObjNinjaDash::alarm(int n) {
    if (n == 0) {
        // The oldest place is overwritten first; in the opposite order all three would end up at
        // the current position.
        x3 = x2;
        y3 = y2;
        x2 = x1;
        y2 = y1;
        x1 = x;
        y1 = y;
        set_timer(0, kTrailSteps);
    } else if (n == 1) {
        motion_set(heading, kSpeed);
        set_timer(0, kTrailSteps);
    }
}

void ObjNinjaDash::collision(eng::Instance& other) {
    if (!alive()) return;
    if (other.is<ObjPandaMask>()) hit_panda();
    else if (other.is<ObjPlayerMask>()) hit_chicken_from_hazard(*this);  // and it dashes on
}

void ObjNinjaDash::hit_panda() {
    auto* panda = first<ObjPanda>();
    // hurt works as a lock: while it is nonzero, further contact costs nothing, so overlapping the
    // panda for several steps does not take a point per step.
    if (!panda || panda->hurt != 0) return;
    G().cpu_score -= 1;
    panda->hurt = 1;
    panda->set_timer(2, panda->spec().special.hurt_steps);
}

// Four exits wrap and aim again; the fifth raises counter to 5, above the limit of 4, and removes
// the ninja.
void ObjNinjaDash::outside_room() {
    counter += 1;
    if (counter > kLastExit) {
        instance_destroy();
        return;
    }
    const double w = room_width(), h = room_height();
    // Adding or subtracting the room's size keeps the overshoot: in a room 640 px wide, leaving at
    // x = 655 re-enters at 15.
    if (x < 0) x += w;
    else if (x >= w) x -= w;
    if (y < 0) y += h;
    else if (y >= h) y -= h;
    // Aimed after the wrap, so the direction is right for the side it re-enters from.
    if (auto* p = first<ObjPlayer>()) heading = eng::point_direction(x, y, p->x, p->y);
    else heading = rng().range(0, 360);
    motion_set(heading, speed());
}

// facing left while heading above 90 and at most 270 degrees; the collision shape follows
void ObjNinjaDash::face() {
    facing = heading > 90 && heading <= 270 ? -1 : 1;
    mask_index = facing < 0 ? sprNinjaMaskL.get() : sprNinjaMaskR.get();
}

void ObjNinjaDash::draw(eng::Canvas& c) {
    // outside_room changes heading without calling face, so the facing and the collision shape
    // catch up here.
    face();
    const double fx = facing;
    const double tx[] = {x1, x2, x3}, ty[] = {y1, y2, y3};
    // Drawn from the oldest and faintest to the newest, so the fresher images and then the ninja
    // itself lie on top.
    for (int i = 2; i >= 0; --i) c.sprite(*sprNinja, 0, tx[i], ty[i], fx, 1, 0, eng::c_white, kTrailAlpha[i]);
    c.sprite(*sprNinja, 0, x, y, fx, 1, 0, eng::c_white, 1);
}

void ObjNinjaDash::describe(eng::Fields& f) const {
    f.num("counter", counter);
    f.num("facing", facing);
    f.num("heading", heading);
}

// ---------------------------------------------------------------- registration

void register_bamboo_kinds(eng::Registry& r) {
    r.add<ObjNinjaGen>({.name = "objNinjaGen", .visible = false});
    r.add<ObjNinjaCharge>({.name = "objNinjaCharge", .sprite = "sprNinjaCharge", .depth = depth::kNinjaCharge});
    r.add<ObjCharge>({.name = "objCharge", .sprite = "sprCharge", .depth = depth::kNinjaSpark});
    r.add<ObjNinjaDash>({.name = "objNinjaDash", .sprite = "sprNinja", .depth = depth::kNinjaDash,
                         .collides = {"objPandaMask", "objPlayerMask"}});
}

}  // namespace grimbeak
