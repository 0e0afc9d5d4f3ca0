#include "menus/level_select.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/levels.h"
#include "core/sfx.h"
#include "draw/outline.h"
#include "engine/log.h"
#include "menus/menus.h"
#include "menus/save.h"

namespace grimbeak {

namespace {
constexpr int kArmTimer = 0, kBackCheckTimer = 1;
// The resting offset of "Back", -11 x W / 2, fixed for the room's width of 600.
constexpr double kBackOffset = -3300;
static_assert(kBackOffset == -ObjLevelSelect::kBack * kMenuRoomWidth / 2.0);

// below the base line: the picture, the entry's name, the high score
constexpr double kPictureDy = 130, kNameDy = 140, kScoreDy = 170;
constexpr int kUnlockedFrame = 0, kLockedFrame = 1;

const eng::SpriteRef sprBack{"sprBack"};
// the tutorial's picture, then the ten opponents' (frame 0 unlocked, frame 1 locked)
const eng::SpriteRef kPictures[kLevelCount + 1] = {
    eng::SpriteRef{"sprQuestion"}, eng::SpriteRef{"sprEagle"},    eng::SpriteRef{"sprShark"},
    eng::SpriteRef{"sprCamel"},    eng::SpriteRef{"sprPenguin"},  eng::SpriteRef{"sprKangaroo"},
    eng::SpriteRef{"sprElephant"}, eng::SpriteRef{"sprPanda"},    eng::SpriteRef{"sprMonkey"},
    eng::SpriteRef{"sprBull"},     eng::SpriteRef{"sprLion"}};

std::string score_text(double high) { return "High Score: " + std::to_string(std::lround(high)); }
}  // namespace

void ObjLevelSelect::create() {
    back_pressed = 3;
    car.setup({.entries = kEntries, .long_swipe = true, .last_offset = kBackOffset},
              room_width(), room_height());
    car.menu_item = int(G().item_default);
    car.target_offset = G().offset_default;
    car.current_offset = 0;  // the row slides from the first entry to the remembered one
    load_cutscene(G());
    load_scores(G());
    set_timer(kArmTimer, Carousel::kArmSteps);
}

void ObjLevelSelect::alarm(int n) {
    if (n == kArmTimer) car.can = 1;
    if (n == kBackCheckTimer)
        back_pressed = input().held(eng::Key::Backspace) || input().held(eng::Key::Cancel) ? 1 : 0;
}

void ObjLevelSelect::room_start() { set_timer(kBackCheckTimer, 1); }

void ObjLevelSelect::key_press(eng::Key k) {
    switch (car.key_press(k)) {
        case Carousel::KeyAction::Slid: play_sfx(engine(), sfx::kSlide); break;
        case Carousel::KeyAction::Open: open_entry(); break;
        case Carousel::KeyAction::None: return;
    }
    input().clear();
}

// Backspace, Escape and a gamepad's east button go back to the main menu
void ObjLevelSelect::key_release(eng::Key k) {
    if (k != eng::Key::Backspace && k != eng::Key::Cancel) return;
    if (back_pressed == 0) {
        play_sfx(engine(), sfx::kTap);
        goto_room("rmMainMenu");
        return;
    }
    // the back key was still held on arrival (a level quit by holding it): only the next release leaves
    back_pressed = 0;
    input().clear();
}

void ObjLevelSelect::touch_press(double tx, double) { car.touch_press(tx); }

void ObjLevelSelect::touch_release(double tx, double ty) {
    const int before = car.menu_item;
    if (car.touch_release(tx, ty) == Carousel::Release::Tap) open_entry();
    else if (car.menu_item != before) play_sfx(engine(), sfx::kSlide);
    input().clear();
}

void ObjLevelSelect::open_entry() {
    const int item = car.menu_item;
    G().level_num = item;
    eng::debug_log("LEVEL = " + std::to_string(item));
    const char* to = item == kBack       ? "rmMainMenu"
                     : item == kTutorial ? "rmTutorial"
                     : G().unlocked[size_t(item)] == 1 ? level(item).room
                                                        : nullptr;
    if (!to) return;  // a locked level: nothing else happens, not even a sound
    play_sfx(engine(), sfx::kTap);
    goto_room(to);
}

void ObjLevelSelect::draw(eng::Canvas& c) {
    c.set_font("fntNotice");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Top);
    const double base = car.y;
    // the widest entry's half: its picture, or its name or high score with the one-pixel rim
    double half_w = 0;
    for (int k = 0; k < kEntries; ++k) {
        const eng::Sprite* picture = k == kBack ? sprBack.get() : kPictures[k].get();
        half_w = std::max({half_w, c.text_width(kMenu[size_t(k)]) / 2 + 1, picture->width / 2.0});
        if (k != kTutorial && k != kBack)
            half_w = std::max(half_w, c.text_width(score_text(G().high[size_t(k)])) / 2 + 1);
    }
    for (int k = 0; k < kEntries; ++k) {
        const double ex = car.shown_x(k, engine(), half_w), alpha = car.opacity(k);
        c.set_alpha(alpha);
        if (k == kTutorial || k == kBack) {
            // the drawing opacity set above is the entry's; the sprite adds none of its own
            c.sprite(*(k == kBack ? sprBack.get() : kPictures[0].get()), 0, ex, base + kPictureDy, 1, 1, 0, eng::c_white, 1);
            draw_outline(c, kMenu[size_t(k)], ex, base + kNameDy);
            continue;
        }
        const bool open = G().unlocked[size_t(k)] == 1;
        c.sprite(*kPictures[k].get(), open ? kUnlockedFrame : kLockedFrame, ex, base + kPictureDy, 1, 1, 0, eng::c_white, 1);
        draw_outline(c, open ? kMenu[size_t(k)] : "???", ex, base + kNameDy);
        draw_outline(c, score_text(G().high[size_t(k)]), ex, base + kScoreDy);
    }
    c.set_alpha(1);
    c.set_halign(eng::HAlign::Left);
    c.set_valign(eng::VAlign::Top);
    car.ease();
}

void ObjLevelSelect::room_end() {
    G().item_default = car.menu_item;
    G().offset_default = car.target_offset;
}

void ObjLevelSelect::describe(eng::Fields& f) const {
    f.num("back_pressed", back_pressed);
    car.describe(f);
}

}  // namespace grimbeak
