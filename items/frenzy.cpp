#include "items/frenzy.h"

#include <string>

#include "core/clock.h"
#include "draw/outline.h"
#include "engine/log.h"
#include "menus/music.h"

namespace grimbeak {

namespace {
const eng::Color kCatchColour = eng::c_green;
}  // namespace

void ObjFoodFrenzy::create() { vspeed = rng().range(kMinSpeed, kMaxSpeed); }

// The catcher gains nothing itself: the extra food is for whoever eats it.
void ObjFoodFrenzy::caught(const Catcher&) {
    burst(eng::EffectKind::Firework, eng::EffectSize::Medium, kCatchColour, true);
    for (int i = 0; i < kSpawners; ++i) spawn<ObjTempFood>(x, y);
    instance_destroy();
    play_ff(engine());
}

void ObjTempFood::create() {
    set_timer(1, kLifeSteps);
    set_timer(0, kFirstFoodSteps);
    set_timer(2, kColourSteps);
    objNext = eng::kind_of<ObjFoodTwo>();
    colour_ = 0;
    myColor1 = kColourCycle[colour_];
    myColor2 = eng::c_black;
}

void ObjTempFood::alarm(int n) {
    switch (n) {
        case 0:
            // the time-up banner may have appeared earlier in this very step: nothing more falls
            if (exists<ObjTimeUp>()) {
                instance_destroy();
                return;
            }
            objNext = drop_food(*this)->kind;
            set_timer(0, kFoodBands.next(rng(), G().time));
            break;
        case 1: instance_destroy(); break;
        case 2:
            colour_ = (colour_ + 1) % kColourCycle.size();
            myColor1 = kColourCycle[colour_];
            set_timer(2, kColourSteps);
            break;
        default: break;
    }
}

void ObjTempFood::draw(eng::Canvas& c) {
    // the clock's font; every instance draws from a fresh drawing state, so it is named here
    c.set_font("fntTimer");
    c.set_halign(eng::HAlign::Center);
    draw_multi_outline_transformed(c, "Food Frenzy!", room_width() / 2.0, kBannerY, kBannerScale, myColor2, myColor1);
    if (exists<ObjTimeUp>()) instance_destroy();
}

void ObjTempFood::describe(eng::Fields& f) const {
    f.str("objNext", objNext ? objNext->name() : "");
    f.str("myColor1", std::to_string(myColor1.r) + "," + std::to_string(myColor1.g) + "," + std::to_string(myColor1.b));
}

}  // namespace grimbeak
