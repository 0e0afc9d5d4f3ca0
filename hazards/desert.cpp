/*
 * Runs a sandstorm on two timers: timer 1 gives the warning and starts timer 0, which fires once
 * per round of bursts and, after the last, hands back to timer 1. The global `spawned` counts the
 * rounds and also tells the drawing whether to cover the room. Each burst does all its work on
 * creation, then removes itself.
 */
#include "hazards/desert.h"

#include "core/depths.h"
#include "core/player.h"

namespace grimbeak {

// ---------------------------------------------------------------- the storm

void ObjSandGen::create() {
    // a second one leaves the storm under way alone
    if (engine().count(kind) > 1) {
        instance_destroy();
        return;
    }
    set_timer(1, rng().range(kCalmMin, kCalmMax));
    G().spawned = 0;
}

void ObjSandGen::alarm(int n) {
    if (n == 0) {
        // The twentieth round still sets the timer, so the cover outlasts it by 10 steps: 20 x 10
        // = 200 in all.
        if (G().spawned < kRounds) {
            for (int i = 0; i < kBurstsPerRound; ++i) spawn<ObjSand>(0, 0);
            G().spawned += 1;
            set_timer(0, kRoundSteps);
        } else {
            G().spawned = 0;
            set_timer(1, rng().range(kCalmMin, kCalmMax));
        }
    } else if (n == 1) {
        // Without a chicken only the marker is skipped; the storm still comes.
        if (auto* p = first<ObjPlayer>())
            spawn("objExclamation", p->x, room_height() / 2.0);
        set_timer(0, kWarningSteps);
    }
}

void ObjSandGen::draw(eng::Canvas& c) {
    if (G().spawned == 0) return;
    c.set_color(kSandColour);
    c.set_alpha(kCoverAlpha);
    c.rect(0, 0, room_width(), room_height());
    c.set_color(eng::c_black);
    c.set_alpha(1);
}

// ---------------------------------------------------------------- a sand burst

void ObjSand::create() {
    x = rng().real(room_width());
    y = rng().real(room_height());
    engine().haptics().play(kHaptic);
    burst(eng::EffectKind::Explosion, eng::EffectSize::Large, ObjSandGen::kSandColour);
    engine().haptics().stop_all();
    instance_destroy();
}

// ---------------------------------------------------------------- registration

void register_desert_hazards(eng::Registry& r) {
    r.add<ObjSandGen>({.name = "objSandGen", .depth = depth::kSandstorm});
    r.add<ObjSand>({.name = "objSand", .visible = false});
}

}  // namespace grimbeak
