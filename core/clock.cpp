#include "core/clock.h"

#include <algorithm>

#include "core/sfx.h"
#include "draw/outline.h"

namespace grimbeak {

namespace {
std::vector<std::string>& time_up_kinds() {
    static std::vector<std::string> kinds;
    return kinds;
}
}  // namespace

void end_at_time_up(const std::string& kind_name) {
    auto& kinds = time_up_kinds();
    if (std::find(kinds.begin(), kinds.end(), kind_name) == kinds.end()) kinds.push_back(kind_name);
}

const std::vector<std::string>& ended_at_time_up() { return time_up_kinds(); }

void ObjDrawer::create() {
    G().time = kMatchSeconds;
    set_timer(0, kStepsPerSecond);
}

void ObjDrawer::alarm(int n) {
    if (n != 0) return;
    G().time -= 1;
    set_timer(0, kStepsPerSecond);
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
    for (const std::string& name : ended_at_time_up()) destroy_all(name);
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
