/*
 * Counts b_counter down while the control or Backspace is held, and leaves for the level select
 * once it reaches zero. Releasing refills the counter, so a hold must be unbroken. The handlers
 * only change the counter; draw shows the countdown and makes the room change. The size is worked
 * out in create and again in each step.
 */
#include "core/back.h"

#include <algorithm>
#include <cmath>

#include "draw/outline.h"

namespace grimbeak {

void ObjBack::create() {
    image_speed = 0;
    image_index = engine().platform().os() == eng::OsKind::Android ? 1 : 0;
    b_counter = kHoldSteps;
    right_ = x + sprite_width();
    fit_to_finger();
}

// Measures how many display pixels 100 room units cover, then divides by density to get layout
// pixels. At 0.5 layout pixels per room unit a sprite 40 high covers 20, so k is 48 / 20 = 2.4.
// Needs right_, which create sets first.
void ObjBack::fit_to_finger() {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    engine().room_to_display(0, 0, x0, y0);
    engine().room_to_display(0, 100, x1, y1);
    const double layout_per_room = (y1 - y0) / 100 / engine().display_density();
    const double h = sprite_height();
    const double k = layout_per_room > 0 && h > 0 ? std::max(1.0, kMinLayoutHeight / (h * layout_per_room)) : 1.0;
    if (k == image_yscale) return;
    image_xscale = image_yscale = k;
    x = right_ - sprite_width() * k;
}

void ObjBack::key_held(eng::Key k) {
    if (k == eng::Key::Backspace) b_counter -= 1;
}

void ObjBack::key_release(eng::Key k) {
    if (k == eng::Key::Backspace) b_counter = kHoldSteps;
}

void ObjBack::draw(eng::Canvas& c) {
    if (b_counter != kHoldSteps) {
        c.set_color(eng::c_red);
        c.set_alpha(0.8);
        c.rect(0, 0, room_width(), room_height());
        c.set_alpha(1);
        c.set_font("fntTimer");
        c.set_halign(eng::HAlign::Center);
        c.set_valign(eng::VAlign::Middle);
        // Rounds up, so 59 steps left still reads 3 and 20 reads 1.
        int seconds = int(std::ceil(b_counter / 20.0));
        draw_outline_transformed(c, "Quitting level in:#" + std::to_string(seconds) + " seconds", room_width() / 2.0,
                                 room_height() / 2.0, 1.5);
        c.set_halign(eng::HAlign::Left);
        c.set_valign(eng::VAlign::Top);
        if (b_counter <= 0) goto_room("rmLevelSelect");
    }
    if (engine().view().angle != 0) engine().view().angle = 0;
    draw_self(c);
}

void ObjBack::room_end() {
    // still holding when the room ends for another reason: the level select wins
    if (b_counter < kHoldSteps) goto_room("rmLevelSelect");
}

}  // namespace grimbeak
