#include "results/scales.h"

#include "draw/outline.h"

namespace grimbeak {

void ObjScaleStandIn::touch_release(double, double) {
    if (timer_running(0)) return;
    input().clear();
    goto_room("rmLevelSelect");
}

void ObjScaleStandIn::draw(eng::Canvas& c) {
    c.set_font("fntTimer");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Middle);
    const double W = room_width();
    draw_outline_transformed(c, "Weigh-in", W / 2, 90, 2);
    draw_outline(c, "Chicken: " + std::to_string(int(G().player_score)) + " kg", W / 4, 260);
    draw_outline(c, "Opponent: " + std::to_string(int(G().cpu_score)) + " kg", W * 3 / 4, 260);
    std::string verdict = G().player_score > G().cpu_score ? "You win!" : "You lose!";
    draw_outline_transformed(c, verdict, W / 2, 380, 1.5);
    if (!timer_running(0)) draw_outline(c, "Touch to continue", W / 2, 520);
}

}  // namespace grimbeak
