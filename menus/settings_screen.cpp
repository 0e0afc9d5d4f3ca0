#include "menus/settings_screen.h"

#include <algorithm>
#include <cmath>

#include "core/sfx.h"
#include "draw/outline.h"
#include "menus/save_settings.h"

namespace grimbeak {

namespace {
constexpr double kTitleY = 26;
constexpr double kFirstRowY = 121, kRowSep = 31;  // the rows stand on the notice paper
constexpr double kNameX = 120;                        // names left-aligned here
constexpr double kValueX = 410, kArrowDx = 78;        // values centred here, arrows either side
constexpr double kRowHalf = kRowSep / 2;
constexpr double kArrowScale = 1.4;
constexpr double kArrowReach = 40;                    // a tap this near an arrow's centre takes it
constexpr double kBandLeft = 90, kBandRight = 510;    // the chosen row's band
constexpr double kGearGap = 12;  // between the gear and the music switch below it
constexpr double kButtonInset = 10, kSwitchAboveBottom = 60, kButtonSize = 48;
const eng::Color kBand{255, 210, 63};  // the chosen row's band, in the badge yellow
const eng::Color kOutline{43, 29, 22};
constexpr int kSettingsBuzz = 33;  // switching vibration on gives a taste of it

bool is_switch(ObjSettings::Row r) {
    return r == ObjSettings::kVibration || r == ObjSettings::kCalm || r == ObjSettings::kSteering ||
           r == ObjSettings::kFullscreen;
}
}  // namespace

bool& ObjSettings::browser() {
#ifdef __EMSCRIPTEN__
    static bool b = true;
#else
    static bool b = false;
#endif
    return b;
}

std::vector<ObjSettings::Row> ObjSettings::rows() {
    return {kMusic, kEffects, kVibration, kCalm, browser() ? kSteering : kFullscreen, kBack};
}

const char* ObjSettings::row_name(Row r) {
    switch (r) {
        case kMusic: return "Music";
        case kEffects: return "Effects";
        case kVibration: return "Vibration";
        case kCalm: return "Calm screen";
        case kSteering: return "Steering";
        case kFullscreen: return "Fullscreen";
        case kBack: return "Back";
    }
    return "";
}

std::string ObjSettings::row_value(Row r) const {
    const Settings& s = G().settings;
    auto vol = [](int v) { return v <= 0 ? std::string("Off") : std::to_string(v) + "%"; };
    switch (r) {
        case kMusic: return vol(s.music_volume);
        case kEffects: return vol(s.effects_volume);
        case kVibration: return s.vibration ? "On" : "Off";
        case kCalm: return s.calm_screen ? "On" : "Off";
        case kSteering: return s.steer_buttons ? "Buttons" : "Tilt";
        case kFullscreen: return engine().platform().fullscreen() ? "On" : "Off";
        case kBack: return "";
    }
    return "";
}

void ObjSettings::create() { selected = 0; }

double ObjSettings::row_y(int index) const { return kFirstRowY + index * kRowSep; }

void ObjSettings::back() {
    play_sfx(engine(), sfx::kTap);
    goto_room("rmMainMenu");
}

void ObjSettings::change(Row r, int dir) {
    Settings& s = G().settings;
    auto step = [dir](int& v) {
        v = std::clamp(v + dir * Settings::kVolumeStep, 0, Settings::kFullVolume);
    };
    switch (r) {
        case kMusic: step(s.music_volume); break;
        case kEffects: step(s.effects_volume); break;
        case kVibration: s.vibration = !s.vibration; break;
        case kCalm: s.calm_screen = !s.calm_screen; break;
        case kSteering: s.steer_buttons = !s.steer_buttons; break;
        case kFullscreen:
            s.fullscreen = !engine().platform().fullscreen();
            engine().platform().set_fullscreen(s.fullscreen);
            break;
        case kBack: back(); return;
    }
    save_settings(engine());
    play_sfx(engine(), sfx::kSlide);  // after the change: the effects volume is heard as it now is
    if (r == kVibration && s.vibration) engine().haptics().play(kSettingsBuzz);
}

void ObjSettings::key_press(eng::Key k) {
    const std::vector<Row> rs = rows();
    switch (k) {
        // a row up or down waits for the step's other keys (see step)
        case eng::Key::Up: move_wish = -1; return;
        case eng::Key::Down: move_wish = 1; return;
        case eng::Key::Cancel: paired = true; return;
        case eng::Key::Left: if (rs[size_t(selected)] != kBack) change(rs[size_t(selected)], -1); break;
        case eng::Key::Right: if (rs[size_t(selected)] != kBack) change(rs[size_t(selected)], +1); break;
        case eng::Key::Confirm:
            paired = true;
            if (is_switch(rs[size_t(selected)]) || rs[size_t(selected)] == kBack) change(rs[size_t(selected)], +1);
            break;
        default: return;
    }
    input().clear();
}

// A gamepad's south and east buttons send Up or Down together with Confirm or Cancel: then only
// the Confirm or Cancel counts, on the row the player stands on.
void ObjSettings::step() {
    const int n = int(rows().size());
    if (move_wish != 0 && !paired) {
        selected = (selected + move_wish + n) % n;
        play_sfx(engine(), sfx::kSlide);
    }
    move_wish = 0;
    paired = false;
}

void ObjSettings::key_release(eng::Key k) {
    if (k == eng::Key::Backspace || k == eng::Key::Cancel) back();
}

bool ObjSettings::row_at(double px, double py, int& index, int& side) const {
    const int n = int(rows().size());
    for (int i = 0; i < n; ++i) {
        if (std::fabs(py - row_y(i)) > kRowHalf) continue;
        if (px < kBandLeft - kArrowReach / 2 || px > kBandRight + kArrowReach / 2) return false;
        index = i;
        side = std::fabs(px - (kValueX - kArrowDx)) < kArrowReach ? -1 : std::fabs(px - (kValueX + kArrowDx)) < kArrowReach ? 1 : 0;
        return true;
    }
    return false;
}

void ObjSettings::touch_press(double tx, double ty) {
    press_x_ = tx;
    press_y_ = ty;
}

void ObjSettings::touch_release(double tx, double ty) {
    int index = 0, side = 0, press_index = -1, press_side = 0;
    // a tap: pressed and released on the same row (a slide off it is no tap)
    if (row_at(tx, ty, index, side) && row_at(press_x_, press_y_, press_index, press_side) && press_index == index) {
        selected = index;
        const Row r = rows()[size_t(index)];
        if (r == kBack) back();
        else if (side != 0) change(r, side);
        else if (is_switch(r)) change(r, +1);
    }
    press_x_ = press_y_ = -1;
    input().clear();
}

void ObjSettings::draw(eng::Canvas& c) {
    c.set_alpha(1);
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Middle);
    c.set_font("fntMenu");
    draw_outline(c, "Settings", room_width() / 2.0, kTitleY);
    const std::vector<Row> rs = rows();
    for (int i = 0; i < int(rs.size()); ++i) {
        const Row r = rs[size_t(i)];
        const double ry = row_y(i);
        if (i == selected) {
            c.set_color(kBand);
            c.set_alpha(0.55);
            c.rect(kBandLeft, ry - kRowHalf + 2, kBandRight, ry + kRowHalf - 2);
            c.set_alpha(1);
        }
        c.set_font("fntMenu");
        if (r == kBack) {
            c.set_halign(eng::HAlign::Center);
            draw_outline(c, row_name(r), room_width() / 2.0, ry);
            continue;
        }
        c.set_halign(eng::HAlign::Left);
        draw_outline(c, row_name(r), kNameX, ry);
        c.set_halign(eng::HAlign::Center);
        draw_outline(c, row_value(r), kValueX, ry);
        draw_outline_transformed(c, "<", kValueX - kArrowDx, ry, kArrowScale);
        draw_outline_transformed(c, ">", kValueX + kArrowDx, ry, kArrowScale);
    }
    c.set_halign(eng::HAlign::Left);
    c.set_valign(eng::VAlign::Top);
}

