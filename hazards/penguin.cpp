/*
 * Two independent timers in one controller send sliders across the room and drop icicles into it.
 * A slider falls until it meets the ground, is settled there by land(), and slides on until it
 * leaves the far side or hits the penguin. That hit costs the opponent points and changes the
 * slider into a knocked kind, which only tumbles out below the room. The two directions share one
 * class and read their differences from a Side row.
 */
#include "hazards/penguin.h"

#include <cmath>
#include <string>

#include "core/depths.h"
#include "core/solid.h"
#include "hazards/scenery.h"
#include "opponents/roster.h"

namespace grimbeak {

namespace {

// clang-format off
const ObjSlider::Side kLeftGoer{-1, eng::EffectSize::Large, "objPenguinKnockedL"};
// The knocked kind is named by string and looked up only when a slider hits, so both names must
// match the registrations at the end.
const ObjSlider::Side kRightGoer{+1, eng::EffectSize::Medium, "objPenguinKnockedR"};
// clang-format on
}  // namespace

// Each axis is drawn separately, so the stars fill a square: a spread of 15 puts them up to 15 px
// either way from the object, across and down.
void star_burst(GameObject& at, int count, double spread, eng::EffectSize size) {
    for (int i = 0; i < count; ++i) {
        const double dx = at.rng().range(-spread, spread);
        const double dy = at.rng().range(-spread, spread);
        at.engine().particles().create(eng::EffectKind::Star, at.x + dx, at.y + dy, size, eng::c_white, true);
    }
}

// ---------------------------------------------------------------- the controller

void ObjSlidingController::create() {
    set_timer(0, rng().range(kFirstSliderMin, kFirstSliderMax));
    set_timer(1, rng().range(kFirstIcicleMin, kFirstIcicleMax));
    left_or_right = nullptr;
}

void ObjSlidingController::alarm(int n) {
    if (n == 0) {
        // Chosen without looking at the sliders already out, so several can be crossing at once,
        // even from the same side.
        left_or_right = rng().choose({eng::kind_of<ObjSliderL>(), eng::kind_of<ObjSliderR>()});
        // Only the height given here lasts: ObjSlider::create() replaces x with the entry point of
        // its own side.
        engine().create(left_or_right, kSliderStartX, room_height() - kSliderAboveBottom);
        set_timer(0, kSliderBands.next(rng(), G().time));
    } else if (n == 1) {
        spawn<ObjIcicle>(rng().real(room_width()), kIcicleStartY);
        set_timer(1, rng().range(kIcicleMin, kIcicleMax));
    }
}

void ObjSlidingController::describe(eng::Fields& f) const {
    f.str("left_or_right", left_or_right ? left_or_right->name() : "0");
}

// ---------------------------------------------------------------- the sliders

const ObjSlider::Side& ObjSliderL::side() const { return kLeftGoer; }
const ObjSlider::Side& ObjSliderR::side() const { return kRightGoer; }

// A left-goer starts 200 px beyond the right edge, a right-goer at x -200. fall_out() tests only
// the opposite side, so the starting place never counts as having crossed.
double ObjSlider::entry_x() const { return side().dir < 0 ? room_width() + kOutside : -kOutside; }

void ObjSlider::create() {
    hurt = 0;
    x = entry_x();
    vspeed = rng().real(1);
    hspeed = side().dir * rng().range(kSpeedMin, kSpeedMax);
    make_snow = 1;
}

void ObjSlider::step() {
    // This comes first because it may remove the slider, and the rest of the step must not run on
    // one that is gone.
    fall_out();
    if (hurt != 0 || !alive()) return;
    if (!engine().place_meeting<ObjGround>(*this, x, y + 1)) {
        gravity = kFallGravity;
    } else {
        gravity = 0;
        // make_snow is a latch: a puff clears it and timer 0 sets it again 15 steps later. It
        // stays set in the air, so a slider coming down after a longer fall puffs as soon as it
        // touches.
        if (make_snow == 1) {
            make_snow = 0;
            set_timer(0, kPuffSteps);
            burst(eng::EffectKind::Firework, eng::EffectSize::Small, eng::c_white);
        }
    }
}

void ObjSlider::alarm(int n) {
    if (n == 0) make_snow = 1;
}

void ObjSlider::collision(eng::Instance& other) {
    if (hurt != 0) return;
    if (other.is<ObjGround>()) land();
    else if (other.is<ObjPenguinMask>()) hit_penguin();
}

// It came down into the ice: back to where it was this step, up onto a step of the ground it ran
// into from the side, then down until it touches, at most its vertical speed; it slides on.
void ObjSlider::land() {
    // Say it fell from y 400 to 403.5 into ice it meets from 403 on. It goes back to 400, needs no
    // climb, then moves down a pixel at a time, at most ceil(3.5) = 4 times, and stops at 402
    // because 403 would touch.
    y = yprevious;
    for (int up = 0; up < kMaxClimb && engine().place_meeting<ObjGround>(*this, x, y); ++up) y -= 1;
    for (int down = 0; down < std::ceil(vspeed) && !engine().place_meeting<ObjGround>(*this, x, y + 1); ++down)
        y += 1;
    // With the fall speed cleared, the next step() finds ground one pixel below and keeps gravity
    // at 0.
    vspeed = 0;
}

void ObjSlider::hit_penguin() {
    hurt = 1;
    G().cpu_score -= kPenguinCost;
    // The burst uses the slider's own position and side(), so it has to come before the change of
    // kind.
    star_burst(*this, kStars, kStarSpread, side().stars);
    // replaced in this very step, so it cannot hit the penguin twice
    engine().change(this, &eng::Registry::get().require(side().knocked), true);
}

void ObjSlider::fall_out() {
    if (y > room_height()) {
        instance_destroy();
        return;
    }
    // one that crossed the room untouched is gone once it is as far out on the other side
    const bool crossed = side().dir < 0 ? x < -kOutside : x > room_width() + kOutside;
    if (crossed) instance_destroy();
}

void ObjSlider::describe(eng::Fields& f) const {
    f.num("hurt", hurt);
    f.num("make_snow", make_snow);
}

// ---------------------------------------------------------------- the knocked forms

void ObjPenguinKnocked::create() {
    hspeed = back();
    // Starting at 10 px per step upward against a gravity of 5, it rises for only about two steps
    // before it drops.
    vspeed = -kUp;
    gravity = kFallGravity;
    gravity_direction = 270;
}

void ObjPenguinKnocked::step() {
    image_angle -= kSpin * (back() > 0 ? 1 : -1);  // it tumbles over backwards
    fall_out();
}

void ObjPenguinKnocked::fall_out() {
    if (y > room_height() + kGoneBelow) instance_destroy();
}

// ---------------------------------------------------------------- the icicle

void ObjIcicle::create() { vspeed = rng().range(kSpeedMin, kSpeedMax); }

void ObjIcicle::collision(eng::Instance& other) {
    if (!other.is<ObjPenguinMask>()) return;
    G().cpu_score -= kPenguinCost;
    star_burst(*this, kStars, kStarSpread, eng::EffectSize::Large);
    // Removing it on the first touch keeps the cost at a single 3, however long the two would have
    // overlapped.
    instance_destroy();
}

void ObjIcicle::fall_out() {
    if (y > room_height() + kGoneBelow) instance_destroy();
}

// ---------------------------------------------------------------- the room and the registration

void dress_penguin_room(eng::RoomDef& r) { r.instances.push_back({.kind = "objSnowGlobe"}); }

// The penguin room gets only its snow: dress_animated_room() has no row for it and leaves it
// alone.
void dress_level_room(eng::RoomDef& r) {
    if (r.name == "rmPenguin") dress_penguin_room(r);
    dress_animated_room(r);
}

void register_penguin_hazards(eng::Registry& r) {
    r.add<ObjSlidingController>({.name = "objSlidingController", .visible = false});
    r.add<ObjPenguinSlide>({.name = "objPenguinSlide", .depth = depth::kSliders});
    r.add<ObjSliderL>({.name = "objSliderL", .parent = "objPenguinSlide", .sprite = "sprSliderL",
                       .depth = depth::kSliders, .collides = {"objGround", "objPenguinMask"}});
    r.add<ObjSliderR>({.name = "objSliderR", .parent = "objPenguinSlide", .sprite = "sprSliderR",
                       .depth = depth::kSliders, .collides = {"objGround", "objPenguinMask"}});
    // The knocked kinds have no objPenguinSlide parent and no collides list, so a flung slider has
    // left the sliding family and hits nothing more.
    r.add<ObjPenguinKnockedL>({.name = "objPenguinKnockedL", .sprite = "sprPenguinKnockedL", .depth = depth::kSliders});
    r.add<ObjPenguinKnockedR>({.name = "objPenguinKnockedR", .sprite = "sprPenguinKnockedR", .depth = depth::kSliders});
    r.add<ObjIcicle>({.name = "objIcicle", .sprite = "sprIcicle", .depth = depth::kIcicles,
                      .collides = {"objPenguinMask"}});
}

}  // namespace grimbeak
