/*
 * Runs the match clock and ends the match. Timer 0 takes one second off the shared time every 20
 * steps and is set again each time. Once the time runs out, the banner replaces the clock, clears
 * away food and both contestants, and moves on to the weigh-in after 90 steps.
 */
#include "core/clock.h"

#include "core/player.h"
#include "draw/outline.h"
#include "items/food.h"
#include "opponents/opponent.h"
#include "core/sfx.h"

namespace grimbeak {

void ObjDrawer::create() {
    G().time = kMatchSeconds;
    set_timer(0, kStepsPerSecond);
}

void ObjDrawer::alarm(int n) {
    if (n != 0) return;
    G().time -= 1;
    set_timer(0, kStepsPerSecond);
    // Below zero, not at it, so "Time: 0" stays up for its own 20 steps: 91 alarms, or 1820 steps.
    if (G().time < 0) {
        spawn<ObjTimeUp>(x, y);
        instance_destroy();
    }
}

void ObjDrawer::draw(eng::Canvas& c) {
    c.set_font("fntTimer");
    c.set_halign(eng::HAlign::Left);
    c.set_valign(eng::VAlign::Top);
    draw_outline(c, "Time: " + std::to_string(int(G().time)), 10, 0);
}

void ObjTimeUp::create() {
    set_timer(0, kBannerSteps);
    play_sfx(engine(), sfx::kTimeUp);
    destroy_all<ObjFruit>();
    destroy_all("objFoodFrenzy");
    destroy_all("objFruitController");
    destroy_all("objPowerUps");
    destroy_all<ObjPlayer>();
    destroy_all<Opponent>();
}

void ObjTimeUp::alarm(int n) {
    if (n == 0) goto_room("rmScales");
}

void ObjTimeUp::draw(eng::Canvas& c) {
    c.set_font("fntTimer");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Middle);
    draw_outline_transformed(c, "Time Up!", room_width() / 2.0, 100, 3);
}

}  // namespace grimbeak
