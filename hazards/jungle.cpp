#include "hazards/jungle.h"

#include <cmath>
#include <string>

#include "core/depths.h"
#include "core/player.h"
#include "draw/outline.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprRope{"sprRope"}, sprMonkeySquadHit{"sprMonkeySquadHit"};
const eng::SpriteRef sprMonkeyCrouch{"sprMonkeyCrouch"}, sprMonkeyCrouchOpen{"sprMonkeyCrouchOpen"};


// clang-format off
constexpr SquadSide kSides[] = {
    // kind               start  turn  end    warns from the left
    {"objMonkeySquadR",   180,   +1,   370,   true},
    {"objMonkeySquadL",   0,     -1,   -190,  false},
};
// clang-format on
}  // namespace

// ---------------------------------------------------------------- the squad generator

void ObjMonkeySquadGen::create() {
    set_timer(0, rng().range(0, kFirstWaveMax));
    spawned = 0;
}

void ObjMonkeySquadGen::alarm(int n) {
    if (n == 0) {
        left_or_right = rng().choose({eng::kind_of<ObjMonkeySquadL>(), eng::kind_of<ObjMonkeySquadR>()});
        const SquadSide& s = SquadMonkey::side_of(left_or_right);
        if (exists<ObjPlayer>()) {
            const double mx = s.warns_from_left ? SquadMonkey::kMarkerInset : room_width() - SquadMonkey::kMarkerInset;
            spawn("objExclamation", mx, room_height() / 2.0);
        } else {
            engine().create(left_or_right, kOffstage, kOffstage);
        }
        set_timer(1, kWarningSteps);
    } else if (n == 1) {
        if (spawned <= kLastOfWave) {
            engine().create(left_or_right, kOffstage, kOffstage);
            spawned += 1;
            set_timer(1, kGapSteps);
        } else {
            spawned = 0;
            set_timer(0, rng().range(kNextWaveMin, kNextWaveMax));
        }
    }
}

void ObjMonkeySquadGen::describe(eng::Fields& f) const {
    f.str("left_or_right", left_or_right ? left_or_right->name() : "0");
    f.num("spawned", spawned);
}

// ---------------------------------------------------------------- the squad monkeys

const SquadSide& SquadMonkey::side_of(const eng::Kind* k) {
    for (; k; k = k->parent)
        for (const SquadSide& s : kSides)
            if (k->name() == s.kind) return s;
    return kSides[0];  // both squad kinds have a row
}

const SquadSide& SquadMonkey::side() const { return side_of(kind); }

void SquadMonkey::create() {
    // the art hangs along the rope; the shape it hits with is round, so it holds however it turns
    mask_index = sprMonkeySquadHit;
    pivot_x = rng().range(room_width() / 3.0, room_width() * 2.0 / 3.0);
    pivot_y = rng().range(kPivotYMin, kPivotYMax);
    dist = rng().range(sprite_width() + kRopeSlack, kRopeMax);
    ang = side().start_ang;
    ang_speed = rng().range(kSwingMin, kSwingMax);
}

void SquadMonkey::step() {
    ang += side().turn * ang_speed;
    x = pivot_x + eng::lengthdir_x(dist, ang);
    y = pivot_y + eng::lengthdir_y(dist, ang);  // dist x -sin(ang): angles from 180 to 360 lie below the pivot
    image_angle = ang;
    // its swing is over once it has left the room on the far side
    if (past_end() && outside()) instance_destroy();
}

// Wholly outside the room, however the art is turned: nothing of it can be seen any more.
bool SquadMonkey::outside() const {
    const double reach = std::hypot(sprite_width(), sprite_height()) / 2;
    return x + reach < 0 || x - reach > room_width() || y + reach < 0 || y - reach > room_height();
}

// The rope runs from the monkey's middle to the pivot, behind the monkey whose hands hold it.
void SquadMonkey::draw(eng::Canvas& c) {
    draw_sprite_line(c, *sprRope, x, y, pivot_x, pivot_y, kRopeSpacing);
    draw_self(c);
}

void SquadMonkey::collision(eng::Instance& other) {
    if (alive() && other.kind->name() == std::string("objMonkeyMask")) hit_monkey(other);
}

// A lone member of a side never costs anything; a crouching monkey is spared.
void SquadMonkey::hit_monkey(const eng::Instance& mask) {
    if (engine().count(kind) <= 1) return;
    if (mask.sprite_index == sprMonkeyCrouch.get() || mask.sprite_index == sprMonkeyCrouchOpen.get()) return;
    G().cpu_score -= 1;
    burst(eng::EffectKind::Ellipse, eng::EffectSize::Medium, kVanish);
    instance_destroy();
}

void SquadMonkey::describe(eng::Fields& f) const {
    f.num("pivot_x", pivot_x);
    f.num("pivot_y", pivot_y);
    f.num("dist", dist);
    f.num("ang", ang);
    f.num("ang_speed", ang_speed);
}

// ---------------------------------------------------------------- registration

void register_jungle_hazards(eng::Registry& r) {
    r.add<ObjTumbleGen>({.name = "objTumbleGen", .visible = false});
    r.add<ObjTumbleweed>({.name = "objTumbleweed", .sprite = "sprTumbleweed", .depth = depth::kProjectiles,
                          .collides = {"objMonkeyMask", "objPlayerMask"}});
    r.add<ObjMonkeySquadGen>({.name = "objMonkeySquadGen", .visible = false});
    r.add<ObjMonkeySquadL>({.name = "objMonkeySquadL", .sprite = "sprMonkeySquadL", .depth = depth::kMonkeySquads,
                            .collides = {"objMonkeyMask"}});
    r.add<ObjMonkeySquadR>({.name = "objMonkeySquadR", .sprite = "sprMonkeySquadR", .depth = depth::kMonkeySquads,
                            .collides = {"objMonkeyMask"}});
}

}  // namespace grimbeak
