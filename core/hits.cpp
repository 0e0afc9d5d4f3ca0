#include "core/hits.h"

#include <cmath>

#include "core/depths.h"
#include "core/player.h"
#include "core/solid.h"
#include "core/walk_on.h"
#include "core/sfx.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprChickenDuck{"sprChickenDuck"}, sprChickenDuckOpen{"sprChickenDuckOpen"};


// the stampede hurts once it is this low on the screen and this close
constexpr double kStampedeLowY = 468, kStampedeReach = 130;
// a slider knocks the chicken out when it is at most this far above the bottom edge and this close
constexpr double kSliderLowFromBottom = 100, kSliderReach = 200;

// ---- the conditions of the hit table

bool always(const eng::Instance&, const eng::Instance&) { return true; }

// Probes one pixel below the mask, since a chicken resting on the ground touches it without
// overlapping. One in the air finds nothing there and escapes the ground lightning.
bool standing_on_ground(const eng::Instance& mask, const eng::Instance&) {
    return mask.engine().place_meeting<ParSolid>(mask, mask.x, mask.y + 1);
}

// Judged by the mask's own sprite, not the player's state, so a duck counts only while the mask
// wears one of these two sprites.
bool ducking(const eng::Instance& mask) {
    return mask.sprite_index == sprChickenDuck.get() || mask.sprite_index == sprChickenDuckOpen.get();
}

// a lone squad monkey never hurts; two or more of the same side do, unless the chicken ducks
bool squad_unducked(const eng::Instance& mask, const eng::Instance& squad) {
    return mask.engine().count(squad.kind) > 1 && !ducking(mask);
}

// Both limits are inclusive: at y 468 and 130 away it hurts, at 131 it does not.
bool stampede_low_and_near(const eng::Instance& mask, const eng::Instance& stampede) {
    return stampede.y >= kStampedeLowY && std::fabs(stampede.x - mask.x) <= kStampedeReach;
}

bool boomerang_armed(const eng::Instance&, const eng::Instance& boomerang) {
    const auto* b = dynamic_cast<const CanHurt*>(&boomerang);
    return b && b->can_hurt == 1;
}

// In a room 640 high a slider knocks out from y 540 downwards. Higher up, a touch costs only the
// row's penalty.
bool slider_low_and_near(const eng::Instance& mask, const eng::Instance& slider) {
    return slider.y >= slider.room_height() - kSliderLowFromBottom && std::fabs(slider.x - mask.x) <= kSliderReach;
}

// clang-format off
constexpr MaskHit kMaskHits[] = {
    // hazard               contact              condition               penalty  knocks out             becomes
    {"objGroundLightning",  Contact::WhileAny,   standing_on_ground,     1,       always,                nullptr},
    {"objLightning",        Contact::Touching,   nullptr,                1,       always,                nullptr},
    {"objGeyser",           Contact::Touching,   nullptr,                7,       always,                nullptr},
    {"objMeteor",           Contact::Touching,   nullptr,                5,       always,                nullptr},
    {"objMonkeySquadL",     Contact::Touching,   squad_unducked,         5,       always,                nullptr},
    {"objMonkeySquadR",     Contact::Touching,   squad_unducked,         5,       always,                nullptr},
    {"objStampede",         Contact::Touching,   stampede_low_and_near,  0,       always,                nullptr},
    {"objBoomerang",        Contact::Touching,   boomerang_armed,        5,       always,                nullptr},
    {"objIcicle",           Contact::Touching,   nullptr,                3,       always,                nullptr},
    {"objSliderL",          Contact::Touching,   nullptr,                1,       slider_low_and_near,   "objPenguinKnockedL"},
    {"objSliderR",          Contact::Touching,   nullptr,                1,       slider_low_and_near,   "objPenguinKnockedR"},
};

// Penalties for hits that arrive through hit_chicken_from_hazard; mask_hit_test does not read
// them. There is no condition column because such a hit goes straight to knock_out.
constexpr HazardHit kHazardHits[] = {
    {"objBall",       2},
    {"objCannonball", 1},
    {"objTumbleweed", 2},
    {"objSword",      3},
    {"objNinjaDash",  5},
};
// clang-format on

// the row of the hazard's kind or, failing that, of its nearest parent that has one
double hazard_penalty(const eng::Instance& hazard) {
    // The kind itself is tried before its parents, so a row for a derived kind overrides its
    // parent's.
    for (const eng::Kind* k = hazard.kind; k; k = k->parent)
        for (const HazardHit& row : kHazardHits)
            if (k->name() == row.hazard) return row.penalty;
    // A hazard without a row still knocks the chicken out, but costs nothing.
    return 0;
}

// A row without a condition counts on contact alone. When the hit does not knock out, hurt stays
// 0, so a slider left as it was would cost a point again at the next test; changing its kind takes
// it out of that row.
void hit_by_row(ObjPlayer& p, const eng::Instance& mask, const MaskHit& row, eng::Instance& hazard) {
    if (row.condition && !row.condition(mask, hazard)) return;
    const bool knocks = row.knocks_out(mask, hazard);
    if (knocks) knock_out(p, row.penalty, p.x, p.y);
    else p.G().player_score -= row.penalty;
    if (row.becomes)
        if (const eng::Kind* to = eng::Registry::get().find(row.becomes)) hazard.engine().change(&hazard, to, true);
}
}  // namespace

