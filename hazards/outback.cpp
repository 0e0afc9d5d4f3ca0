/*
 * Throws boomerangs in from either side and sets a crocodile moving sideways. A generator picks a
 * side and a height, and the boomerang works out its heading from that position as it is created.
 * It costs nothing until its own timer arms it, and goes when it strikes the kangaroo or is far
 * outside the room.
 */
#include "hazards/outback.h"

#include "core/depths.h"
#include "core/player.h"
#include "hazards/stadium.h"
#include "opponents/roster.h"

namespace grimbeak {

namespace {
}  // namespace

// ---------------------------------------------------------------- the boomerang generator

void ObjBoomerGen::create() {
    xSpawn = ySpawn = 0;
    set_timer(0, kFirstThrowSteps);
}

void ObjBoomerGen::alarm(int n) {
    if (n != 0) return;
    const bool from_left = rng().choose({true, false});
    xSpawn = from_left ? -kOffstage : room_width() + kOffstage;
    ySpawn = rng().real(room_height() * kHighestPart);
    spawn<ObjBoomerang>(xSpawn, ySpawn);
    // The wait is drawn anew after each throw and depends on the global time.
    set_timer(0, kBands.next(rng(), G().time));
}

void ObjBoomerGen::describe(eng::Fields& f) const {
    f.num("xSpawn", xSpawn);
    f.num("ySpawn", ySpawn);
}

// ---------------------------------------------------------------- the boomerang

void ObjBoomerang::create() {
    // Aimed once, at where the chicken stands now; the heading is not corrected later.
    if (const auto* p = first<ObjPlayer>()) startDir = eng::point_direction(x, y, p->x, p->y);
    else startDir = rng().real(360);
    motion_set(startDir, kSpeed);
    can_hurt = 0;
    set_timer(0, kArmSteps);
}

void ObjBoomerang::alarm(int n) {
    if (n == 0) can_hurt = 1;
}

// It is thrown from just outside the room, so it is only ever removed far beyond the edges,
// where one that has crossed the room (or was thrown away from it) ends up.
void ObjBoomerang::step() {
    image_angle += kSpin;
    if (x < -kGoneMargin || x > room_width() + kGoneMargin || y < -kGoneMargin || y > room_height() + kGoneMargin)
        instance_destroy();
}

void ObjBoomerang::collision(eng::Instance& other) {
    // The alive() test keeps a boomerang that has already struck from charging twice when it meets
    // several masks in one step.
    if (!alive() || can_hurt != 1 || !other.is<ObjKangarooMask>()) return;
    G().cpu_score -= kKangarooCost;
    instance_destroy();
}

void ObjBoomerang::describe(eng::Fields& f) const {
    f.num("startDir", startDir);
    f.num("can_hurt", can_hurt);
}

// ---------------------------------------------------------------- the crocodile

void ObjCrocL::create() {
    // The height comes from the global, not the spawn position, so `spawn_y` must be set before
    // the crocodile is created.
    y = G().spawn_y;
    hspeed = kSpeed;
}

// ---------------------------------------------------------------- registration

void register_kangaroo_bull_hazards(eng::Registry& r) {
    r.add<ObjBoomerGen>({.name = "objBoomerGen", .visible = false});
    r.add<ObjBoomerang>({.name = "objBoomerang", .sprite = "sprBoomerang", .depth = depth::kBoomerangs,
                         .collides = {"objKangarooMask"}});
    r.add<ObjCrocGen>({.name = "objCrocGen", .visible = false});
    r.add<ObjCrocL>({.name = "objCrocL", .sprite = "sprCrocL", .depth = depth::kCrocodile});
    register_stadium_hazards(r);
}

}  // namespace grimbeak
