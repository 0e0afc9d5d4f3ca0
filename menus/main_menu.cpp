#include "menus/main_menu.h"

#include <algorithm>

#include "core/levels.h"
#include "core/sfx.h"
#include "draw/outline.h"
#include "engine/log.h"
#include "menus/music.h"
#include "menus/parade.h"
#include "menus/save.h"
#include "menus/settings_screen.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprMusicOff{"sprMusicOff"};
constexpr int kArmTimer = 1;
constexpr double kTitleY = 5;
constexpr double kNoticeAboveBottom = 5;
constexpr const char* kMakersNotice = "Made by the Grimbeak developers";
constexpr const char* kSocialUrl = GRIMBEAK_SOCIAL_URL;
constexpr double kButtonInset = 10;       // the social-network button sits this far from the corner
constexpr double kSwitchAboveBottom = 60;
constexpr double kSwitchOffAlpha = 0.5;
constexpr double kMatchTimeUnset = 100;   // never shown
}  // namespace

void main_menu_room_start(eng::Engine& e) {
    Globals& g = e.user_as<Globals>();
    e.random().reseed_afresh();
    g.leftDraw = kChickenPicture;
    g.rightDraw = kChickenPicture;
    g.player_score = 0;
    g.cpu_score = 0;
    e.platform().set_power_saving(false);  // the screen stays on while the game runs
    // The level select reads this pair when it is created, so passing through the main menu makes
    // it reopen on its first entry. Both must be reset together, or the row would rest on a
    // different entry from the one that opens.
    g.item_default = 0;
    g.offset_default = 0;
    g.spawn_y = 0;
    g.time = kMatchTimeUnset;
}

// ---------------------------------------------------------------- objMainMenu

void ObjMainMenu::create() {
    load_scores(G());
    const double W = room_width();
    car.setup({.entries = int(kMenu.size()), .long_swipe = false, .last_offset = -W},
              W, room_height());
    set_timer(kArmTimer, Carousel::kArmSteps);
    G().t = 0;
    rng().reseed_afresh();
    make_parade(*this);
}

void ObjMainMenu::alarm(int n) {
    if (n == kArmTimer) car.can = 1;
}

void ObjMainMenu::key_press(eng::Key k) {
    // Down reaches the gear button below the entries, Up goes back to them. The move waits for
    // this step's other keys: a gamepad's south and east buttons send Up or Down together with
    // Confirm or Cancel, and those must act where the player stands.
    if (auto* gear = engine().first<ObjSettingsButton>()) {
        if (k == eng::Key::Down || k == eng::Key::Up) {
            gear_wish = k == eng::Key::Down ? 1 : -1;
            return;
        }
        if (k == eng::Key::Confirm || k == eng::Key::Cancel) gear_paired = true;
        if (gear->focused && k == eng::Key::Confirm) {
            gear->open();
            input().clear();
            return;
        }
        if (gear->focused && (k == eng::Key::Left || k == eng::Key::Right)) gear->focused = false;
    }
    switch (car.key_press(k)) {
        case Carousel::KeyAction::Slid: play_sfx(engine(), sfx::kSlide); break;
        case Carousel::KeyAction::Open: open_entry(); break;
        case Carousel::KeyAction::None: return;
    }
    input().clear();
}

void ObjMainMenu::step() {
    auto* gear = engine().first<ObjSettingsButton>();
    if (gear && gear_wish != 0 && !gear_paired && gear->focused != (gear_wish > 0)) {
        gear->focused = gear_wish > 0;
        play_sfx(engine(), sfx::kSlide);
    }
    gear_wish = 0;
    gear_paired = false;
}

void ObjMainMenu::touch_press(double tx, double) { car.touch_press(tx); }

void ObjMainMenu::touch_release(double tx, double ty) {
    const int before = car.menu_item;
    if (car.touch_release(tx, ty) == Carousel::Release::Tap) open_entry();
    else if (car.menu_item != before) play_sfx(engine(), sfx::kSlide);
    // the events of this step are already handed out, so the buttons still get their release
    input().clear();
}

