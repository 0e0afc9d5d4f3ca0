#include "menus/about.h"

#include <algorithm>

#include "core/sfx.h"
#include "draw/outline.h"

namespace grimbeak {

namespace {
constexpr int kArmTimer = 0;

// The three credit blocks; '#' starts a line. The game credits its makers as a group and the
// libraries and fonts it is built with.
constexpr const char* kLeftBlock =
    "Programming:#The Grimbeak developers##Graphics:#The Grimbeak developers##Music:#The Grimbeak developers";
constexpr const char* kMiddleBlock =
    "Design:#The Grimbeak developers#Font:#Comic Neue#Leckerli One#Dosis";
constexpr const char* kRightBlock = "Special Thanks:#SDL2#SDL_image#SDL_ttf#SDL_mixer#fontconfig";

// one short line under the heading for what the game is built with
constexpr const char* kBuiltWith = "Made with SDL2 and its libraries, FreeType and the fonts Comic Neue, Leckerli One and Dosis";
constexpr double kBuiltWithDy = 30;
constexpr double kBlocksDy = 50;                                   // the blocks' tops below the base line
constexpr double kLeftDx = -270, kMiddleDx = -100, kRightDx = 70;  // their left edges from the centre
constexpr double kWrapWidth = 200, kLineSep = 18;
constexpr double kBackPictureDy = 190;

const eng::SpriteRef sprBack{"sprBack"};
}  // namespace

void ObjAbout::create() {
    const double W = room_width();
    car.setup({.entries = int(kMenu.size()), .long_swipe = false, .last_offset = -W / 2},
              W, room_height());
    set_timer(kArmTimer, Carousel::kArmSteps);
}

void ObjAbout::alarm(int n) {
    if (n == kArmTimer) car.can = 1;
}

void ObjAbout::back() {
    play_sfx(engine(), sfx::kTap);
    goto_room("rmMainMenu");
}

void ObjAbout::key_press(eng::Key k) {
    switch (car.key_press(k)) {
        case Carousel::KeyAction::Slid: play_sfx(engine(), sfx::kSlide); break;
        case Carousel::KeyAction::Open:
            if (car.menu_item == kBack) back();
            break;
        case Carousel::KeyAction::None: return;
    }
    input().clear();
}

void ObjAbout::key_release(eng::Key k) {
    if (k == eng::Key::Backspace || k == eng::Key::Cancel) back();
}

void ObjAbout::touch_press(double tx, double) { car.touch_press(tx); }

void ObjAbout::touch_release(double tx, double ty) {
    const int before = car.menu_item;
    const Carousel::Release r = car.touch_release(tx, ty);
    if (r == Carousel::Release::Tap && car.menu_item == kBack) back();
    else if (car.menu_item != before) play_sfx(engine(), sfx::kSlide);
    input().clear();
}

void ObjAbout::draw(eng::Canvas& c) {
    c.set_font("fntMenu");
    // the wider of the two names (with the one-pixel rim) and the back picture under "Back"
    const double half_w = std::max({c.text_width(kMenu[kCredits]) / 2 + 1, c.text_width(kMenu[kBack]) / 2 + 1,
                                    sprBack.get()->width / 2.0});
    const double x1 = car.shown_x(kCredits, engine(), half_w), x2 = car.shown_x(kBack, engine(), half_w);
    const double base = car.y;
    const double a1 = car.opacity(kCredits), a2 = car.opacity(kBack);
    c.set_alpha(a1);
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Middle);
    draw_outline(c, kMenu[kCredits], x1, base);
    // the columns fade and slide with "Credits"
    c.set_font("fntCredits");
    c.set_halign(eng::HAlign::Left);
    c.set_valign(eng::VAlign::Top);
    c.set_color(eng::c_black);
    c.text(x1 + kLeftDx, base + kBlocksDy, kLeftBlock, 1, 1, 0, kLineSep, kWrapWidth);
    c.text(x1 + kMiddleDx, base + kBlocksDy, kMiddleBlock, 1, 1, 0, kLineSep, kWrapWidth);
    c.text(x1 + kRightDx, base + kBlocksDy, kRightBlock, 1, 1, 0, kLineSep, kWrapWidth);
    c.set_font("fntNotice");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Middle);
    c.text(x1, base + kBuiltWithDy, kBuiltWith);
    c.set_alpha(a2);
    c.set_font("fntMenu");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Middle);
    draw_outline(c, kMenu[kBack], x2, base);
    c.sprite(*sprBack.get(), 0, x2, base + kBackPictureDy, 1, 1, 0, eng::c_white, 1);  // at the opacity set above
    c.set_alpha(1);
    c.set_halign(eng::HAlign::Left);
    c.set_valign(eng::VAlign::Top);
    car.ease();
}

void ObjAbout::describe(eng::Fields& f) const { car.describe(f); }

}  // namespace grimbeak
