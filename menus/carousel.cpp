/*
 * Keeps a sliding row of menu entries. A swipe or key changes menu_item and target_offset at once,
 * while ease(), run from the owner's draw, brings current_offset after them step by step. setup()
 * has to come first, because the geometry divides by half of room_w and moves in halves of it.
 * Slides start only with can at 1, which the owner sets, and with the row at rest, so one slide
 * cannot begin in the middle of another.
 */
#include "menus/carousel.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/types.h"

namespace grimbeak {

void Carousel::setup(const CarouselSettings& s, double width, double height) {
    set = s;
    room_w = width;
    room_h = height;
    y = height - kBaseLineAboveBottom;
}

double Carousel::opacity(int k) const {
    const double half = room_w / 2;
    return std::max(0.0, 1 - kEdgeFade * std::fabs(entry_x(k) - half) / half);
}

double Carousel::shown_x(int k, const eng::Engine& e, double half_w) const {
    constexpr double kClear = 4;        // between a neighbour and the screen's edge
    constexpr double kLeastShare = 0.5;  // no screen comes near this; it keeps the row a row
    const double mid = room_w / 2;
    double left = 0, right = 0, top = 0;
    e.display_to_room(0, 0, left, top);
    e.display_to_room(e.display_width() > 0 ? e.display_width() : e.view().w, 0, right, top);
    // With 19 px shown beyond a 600 px room and half_w at 50, reach is 319 - 50 - 4 = 265. A
    // neighbour centred on 600 is then drawn at 565 and ends at 615, 4 px inside the screen.
    const double reach = std::min(mid - left, right - mid) - half_w - kClear;
    const double share = std::clamp(reach / mid, kLeastShare, 1.0);
    return mid + (entry_x(k) - mid) * share;
}

Carousel::Release Carousel::touch_release(double tx, double ty) {
    const double d = std::fabs(xx - tx);
    const bool left = xx > tx;
    const bool long_move = set.long_swipe && d >= kLongSwipe;
    if (can == 1 && d >= kShortSwipe && !long_move) {
        // a swipe while the row still moves is dropped, not queued
        if (at_rest()) left ? advance() : go_back();
        return Release::Swipe;
    }
    if (can == 1 && long_move) {
        if (at_rest()) jump(left);
        return Release::Swipe;
    }
    // a tap anywhere else, on a neighbouring entry too, does nothing
    if (eng::point_distance(tx, ty, room_w / 2, room_h / 2) < kTapRadius) return Release::Tap;
    return Release::None;
}

Carousel::KeyAction Carousel::key_press(eng::Key k) {
    switch (k) {
        case eng::Key::Left:
        case eng::Key::Right:
            if (can != 1 || !at_rest()) return KeyAction::None;
            k == eng::Key::Right ? advance() : go_back();
            return KeyAction::Slid;
        // Confirm waits for neither can nor rest: menu_item already names the entry the row is
        // heading for.
        case eng::Key::Confirm: return KeyAction::Open;
        default: return KeyAction::None;
    }
}

void Carousel::advance() {
    if (menu_item == last()) {
        menu_item = 0;
        target_offset = 0;
    } else {
        menu_item += 1;
        target_offset -= room_w / 2;
    }
}

void Carousel::go_back() {
    if (menu_item == 0) {
        menu_item = last();
        target_offset = set.last_offset;
    } else {
        menu_item -= 1;
        target_offset += room_w / 2;
    }
}

void Carousel::jump(bool left) {
    if (left) {
        // With twelve entries, 8 still jumps to 11, while 9 and 10 stop at the last: a long swipe
        // does not wrap.
        if (menu_item < last() - (kLongJump - 1)) {
            menu_item += kLongJump;
            target_offset -= kLongJump * room_w / 2;
        } else {
            menu_item = last();
            target_offset = set.last_offset;
        }
    } else {
        if (menu_item > kLongJump - 1) {
            menu_item -= kLongJump;
            target_offset += kLongJump * room_w / 2;
        } else {
            menu_item = 0;
            target_offset = 0;
        }
    }
}

void Carousel::ease() {
    if (current_offset > target_offset) current_offset -= (current_offset - target_offset) * kEaseShare;
    else if (current_offset < target_offset) current_offset += (target_offset - current_offset) * kEaseShare;
    // at_rest() compares exactly, so shrinking by fifths needs this snap to finish. A 300 px slide
    // ends on step 21, with under 2.8 px left.
    if (std::fabs(target_offset - current_offset) < kSnap) current_offset = target_offset;
}

void Carousel::describe(eng::Fields& f) const {
    f.num("can", can);
    f.num("xx", xx);
    f.num("menu_item", menu_item);
    f.num("target_offset", target_offset);
    f.num("current_offset", current_offset);
}

}  // namespace grimbeak
