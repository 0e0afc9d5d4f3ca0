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
    const std::string text = "Time: " + std::to_string(int(G().time));
    // the clock stands on a small wooden sign of one mid tone, so that it reads on every backdrop,
    // flash and darkening alike: the white rim and the black letters each stand out from the sign
    // by more than 4.5 : 1 (the sign's relative luminance is about 0.18)
    const double w = c.text_width(text), h = c.line_height();
    const double x0 = 10 - kSignPad, x1 = 10 + w + kSignPad, y0 = -kSignPad, y1 = h * kSignLine;
    const double r = (y1 - y0) / 2, cy = (y0 + y1) / 2;
    c.set_alpha(1);
    c.set_color(kSignEdge);
    c.rect(x0 - 2, y0 - 2, x1 + 2, y1 + 2);
    c.circle(x0, cy, r + 2);
    c.circle(x1, cy, r + 2);
    c.set_color(kSign);
    c.rect(x0, y0, x1, y1);
    c.circle(x0, cy, r);
    c.circle(x1, cy, r);
    draw_outline(c, text, 10, 0);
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