void ObjSettings::describe(eng::Fields& f) const {
    const Settings& s = G().settings;
    f.num("selected", selected);
    f.num("music_volume", s.music_volume);
    f.num("effects_volume", s.effects_volume);
    f.num("vibration", s.vibration);
    f.num("calm_screen", s.calm_screen);
    f.num("steer_buttons", s.steer_buttons);
}

// ---------------------------------------------------------------- objSettingsButton

void ObjSettingsButton::create() {
    // above the music switch, in its column: clear of the parade's chicken, who runs about 5/6 of the
    // way across just left of the switch, and still below the menu's row
    x = room_width() - kButtonInset;
    y = room_height() - kSwitchAboveBottom - kButtonSize - kGearGap;
}

void ObjSettingsButton::open() {
    play_sfx(engine(), sfx::kTap);
    goto_room("rmSettings");
}

void ObjSettingsButton::touch_release_self() { open(); }

void ObjSettingsButton::draw(eng::Canvas& c) {
    draw_self(c);
    if (!focused) return;
    // a ring in the badge yellow between two dark lines, so it reads on grass and on sky
    const double cx = x - kButtonSize / 2, cy = y - kButtonSize / 2, r = kButtonSize / 2;
    c.set_alpha(1);
    c.set_color(kOutline);
    c.circle(cx, cy, r + 1.5, true);
    c.circle(cx, cy, r + 6.5, true);
    c.set_color(kBand);
    for (double d = 2.5; d < 6.5; d += 1) c.circle(cx, cy, r + d, true);
}

}  // namespace grimbeak
