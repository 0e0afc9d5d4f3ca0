/*
 * Draws a centred one-line notice and goes back to the level select when Backspace or a touch is
 * released.
 */
#include "menus/tutorial_stand_in.h"

#include "draw/outline.h"

namespace grimbeak {

void ObjTutorialStandIn::key_release(eng::Key k) {
    if (k == eng::Key::Backspace) goto_room("rmLevelSelect");
}

void ObjTutorialStandIn::touch_release(double, double) {
    input().clear();
    goto_room("rmLevelSelect");
}

void ObjTutorialStandIn::draw(eng::Canvas& c) {
    c.set_font("fntTimer");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Middle);
    draw_outline(c, "Tutorial coming soon", room_width() / 2.0, room_height() / 2.0);
    // Alignment is set on the canvas, so it returns to left and top for later drawing.
    c.set_halign(eng::HAlign::Left);
    c.set_valign(eng::VAlign::Top);
}

}  // namespace grimbeak
