#include "hazards/shore.h"

#include <string>
#include <string_view>

#include "core/depths.h"
#include "core/hits.h"
#include "core/player.h"
#include "hazards/desert.h"
#include "hazards/jungle.h"
#include "core/sfx.h"

namespace grimbeak {

namespace {
// clang-format off
constexpr LobRow kLobs[] = {
    // launcher            projectile        first  opponent         cost  opponent smoke
    {"objCannonballGen",   "objCannonball",  30,    "objShark",      2,    {128, 128, 128}},
    {"objTumbleGen",       "objTumbleweed",  200,   "objMonkeyMask", 0,    {110, 84, 10}},
};
// clang-format on

// a cannonball goes off with a bang and lands with a bonk; a tumbleweed rolls in quietly
bool is_cannonball(const LobRow& row) { return std::string_view(row.projectile) == "objCannonball"; }
}  // namespace

const LobRow& lob_row(const eng::Kind* k) {
    for (; k; k = k->parent)
        for (const LobRow& row : kLobs)
            if (k->name() == row.launcher || k->name() == row.projectile) return row;
    return kLobs[0];  // every registered launcher and projectile has a row
}

// ---------------------------------------------------------------- the launcher

void Launcher::create() {
    xgen = ygen = 0;
    set_timer(0, lob_row(kind).first_launch);
}

void Launcher::alarm(int n) {
    if (n != 0) return;
    const LobRow& row = lob_row(kind);
    xgen = rng().choose({-kBeyondSide, room_width() + kBeyondSide});
    ygen = rng().range(room_height() - kHighest, room_height() - kLowest);
    eng::Instance* p = engine().create(&eng::Registry::get().require(row.projectile), xgen, ygen);
    if (is_cannonball(row)) play_sfx(engine(), sfx::kCannon);
    const double spd = rng().range(kSpeedMin, kSpeedMax);
    const double dir = xgen < 0 ? rng().range(kDirLeftMin, kDirLeftMax) : rng().range(kDirRightMin, kDirRightMax);
    p->motion_set(dir, spd);
    set_timer(0, kBands.next(rng(), G().time));
}

void Launcher::describe(eng::Fields& f) const {
    f.num("xgen", xgen);
    f.num("ygen", ygen);
}

// ---------------------------------------------------------------- the projectile

void Projectile::create() {
    gravity = kGravity;
    gravity_direction = 270;
    // launched from the left it spins counter-clockwise, from the right clockwise
    rot_speed = rng().range(kSpinMin, kSpinMax) * (x < 0 ? 1 : -1);
}

void Projectile::step() {
    image_angle += rot_speed;
    // it always comes down in the end: gone once it has fallen well below the bottom edge
    if (y > room_height() + kGoneBelow) instance_destroy();
}

void Projectile::collision(eng::Instance& other) {
    if (!alive()) return;
    if (other.kind->name() == lob_row(kind).opponent) hit_opponent();
    else if (other.is<ObjPlayerMask>()) hit_chicken();
}

// Every projectile that reaches the opponent counts.
void Projectile::hit_opponent() {
    const LobRow& row = lob_row(kind);
    G().cpu_score -= row.opponent_cost;
    if (is_cannonball(row)) play_sfx(engine(), sfx::kHit);
    burst(eng::EffectKind::Smoke, eng::EffectSize::Large, row.opponent_smoke);
    instance_destroy();
}

// A chicken that is already knocked out or recovering lets it fly on.
void Projectile::hit_chicken() {
    if (!hit_chicken_from_hazard(*this)) return;
    burst(eng::EffectKind::Smoke, eng::EffectSize::Large, kChickenSmoke);
    instance_destroy();
}

void Projectile::describe(eng::Fields& f) const { f.num("rot_speed", rot_speed); }

// ---------------------------------------------------------------- registration

void register_shark_camel_monkey_hazards(eng::Registry& r) {
    r.add<ObjCannonballGen>({.name = "objCannonballGen", .visible = false});
    r.add<ObjCannonball>({.name = "objCannonball", .sprite = "sprCannonball", .depth = depth::kProjectiles,
                          .collides = {"objShark", "objPlayerMask"}});
    register_desert_hazards(r);
    register_jungle_hazards(r);
}

}  // namespace grimbeak
