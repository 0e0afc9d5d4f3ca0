/*
 * Supplies behaviour that the levels' hazards reuse, from short-lived markers to the flight and
 * hits of thrown things. The shake and the backdrop pager own no picture: they change the engine's
 * view and layers in place, and the shake puts the view back when it ends. The thrown thing is a
 * base class whose derived kinds supply a row of numbers and can call its protected hit methods.
 * Delays run on numbered timers, and a repeating one is set again in its alarm.
 */
#include "hazards/basics.h"

#include "core/depths.h"
#include "core/hits.h"

#include <algorithm>
#include <cmath>

namespace grimbeak {

namespace {

// clang-format off
constexpr BackdropRing kRings[] = {
    // animator      layers
    {"objNYCBG",     6},
    {"objSharkBG",   4},
    {"objAusBG",     3},
    {"objRomeBG",    2},
};
// clang-format on
}  // namespace

// ---------------------------------------------------------------- the warning marker

void ObjExclamation::create() { set_timer(0, kShowSteps); }

void ObjExclamation::alarm(int n) {
    if (n == 0) instance_destroy();
}

// ---------------------------------------------------------------- the screen shake

double Shake::reach() const { return G().settings.calm_screen ? kTilt * kCalmShake : kTilt; }

void Shake::create() {
    engine().view().angle = 0;
    engine().view().turn_reach = reach();  // the view stays enlarged for the whole shake
    t = 0;
    // This is an upper limit: step ends the shake sooner once outlived() reports that its cause
    // has gone.
    set_timer(1, longest());
}

void Shake::step() {
    t += 1;
    // t grows by a whole radian a step, so the view jerks instead of gliding: with a reach of 5
    // the first four angles are about 4.21, 4.55, 0.71 and -3.78.
    engine().view().angle = reach() * std::sin(t);
    if (outlived()) stop();
}

void Shake::alarm(int n) {
    if (n == 1) stop();
}

// Both endings, by timer and by lost cause, pass through here; destroying the object alone would
// leave the view tilted and enlarged.
void Shake::stop() {
    engine().view().angle = 0;
    engine().view().turn_reach = 0;
    instance_destroy();
}

void Shake::describe(eng::Fields& f) const {
    f.num("t", t);
    if (reach() != kTilt) f.num("tilt", reach());  // a calm screen's smaller swing
}

// ---------------------------------------------------------------- the backdrop flip-books

std::span<const BackdropRing> backdrop_rings() { return kRings; }

// Matching on the registered kind name lets the animator classes stay empty. A name without a row
// gives 0, and alarm then changes no layer.
int BackdropAnimator::ring() const {
    for (const BackdropRing& r : kRings)
        if (kind->name() == r.animator) return r.layers;
    return 0;
}

void BackdropAnimator::create() { set_timer(0, kFirstChange); }

void BackdropAnimator::alarm(int n) {
    if (n != 0) return;
    auto& layers = engine().backdrops();
    // a room with fewer layers than the ring pages through the ones it has
    const int size = std::min(ring(), int(layers.size()));
    if (size > 0) {
        // Looks for the first visible layer in the ring. With 4 layers and layer 3 shown, the next
        // is (3 + 1) % 4 = 0; with none visible, shown stays -1 and layer 0 comes up. Layers
        // beyond the ring are left as they are.
        int shown = -1;
        for (int i = 0; i < size && shown < 0; ++i)
            if (layers[size_t(i)].visible) shown = i;
        for (int i = 0; i < size; ++i) layers[size_t(i)].visible = false;
        layers[size_t((shown + 1) % size)].visible = true;
    }
    set_timer(0, kEveryChange);
}

// ---------------------------------------------------------------- the snowfall

void ObjSnowGlobe::step() {
    engine().particles().create(eng::EffectKind::Snow, rng().real(room_width()), 0, eng::EffectSize::Large,
                                eng::c_white, true);
}

// ---------------------------------------------------------------- two-sided senders

const eng::Kind* pick_free_side(GameObject& sender, const eng::Kind* from_left, const eng::Kind* from_right) {
    // One random choice is drawn on each call, even when a taken side overrides it. The order of
    // the two checks matters: the second one wins when both sides are taken.
    const eng::Kind* pick = sender.rng().choose({from_right, from_left});
    if (sender.engine().exists(from_right)) pick = from_left;
    if (sender.engine().exists(from_left)) pick = from_right;
    return pick;
}

// ---------------------------------------------------------------- thrown things

void ObjThrown::create() {
    turned = 0;
    set_timer(0, row().turn_steps);
    can_hit = 1;
    gravity = kGravity;
    gravity_direction = 270;
}

void ObjThrown::alarm(int n) {
    if (n == 0) turned = 1;
}

void ObjThrown::step() {
    if (can_hit == 1) image_angle += rot_speed;
    // one that fell past the bottom or flew past a side is gone; one above the top comes back down
    if (x < -kGoneMargin || x > room_width() + kGoneMargin || y > room_height() + kGoneMargin) instance_destroy();
}

void ObjThrown::hit_opponent() {
    // turned is set by timer 0, and can_hit falls to 0 with the first hit that counts on either
    // contestant, so contact lasting several steps costs the opponent once.
    if (can_hit != 1 || turned != 1) return;
    can_hit = 0;
    G().cpu_score -= row().opponent_cost;
    bounce_back();
    for (int i = 0; i < kStars; ++i) {
        const double sx = x + rng().range(-kStarSpread, kStarSpread);
        const double sy = y + rng().range(-kStarSpread, kStarSpread);
        engine().particles().create(eng::EffectKind::Star, sx, sy, eng::EffectSize::Medium, row().stars, true);
    }
}

// The usual knock-out at the thing's position; a chicken already down lets it fly on.
void ObjThrown::hit_chicken() {
    if (can_hit != 1) return;
    // can_hit is cleared only after the knock-out has counted, so a thing that met a chicken
    // already down can still hit the opponent later.
    if (!hit_chicken_from_hazard(*this)) return;
    can_hit = 0;
    bounce_back();
}

// A horizontal speed of 8 becomes -4, while the vertical speed is replaced outright, so a thing
// struck while rising drops as well.
void ObjThrown::bounce_back() {
    hspeed *= kBounceX;
    vspeed = kBounceDrop;
}

void ObjThrown::describe(eng::Fields& f) const {
    f.num("turned", turned);
    f.num("can_hit", can_hit);
    f.num("rot_speed", rot_speed);
}

void register_hazard_basics(eng::Registry& r) {
    r.add<ObjExclamation>({.name = "objExclamation", .sprite = "sprExclamation", .depth = depth::kMarker});
    r.add<ObjRumble>({.name = "objRumble", .visible = false});
    r.add<ObjShortRumble>({.name = "objShortRumble", .visible = false});
    r.add<ObjNYCBG>({.name = "objNYCBG", .visible = false});
    r.add<ObjSharkBG>({.name = "objSharkBG", .visible = false});
    r.add<ObjAusBG>({.name = "objAusBG", .visible = false});
    r.add<ObjRomeBG>({.name = "objRomeBG", .visible = false});
    r.add<ObjSnowGlobe>({.name = "objSnowGlobe", .visible = false});
}

}  // namespace grimbeak