// ---------------------------------------------------------------- the knock-out

bool knock_out(ObjPlayer& p, double penalty, double hit_x, double hit_y) {
    // A second hazard in the same step stops here, so it takes no points and spawns no second
    // tumbling chicken. The player is hidden rather than destroyed, and the flight starts at the
    // given position.
    if (p.hurt != 0) return false;
    p.spawn<ObjRedFlash>(0, 0);
    play_sfx(p.engine(), sfx::kHit);
    p.G().player_score -= penalty;
    p.hurt = 1;
    p.visible = false;
    p.spawn<ObjChickenFly>(hit_x, hit_y);
    return true;
}

void ObjRedFlash::create() {
    if (G().settings.calm_screen) alph = kCalmFlash;
}

void ObjRedFlash::step() {
    alph -= kFadePerStep;
    if (alph < 0) instance_destroy();
}

// Restores the canvas state afterwards, so the red and the fading alpha do not carry over into
// what is drawn next.
void ObjRedFlash::draw(eng::Canvas& c) {
    const eng::DrawState before = c.state;
    c.set_color(eng::c_red);
    c.set_alpha(alph);
    c.rect(0, 0, room_width(), room_height());
    c.state = before;
}

void ObjRedFlash::describe(eng::Fields& f) const { f.num("alph", alph); }

void ObjChickenFly::create() {
    image_xscale = image_yscale = 1;
    rot = rng().choose({-kSpin, kSpin});
    engine().haptics().play(kHaptic);
}

// Scale grows by a fixed amount per step until it passes kSlideScale. The slide then takes over
// position, scale and angle, so the picture does not jump. Haptics stop before the spawn because
// the slide starts its own in create.
void ObjChickenFly::step() {
    image_angle += rot;
    y -= kRise;
    image_xscale += kGrowth;
    image_yscale += kGrowth;
    if (image_xscale > kSlideScale) {
        engine().haptics().stop_all();
        auto* slide = spawn<ObjChickenSlide>(x, y);
        slide->image_xscale = image_xscale;
        slide->image_yscale = image_yscale;
        slide->image_angle = image_angle;
        instance_destroy();
    }
}

void ObjChickenFly::describe(eng::Fields& f) const { f.num("rot", rot); }

void ObjChickenSlide::create() {
    set_timer(0, kHangSteps);
    engine().haptics().play(kHaptic);
}

// The slide hangs still until timer 0 fires; gravity towards 270 degrees, straight down, then
// carries it past the bottom edge, where step removes it.
void ObjChickenSlide::alarm(int n) {
    if (n != 0) return;
    gravity = kFallGravity;
    gravity_direction = 270;
}

void ObjChickenSlide::step() {
    if (y > room_height() + kGoneBelow) instance_destroy();
}

// The walk-on enters at the x where the slide ended, but at the level's own entry height.
void ObjChickenSlide::destroy() {
    engine().haptics().stop_all();
    // after time-up the walk-on removes itself at once, so no chicken comes back
    spawn<ObjChickenWalkOn>(x, G().spawn_y);
}

// ---------------------------------------------------------------- the hit tables

std::span<const MaskHit> mask_hits() { return kMaskHits; }
std::span<const HazardHit> hazard_hits() { return kHazardHits; }

// Rows are tried in table order, and the first knock-out ends the test. Hits that only cost points
// let it go on: two sliders touched high up in one step take 1 + 1 = 2 points, and both change
// kind.
void mask_hit_test(ObjPlayerMask& mask) {
    auto* p = mask.first<ObjPlayer>();
    if (!p) return;
    eng::Engine& e = mask.engine();
    for (const MaskHit& row : kMaskHits) {
        if (p->hurt != 0) return;
        const eng::Kind* k = eng::Registry::get().find(row.hazard);
        if (!k) continue;  // that level's hazards are not in the game yet
        // WhileAny needs no overlap: one such hazard anywhere in the room is enough, and the row's
        // condition decides the rest.
        if (row.contact == Contact::WhileAny) {
            if (eng::Instance* h = e.first(k)) hit_by_row(*p, mask, row, *h);
            continue;
        }
        for (eng::Instance* h : e.all(k)) {
            if (p->hurt != 0) break;
            if (h->alive() && e.overlaps(mask, mask.x, mask.y, *h)) hit_by_row(*p, mask, row, *h);
        }
    }
}

// Makes no overlap test, so the caller must already have established contact. Returns true only if
// this call knocked the chicken out, false if there is no player or it is already hurt. The tumble
// starts from the hazard's position, not the chicken's.
bool hit_chicken_from_hazard(const eng::Instance& hazard) {
    auto* p = hazard.engine().first<ObjPlayer>();
    if (!p) return false;
    return knock_out(*p, hazard_penalty(hazard), hazard.x, hazard.y);
}

// Flight and slide share sprite and depth, which keeps the change from one to the other unseen.
void register_hits_kinds(eng::Registry& r) {
    r.add<ObjRedFlash>({.name = "objRedFlash", .depth = depth::kKnockOutFlash});
    r.add<ObjChickenFly>({.name = "objChickenFly", .sprite = "sprChickenTumble", .depth = depth::kTumble});
    r.add<ObjChickenSlide>({.name = "objChickenSlide", .sprite = "sprChickenTumble", .depth = depth::kTumble});
}

}  // namespace grimbeak
