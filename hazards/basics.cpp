#include "hazards/basics.h"

#include <algorithm>
#include <cmath>

namespace grimbeak {

namespace {
// drawing depth: the marker stands in front of the contestants and the food, behind the banners
constexpr int kDepthMarker = -15;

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

void Shake::create() {
    engine().view().angle = 0;
    t = 0;
    set_timer(1, longest());
}

void Shake::step() {
    t += 1;
    engine().view().angle = kTilt * std::sin(t);
    if (outlived()) stop();
}

void Shake::alarm(int n) {
    if (n == 1) stop();
}

void Shake::stop() {
    engine().view().angle = 0;
    instance_destroy();
}

void Shake::describe(eng::Fields& f) const { f.num("t", t); }

// ---------------------------------------------------------------- the backdrop flip-books

std::span<const BackdropRing> backdrop_rings() { return kRings; }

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

void register_hazard_basics(eng::Registry& r) {
    r.add<ObjExclamation>({.name = "objExclamation", .sprite = "sprExclamation", .depth = kDepthMarker});
    r.add<ObjRumble>({.name = "objRumble", .visible = false});
    r.add<ObjShortRumble>({.name = "objShortRumble", .visible = false});
    r.add<ObjNYCBG>({.name = "objNYCBG", .visible = false});
    r.add<ObjSharkBG>({.name = "objSharkBG", .visible = false});
    r.add<ObjAusBG>({.name = "objAusBG", .visible = false});
    r.add<ObjRomeBG>({.name = "objRomeBG", .visible = false});
    r.add<ObjSnowGlobe>({.name = "objSnowGlobe", .visible = false});
}

}  // namespace grimbeak
