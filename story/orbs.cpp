/*
 * Runs the orb award with two objects that share one switch: whether an ObjOrb still exists. The
 * orb circles the chicken on a shrinking radius, and at radius zero it sets off the fireworks, the
 * flash and the sound and destroys itself. Until then ObjChickenOrb draws just the veil and the
 * chicken and ignores taps; afterwards it adds the won orb, the caption and the tap hint, and a
 * tap leaves the room. G().level_num picks the orb's frame, its colour and the next room.
 */
#include "story/orbs.h"

#include <array>
#include <cmath>
#include <numbers>

#include "draw/outline.h"
#include "draw/tap_hint.h"
#include "engine/ini.h"
#include "engine/log.h"
#include "story/flash.h"
#include "core/sfx.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprOrb{"sprOrb"};

constexpr std::array<eng::Color, 11> kOrbColors{{
    {0, 0, 0},        // no level
    {245, 250, 106},  // 1 eagle
    {255, 0, 0},      // 2 shark
    {247, 144, 79},   // 3 camel
    {132, 250, 79},   // 4 penguin
    {79, 247, 110},   // 5 kangaroo
    {166, 247, 208},  // 6 elephant
    {80, 158, 247},   // 7 panda
    {55, 20, 163},    // 8 monkey
    {211, 46, 219},   // 9 bull
    {219, 46, 179},   // 10 lion
}};

constexpr int kBurstFireworks = 3;
constexpr double kLastLevel = 10;
// the trail's opacities, oldest first, then the orb itself
constexpr double kTrailAlpha3 = 0.25, kTrailAlpha2 = 0.5, kTrailAlpha1 = 0.75;
// the glow around the won orb: discs of its colour, widest and faintest first
constexpr std::array<std::pair<double, double>, 3> kGlow{{{46, 0.12}, {38, 0.18}, {32, 0.26}}};
}  // namespace

eng::Color orb_color(double level_num) {
    // Written as a negated range so that NaN, which fails both comparisons, also gives black
    // before the cast to an index. A fraction is cut off: 3.7 gives entry 3.
    if (!(level_num >= 0 && level_num < double(kOrbColors.size()))) return kOrbColors[0];
    return kOrbColors[size_t(level_num)];
}

// ---------------------------------------------------------------- the chicken

void ObjChickenOrb::create() {
    x = room_width() / 2.0;
    y = room_height() * 3 / 4.0;
}

void ObjChickenOrb::key_press(eng::Key k) {
    if (k == eng::Key::Confirm) touch_release(x, y);
}

void ObjChickenOrb::touch_release(double, double) {
    if (exists<ObjOrb>()) return;  // not before the orb has burst
    play_sfx(engine(), sfx::kTap);
    input().clear();
    goto_room(G().level_num == kLastLevel ? "rmConclusion" : "rmLevelSelect");
}

void ObjChickenOrb::draw(eng::Canvas& c) {
    c.set_color(eng::c_black);
    c.set_alpha(kVeilAlpha);
    c.rect(0, 0, room_width(), room_height());
    c.set_alpha(1);
    draw_self(c);
    if (exists<ObjOrb>()) return;
    const long now = engine().step_count();
    const double ox = won_orb_x(), oy = won_orb_y(now);
    c.set_color(orb_color(G().level_num));
    // The discs overlap, so the glow thickens inward: 0.12 at the rim, about 0.28 inside radius 38
    // and 0.47 inside 32.
    for (const auto& [r, a] : kGlow) {
        c.set_alpha(a);
        c.circle(ox, oy, r);
    }
    c.set_alpha(1);
    const int frames = sprOrb.get()->frames(), f = int(std::floor(G().level_num)) - 1;  // the level's frame, as the orb had
    // The double remainder keeps the frame in range when f is negative, since % keeps the sign:
    // level 0 gives f = -1 and so the last frame.
    c.sprite(*sprOrb, ((f % frames) + frames) % frames, ox, oy);
    c.set_font("fntTimer");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Top);
    draw_outline_transformed1(c, "You got an orb!", room_width() / 2.0, kCaptionY, kCaptionScale);
    draw_tap_hint(c, room_width() - kTapInset, room_height() - kTapInset, now);
}

double ObjChickenOrb::won_orb_y(long step) const {
    // With the chicken at y 480 the orb swings between 410 and 422, once every 45 steps.
    return y - kWonOrbAbove + kWonOrbBob * std::sin(2 * std::numbers::pi * double(step) / kWonOrbBobSteps);
}

// ---------------------------------------------------------------- the orb

void ObjOrb::create() {
    sprite_index = sprOrb;
    image_speed = 0;
    image_index = G().level_num - 1;  // one frame per level
    vspeed = kDrop;
    // The trail starts at the orb's own position; left at 0 it would show in the room's corner
    // until the alarm had filled it.
    x1 = x2 = x3 = x;
    y1 = y2 = y3 = y;
    set_timer(0, kFirstTrailSteps);
    eng::debug_log("Level num = " + eng::format_real(G().level_num));
}

void ObjOrb::step() {
    ang += ang_rate;
    rad -= rad_rate;
    double cx = room_width() / 2.0, cy = room_height() * 3 / 4.0;  // where the chicken stands
    if (auto* chicken = first<ObjChickenOrb>()) {
        cx = chicken->x;
        cy = chicken->y;
    }
    x = cx + eng::lengthdir_x(rad, ang);
    y = cy + eng::lengthdir_y(rad, ang);
    // The radius gets here after 600 / 4 = 150 steps and 1500 degrees, a little over four turns. x
    // and y are then the chicken's own position.
    if (rad <= 0) {
        for (int i = 0; i < kBurstFireworks; ++i)
            burst(eng::EffectKind::Firework, eng::EffectSize::Large, orb_color(G().level_num));
        spawn<ObjWhiteFlash>(x, y);
        play_sfx(engine(), sfx::kOrb);
        instance_destroy();
    }
    // otherwise the step's motion drops it by its vertical speed
}

void ObjOrb::alarm(int n) {
    if (n != 0) return;
    // Oldest first: each point takes its newer neighbour's value before that one is overwritten,
    // or all three would end up at the orb.
    x3 = x2;
    y3 = y2;
    x2 = x1;
    y2 = y1;
    x1 = x;
    y1 = y;
    set_timer(0, kTrailSteps);
}

void ObjOrb::draw(eng::Canvas& c) {
    const eng::Sprite& s = *sprite_index;
    c.sprite(s, frame(), x3, y3, 1, 1, 0, eng::c_white, kTrailAlpha3);
    c.sprite(s, frame(), x2, y2, 1, 1, 0, eng::c_white, kTrailAlpha2);
    c.sprite(s, frame(), x1, y1, 1, 1, 0, eng::c_white, kTrailAlpha1);
    c.sprite(s, frame(), x, y, 1, 1, 0, eng::c_white, 1);
}

void ObjOrb::describe(eng::Fields& f) const {
    f.num("rad", rad);
    f.num("ang", ang);
    f.num("x1", x1);
    f.num("y1", y1);
    f.num("x2", x2);
    f.num("y2", y2);
    f.num("x3", x3);
    f.num("y3", y3);
}

}  // namespace grimbeak