void ObjMainMenu::open_entry() {
    play_sfx(engine(), sfx::kTap);
    switch (car.menu_item) {
        case 0: goto_room("rmLevelSelect"); break;
        case 1: goto_room("rmAbout"); break;
        default:
            // Set before the game is told to end, so that the last draw can show the message.
            quitting = true;
            eng::debug_log(kQuitMessage);
            engine().end_game();
            break;
    }
}

void ObjMainMenu::draw(eng::Canvas& c) {
    c.set_font("fntMenu");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Middle);
    double half_w = 0;  // the widest entry's half, with its one-pixel rim
    for (const char* entry : kMenu) half_w = std::max(half_w, c.text_width(entry) / 2 + 1);
    for (int k = 0; k < int(kMenu.size()); ++k) {
        c.set_alpha(car.opacity(k));
        draw_outline(c, kMenu[size_t(k)], car.shown_x(k, engine(), half_w), car.y);
    }
    c.set_alpha(1);
    c.set_font("fntCredits");
    c.set_halign(eng::HAlign::Left);
    c.set_valign(eng::VAlign::Top);
    const double line = c.line_height();  // one line of this font, as the text "yY" stands
    draw_outline(c, kMakersNotice, 0, room_height() - line - kNoticeAboveBottom);
    if (quitting) {
        c.set_font("fntNotice");
        c.set_halign(eng::HAlign::Center);
        c.set_valign(eng::VAlign::Middle);
        draw_outline(c, kQuitMessage, room_width() / 2.0, room_height() / 2.0);
        c.set_halign(eng::HAlign::Left);
        c.set_valign(eng::VAlign::Top);
    }
    G().t += 1;
    car.ease();
}

void ObjMainMenu::describe(eng::Fields& f) const { car.describe(f); }

// ---------------------------------------------------------------- objTitle

void ObjTitle::draw(eng::Canvas& c) {
    c.set_font("fntTimer");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Top);
    c.set_alpha(1);
    draw_outline(c, "Grimbeak", room_width() / 2.0, kTitleY);
    c.set_halign(eng::HAlign::Left);
}

// ---------------------------------------------------------------- objFacebook

void ObjFacebook::create() {
    spawn<ObjMusicSwitch>(x, y);
    spawn<ObjSettingsButton>(x, y);
    x = room_width() - kButtonInset;
    y = room_height() - kButtonInset;
}

// One string shared by the whole program, set from the build's value on the first call; writing
// through the reference changes what has_page() answers from then on.
std::string& ObjFacebook::page() {
    static std::string address = kSocialUrl;
    return address;
}

void ObjFacebook::touch_release_self() {
    if (!has_page()) return;
    engine().platform().open_url(page());
    // Opening the page also ends the game, so a touch on this button leaves it for good.
    engine().end_game();
}

void ObjFacebook::draw(eng::Canvas& c) {
    if (has_page()) draw_self(c);
}

// ---------------------------------------------------------------- objMusicSwitch

void ObjMusicSwitch::create() {
    x = room_width() - kButtonInset;
    y = room_height() - kSwitchAboveBottom;
}

void ObjMusicSwitch::touch_release_self() {
    eng::debug_log("Hey!");
    // Flips what music_on() reports, not the raw number, so any value it counts as off becomes 1.
    // The choice is saved at once, not on leaving the menu.
    G().play_music = music_on(G()) ? 0 : 1;
    save_music(G());
}

void ObjMusicSwitch::draw(eng::Canvas& c) {
    // Without a sprite of its own the switch draws nothing, not even the strike-through.
    if (!sprite_index) return;
    const bool on = music_on(G());
    c.sprite(*sprite_index, frame(), x, y, image_xscale, image_yscale, image_angle, image_blend,
             on ? 1.0 : kSwitchOffAlpha);
    // off: the faded note is struck through, at full strength so it reads on a phone
    if (!on) c.sprite(*sprMusicOff, 0, x, y, image_xscale, image_yscale, image_angle);
    c.set_alpha(1);
}

}  // namespace grimbeak
