/*
 * Plays the weigh-in that follows a match, from the counting scale to the way out of the room.
 * ObjScaleBar raises both weights by 1 kg a step, tips the beam by their ratio and spawns
 * ObjScaleOver once both have arrived. That object's existence is the signal for the bar to draw
 * the verdict poses; it also plays the sting, sends up the fireworks and, after a wait, takes a
 * tap to save a win and change rooms. Both read the scores from G() at different moments, so the
 * scores must not change while the room runs.
 */
#include "results/scales.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/levels.h"
#include "draw/outline.h"
#include "draw/tap_hint.h"
#include "engine/ini.h"
#include "engine/log.h"
#include "menus/save.h"
#include "opponents/opponent.h"
#include "core/sfx.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprScaleRod{"sprScaleRod"}, sprScaleBasket{"sprScaleBasket"};

const eng::SpriteRef sprWeighChicken{"sprWeighChicken"};

std::string kg(double v) { return eng::format_real(v) + " kg"; }

constexpr eng::Color kOutline{43, 29, 22};  // the art's outline colour

// An id without a picture draws nothing. The pose is used as the frame number, so the order of
// WeighPose has to match the frames of the weigh-in sprites.
void draw_picture(eng::Canvas& c, double id, WeighPose pose, double px, double py) {
    if (const char* name = weigh_picture(id)) c.sprite(*eng::SpriteStore::get().require(name), int(pose), px, py);
}
}  // namespace

// The chicken's id is tested first; another id leads through the level table to the opponent's
// name and from there to its row. If either lookup fails the result is null.
const char* weigh_picture(double id) {
    if (id == kChickenPicture) return sprWeighChicken.name;
    if (const Level* l = level_by_right_draw(id))
        if (const OpponentSpec* o = opponent_spec(l->opponent)) return o->weigh_in;
    return nullptr;
}

WeighPoses weigh_poses(double player_score, double cpu_score) {
    // only a heavier chicken wins: a tie is shown as the loss it is, like the sting and the way out
    if (player_score > cpu_score) return {WeighPose::Cheer, WeighPose::Sulk};
    return {WeighPose::Sulk, WeighPose::Cheer};
}

// ---------------------------------------------------------------- the scale

void ObjScaleBar::create() {
    x = room_width() / 2.0;
    y = room_height() / 3.0;
    // a weight of 0 or less shows as 1 kg
    targetL = G().player_score > 0 ? G().player_score : 1;
    targetR = G().cpu_score > 0 ? G().cpu_score : 1;
}

void ObjScaleBar::step() {
    t += kWobblePerStep;
    if (t > kWobbleWrap) t = 0;
    // Taken before the counters move, so the step that reaches the target can still tick.
    const bool counting = currentL < targetL || currentR < targetR;
    // A target with a fraction is passed by less than 1: counting stops at the first value that is
    // not below it.
    if (currentL < targetL) currentL += 1;
    if (currentR < targetR) currentR += 1;
    // the counters tick on every second kilogram
    if (counting && int(std::max(currentL, currentR)) % 2 == 0) play_sfx(engine(), sfx::kTick);
    wiggly = kWobbleDegrees * std::sin(kWobbleFrequency * t);
    // The condition stays true once the counting is done, so without the exists test each step
    // would spawn another verdict.
    if (currentL >= targetL && currentR >= targetR && !exists<ObjScaleOver>()) spawn<ObjScaleOver>(x, y);
    // the heavier side goes down; currentR never falls below 1
    weighty = std::clamp(kTiltPerRatio * (currentL - currentR) / currentR, -kMaxTilt, kMaxTilt);
    // The wobble is added after the clamp, so the beam can go past kMaxTilt by the wobble's size.
    // The tilt is relative to the right weight: 20 against 10 gives a ratio of 1, but 10 against
    // 20 gives only -0.5.
    totaly = wiggly + weighty;
    image_angle = totaly;
    const double r = half_width() - kHangInset;
    right_x = x + eng::lengthdir_x(r, totaly);
    right_y = y + eng::lengthdir_y(r, totaly);
    left_x = x - eng::lengthdir_x(r, totaly);
    left_y = y - eng::lengthdir_y(r, totaly);
    basket1_x = left_x;
    basket1_y = left_y + kBasketDrop;
    basket2_x = right_x;
    basket2_y = right_y + kBasketDrop;
}

