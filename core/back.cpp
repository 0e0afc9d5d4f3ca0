/*
 * Counts down while backspace or a finger is held and refills the counter on release, so only an
 * unbroken hold quits. The input handlers just change the counter; the drawing code shows the
 * countdown and also makes the room change at zero. If the room ends part-way through a hold, the
 * level select replaces the destination.
 */
#include "core/back.h"

#include <cmath>

#include "draw/outline.h"

namespace grimbeak {

void ObjBack::create() {
    image_speed = 0;
    image_index = engine().platform().os() == eng::OsKind::Android ? 1 : 0;
    b_counter = kHoldSteps;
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
        // Rounds up, so 59 steps left (2.95) reads 3 and 40 reads 2.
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
