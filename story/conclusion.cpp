#include "story/conclusion.h"

#include "draw/outline.h"

namespace grimbeak {

namespace {
constexpr double kCaptionY = 290;
}

void ObjConclusionStandIn::touch_release(double, double) {
    input().clear();
    goto_room("rmMainMenu");
}

void ObjConclusionStandIn::draw(eng::Canvas& c) {
    c.set_font("fntStory");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Top);
    draw_outline1(c, "To be continued...", room_width() / 2.0, kCaptionY);
}

}  // namespace grimbeak
