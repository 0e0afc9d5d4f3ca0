/*
 * Runs the power-ups from drop to effect. The spawner's timer 0 picks a kind and creates it above
 * the room; the item falls until a mask touches it, and collision() asks that mask for a catcher
 * before handing over to caught(). An effect item then writes its value through the catcher's
 * pointers and starts the catcher's timer 7, which bounds how long the change lasts.
 */
#include "items/powerups.h"

#include "core/player.h"
#include "engine/log.h"
#include "items/frenzy.h"

namespace grimbeak {

namespace {
const eng::Color kCatchColour = eng::c_green;  // whoever catches it
constexpr int kStatusSteps = 150, kSizeSteps = 300;
}  // namespace

Catcher power_up_catcher(eng::Instance& mask) {
    if (auto* m = dynamic_cast<ContestantMask*>(&mask)) return m->power_up_catcher();
    // Anything but a contestant's mask yields an empty Catcher, whose null who makes collision()
    // ignore the touch.
    return {};
}

// ---------------------------------------------------------------- the falling frame

void ParPowerUp::step() {
    if (y > room_height() + kFallOutBelow) {
        instance_destroy();
        eng::debug_log("Food dead");
    }
}

// Caught only from above, by a contestant that can take it; otherwise it falls on.
void ParPowerUp::collision(eng::Instance& other) {
    // caught() destroys the item, so this stops a second mask from taking the same effect or
    // starting another set of frenzy spawners.
    if (!alive()) return;
    if (!(y < other.y)) return;
    const Catcher c = power_up_catcher(other);
    if (!c.who) return;
    caught(c);
}

// ---------------------------------------------------------------- the six effects

const ObjPowerUp::Effect& ObjSpeedUp::effect() const {
    // The status is held as a double so that one field serves both statuses and scales; caught()
    // casts it back.
    static const Effect e{Sets::Status, double(ItemStatus::Faster), kStatusSteps, false};
    return e;
}
const ObjPowerUp::Effect& ObjSpeedDown::effect() const {
    static const Effect e{Sets::Status, double(ItemStatus::Slower), kStatusSteps, false};
    return e;
}
const ObjPowerUp::Effect& ObjJumpUp::effect() const {
    static const Effect e{Sets::Status, double(ItemStatus::HigherJumps), kStatusSteps, false};
    return e;
}
const ObjPowerUp::Effect& ObjJumpDown::effect() const {
    static const Effect e{Sets::Status, double(ItemStatus::LowerJumps), kStatusSteps, false};
    return e;
}
const ObjPowerUp::Effect& ObjSizeUp::effect() const {
    static const Effect e{Sets::Scale, 1.5, kSizeSteps, true};
    return e;
}
const ObjPowerUp::Effect& ObjSizeDown::effect() const {
    static const Effect e{Sets::Scale, 0.75, kSizeSteps, true};
    return e;
}

void ObjPowerUp::create() {
    myStat = effect().myStat;
    myTime = effect().myTime;
    vspeed = rng().range(kMinSpeed, kMaxSpeed);
    // Replaces the random x that drop() chose. It is read once, so the item doesn't follow the
    // chicken afterwards, and without a chicken the random x stands.
    image_speed = kAnimSpeed;
    // the size power-ups fall onto where the chicken stands now
    if (effect().falls_on_chicken)
        if (auto* p = first<ObjPlayer>()) x = p->x;
}

// A new value replaces the old one, and the one effect timer restarts: when it fires, the
// status and the size both end.
void ObjPowerUp::caught(const Catcher& c) {
    burst(eng::EffectKind::Firework, eng::EffectSize::Medium, kCatchColour, true);
    // Status and scale are separate, so one of each can be active together. With a size item
    // caught at step 0 (timer 300) and a speed item at step 100 (timer 150), both end at step 250.
    if (effect().sets == Sets::Status) *c.item_status = ItemStatus(int(myStat));
    else *c.scl = myStat;
    c.who->set_timer(7, myTime);
    instance_destroy();
}

void ObjPowerUp::describe(eng::Fields& f) const {
    f.num("myStat", myStat);
    f.num("myTime", myTime);
}

// ---------------------------------------------------------------- the spawner

void ObjPowerUps::create() {
    // Only a starting value for describe(); drop() overwrites it before creating anything.
    objNext = eng::kind_of<ObjSpeedUp>();
    set_timer(0, rng().range(kFirstMin, kFirstMax));
}

void ObjPowerUps::alarm(int n) {
    if (n != 0) return;
    drop();
    set_timer(0, rng().range(kNextMin, kNextMax));
}

eng::Instance* ObjPowerUps::drop() {
    const eng::Kind* pick[7] = {eng::kind_of<ObjSpeedUp>(),    eng::kind_of<ObjSpeedDown>(), eng::kind_of<ObjJumpUp>(),
                                eng::kind_of<ObjJumpDown>(),   eng::kind_of<ObjFoodFrenzy>(),
                                eng::kind_of<ObjSizeUp>(),     eng::kind_of<ObjSizeDown>()};
    // Each kind has a 1 in 7 chance, so an item that changes speed, up or down, comes 2 times in
    // 7.
    objNext = pick[rng().below(7)];
    const double px = rng().range(kEdgeMargin, room_width() - kEdgeMargin);
    return engine().create(objNext, px, kSpawnY);
}

void ObjPowerUps::describe(eng::Fields& f) const { f.str("objNext", objNext ? objNext->name() : ""); }

}  // namespace grimbeak
