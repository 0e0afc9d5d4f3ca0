#include "menus/level_select.h"

#include "core/levels.h"
#include "draw/outline.h"

namespace grimbeak {

namespace {
constexpr double kTop = 70, kRowH = 48, kColW = 300;
}

void ObjLevelSelectStandIn::touch_release(double tx, double ty) {
    int col = int(tx / kColW), row = int((ty - kTop) / kRowH);
    if (ty < kTop || col < 0 || col > 1 || row < 0 || row > 4) return;
    int n = col * 5 + row + 1;
    input().clear();
    G().level_num = n;
    goto_room(level(n).room);
}

void ObjLevelSelectStandIn::draw(eng::Canvas& c) {
    c.set_font("fntMenu");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Middle);
    draw_outline(c, "Choose a level", room_width() / 2.0, 30);
    c.set_font("fntNotice");
    for (int n = 1; n <= kLevelCount; ++n) {
        int col = (n - 1) / 5, row = (n - 1) % 5;
        draw_outline(c, std::to_string(n) + ". " + level(n).title, col * kColW + kColW / 2, kTop + row * kRowH + kRowH / 2);
    }
}

}  // namespace grimbeak