void ObjScaleBar::draw(eng::Canvas& c) {
    c.sprite(*sprScaleRod, 0, x, y);
    c.sprite(*sprite_index, 0, x, y, 1, 1, totaly);

    c.set_font("fntTimer");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Top);
    const double weights_y = room_height() - kWeightsAboveBottom;
    draw_outline(c, kg(currentL), x - half_width(), weights_y);
    draw_outline(c, kg(currentR), x + half_width(), weights_y);
    draw_outline_transformed(c, "Time to Weigh In!", room_width() / 2.0, kTitleY, kTitleScale);

    c.sprite(*sprScaleBasket, 0, basket1_x, basket1_y);
    c.sprite(*sprScaleBasket, 0, basket2_x, basket2_y);
    // the ropes, drawn like the art's outlines
    c.set_color(kOutline);
    c.line(basket1_x - kRopeSpread, basket1_y, left_x, left_y - kRopeTop, kRopeWidth);
    c.line(basket1_x + kRopeSpread, basket1_y, left_x, left_y - kRopeTop, kRopeWidth);
    c.line(basket2_x - kRopeSpread, basket2_y, right_x, right_y - kRopeTop, kRopeWidth);
    c.line(basket2_x + kRopeSpread, basket2_y, right_x, right_y - kRopeTop, kRopeWidth);
    c.set_color(eng::c_black);

    // the contestants wait while the counters run and show the verdict once they stop
    const ObjScaleOver* over = first<ObjScaleOver>();
    const WeighPoses poses = over ? weigh_poses(G().player_score, G().cpu_score)
                                  : WeighPoses{WeighPose::Waiting, WeighPose::Waiting};
    draw_picture(c, G().leftDraw, poses.chicken, basket1_x, basket1_y + kPictureDrop);
    draw_picture(c, G().rightDraw, poses.opponent, basket2_x, basket2_y + kPictureDrop);
    if (over && over->can_exit == 1)
        draw_tap_hint(c, room_width() - kTapInset, room_height() - kTapInset, engine().step_count());
}

void ObjScaleBar::describe(eng::Fields& f) const {
    f.num("targetL", targetL);
    f.num("targetR", targetR);
    f.num("currentL", currentL);
    f.num("currentR", currentR);
    f.num("weighty", weighty);
    f.num("totaly", totaly);
}

// ---------------------------------------------------------------- the verdict

void ObjScaleOver::create() {
    things_shot = 0;
    can_exit = 0;
    // Timer 0 opens the exit, timer 1 launches red and timer 2 blue; only one of the two colours
    // is started.
    set_timer(0, kExitSteps);
    play_sfx(engine(), G().player_score > G().cpu_score ? sfx::kWin : sfx::kLose);
    // a tie shows the chicken's colour, though only a heavier chicken wins
    if (G().player_score >= G().cpu_score) set_timer(1, kFireworkSteps);
    else set_timer(2, kFireworkSteps);
}

// Each launch sets its own timer again, and the chain ends when the limit is reached and the
// function returns without doing so.
template <class Firework> void ObjScaleOver::launch(int timer) {
    if (things_shot >= kFireworks) return;
    spawn<Firework>(x, y);
    ++things_shot;
    set_timer(timer, kFireworkSteps);
}

void ObjScaleOver::alarm(int n) {
    switch (n) {
        case 0: can_exit = 1; break;
        case 1: launch<ObjRedFirework>(1); break;
        case 2: launch<ObjBlueFirework>(2); break;
        default: break;
    }
}

void ObjScaleOver::key_press(eng::Key k) {
    if (k == eng::Key::Confirm) touch_release(x, y);
}

void ObjScaleOver::touch_release(double, double) {
    if (can_exit != 1) return;
    play_sfx(engine(), sfx::kTap);
    input().clear();
    Globals& g = G();
    if (g.player_score <= g.cpu_score) {  // a tie or a loss
        goto_room("rmLevelSelect");
        return;
    }
    // Only a win gets here. The room choice below needs g.high as it was before the match; if this
    // call updated it, a first win would no longer lead to rmOrbs.
    write_score(g);
    for (int n = 1; n <= kLevelCount; ++n) {
        const std::string label = n < 10 ? "high " + std::to_string(n) + " = " : "high 10= ";
        eng::debug_log(label + eng::format_real(g.high[size_t(n)]));
    }
    // the slots still hold the scores stored before this match: 0 means never won
    const double n = g.level_num;
    // level_num is a double, so it must be whole and in range before it serves as an index. A
    // value of 3.5 fails, g.high is not read, and the way leads to rmLevelSelect.
    const bool level = n >= 1 && n <= kLevelCount && n == std::floor(n);
    goto_room(level && g.high[size_t(n)] == 0 ? "rmOrbs" : "rmLevelSelect");
}

void ObjScaleOver::describe(eng::Fields& f) const {
    f.num("things_shot", things_shot);
    f.num("can_exit", can_exit);
}

// ---------------------------------------------------------------- fireworks

void ObjFirework::create() {
    x = rng().real(room_width());
    y = room_height() + kBelowRoom;
    vspeed = -rng().range(kMinSpeed, kMaxSpeed);
    set_timer(0, rng().range(kMinFlight, kMaxFlight));
    set_timer(1, 1);
}

// Timer 1 sets itself again for a small burst each step, the trail; timer 0 ends the flight with
// the large burst, and destroying the firework ends the trail too.
void ObjFirework::alarm(int n) {
    if (n == 0) {
        burst(eng::EffectKind::Firework, eng::EffectSize::Large, colour());
        instance_destroy();
    } else if (n == 1) {
        burst(eng::EffectKind::Firework, eng::EffectSize::Small, colour());
        set_timer(1, 1);
    }
}

}  // namespace grimbeak
