#include "core/walk_on.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/player.h"
#include "draw/outline.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprChickenStand{"sprChickenStand"}, sprChickenWalkR{"sprChickenWalkR"},
    sprFoodMenu{"sprFoodMenu"}, sprKangaStand{"sprKangaStand"}, sprKangaWalkL{"sprKangaWalkL"};

// the food guide's rows, relative to the room's centre line
constexpr double kRowDx = -60, kRowTwoY = 200, kRowThreeY = 300, kRowFourY = 400;
constexpr double kPanelDx = -200, kPanelY = 150, kRowTextDx = 100;

// Where a walk-on is drawn while it walks in from `start` to `stop`. A screen so wide that the
// start, 300 px outside the room, is in sight (32:9 shows room x -538 .. 1738) would show it
// standing there at the first step: the walk is drawn stretched away from the stop point so that
// it begins beyond the screen's edge, and it arrives at the same step, walking faster. Only the
// drawing moves: the walk-on's own place, and with it everything that plays, stays as it is.
double walk_in_x(const eng::Instance& w, double start, double stop) {
    const eng::Sprite* s = w.sprite_index;
    if (!s || (w.x - stop) * (start - stop) < 0.5) return w.x;  // arrived
    double left = 0, right = 0, y = 0;
    w.engine().display_to_room(0, 0, left, y);
    w.engine().display_to_room(w.engine().display_width(), 0, right, y);
    // out of sight from the first step on (the kangaroo's hops cover less ground a step than this)
    constexpr double kFirstStep = 30;
    const bool from_left = start < stop;
    const double edge = from_left ? left - (s->width - s->origin_x) : right + s->origin_x;
    const double first = from_left ? start + kFirstStep : start - kFirstStep;
    return stop + (w.x - stop) * std::max(1.0, (edge - stop) / (first - stop));
}
}  // namespace

// ---------------------------------------------------------------- the chicken's walk-on

void ObjChickenWalkOn::create() {
    sprite_index = sprChickenWalkR;
    image_speed = 0.25;
    x = -kWalkOnOutside;
    hspeed = kWalkOnSpeed;
    if (exists<ObjTimeUp>()) {
        instance_destroy();
        return;
    }
    if (auto* p = first<ObjPlayer>()) p->scl = 1;  // a size power-up ends at re-entry
}

void ObjChickenWalkOn::step() {
    // This is an exact comparison, so the way from -kWalkOnOutside to this point must be a whole
    // number of kWalkOnSpeed steps, or the chicken walks past. The opponents' stop at two thirds
    // follows the same rule.
    if (x == room_width() / 3.0) {
        hspeed = 0;
        // x stays at the stopping point from now on, so the sprite doubles as a flag: without this
        // test the timer would be set anew at every step and never run out.
        if (sprite_index != sprChickenStand.get()) {
            sprite_index = sprChickenStand;
            set_timer(0, exists<ObjPlayer>() ? kReEntrySteps : kFirstEntrySteps);
        }
    }
    if (exists<ObjTimeUp>()) instance_destroy();
}

void ObjChickenWalkOn::alarm(int n) {
    if (n != 0) return;
    // A player that already exists was knocked out. It keeps hurt at 1 after it reappears, until
    // its own alarm 1 clears it kGraceSteps later.
    if (auto* p = first<ObjPlayer>()) {
        p->x = x;
        p->y = y;
        p->visible = true;
        p->hurt = 1;
        p->set_timer(1, kGraceSteps);
    } else {
        spawn<ObjPlayer>(x, y);
    }
    // The walk-on has to go now, because ObjPlayer::step hides the chicken for as long as one
    // exists.
    instance_destroy();
}

void ObjChickenWalkOn::draw(eng::Canvas& c) {
    const double at = walk_in_x(*this, -kWalkOnOutside, room_width() / 3.0);
    c.sprite(*sprite_index, frame(), at, y, 1, 1, 0, eng::c_white, exists<ObjPlayer>() ? 0.5 : 1.0);
}

// ---------------------------------------------------------------- the opponents' walk-ons

const Level& ObjOpponentWalkOn::lvl() const {
    // The object's own kind name selects its row, so one class can serve several opponents; a kind
    // found in no row falls back to level 1.
    for (const auto& l : levels())
        if (kind->name() == l.walk_on) return l;
    return level(1);
}

void ObjOpponentWalkOn::create() {
    const Level& l = lvl();
    set_sprite(l.walk_sprite);
    if (l.walk_on_anim != 1.0) image_speed = l.walk_on_anim;
    // In a room 640 px high the second choice gives 575.
    y = l.walk_on_height == WalkOnHeight::SpawnY ? G().spawn_y : room_height() - 65.0;
    x = room_width() + kWalkOnOutside;
    hspeed = -kWalkOnSpeed;
}

void ObjOpponentWalkOn::step() {
    if (x == room_width() * 2 / 3.0) {
        hspeed = 0;
        const eng::Sprite* stand = eng::SpriteStore::get().require(lvl().stand_sprite);
        if (sprite_index != stand) {
            sprite_index = stand;
            spawn<ObjGetReady>(x, y);
            set_timer(0, kMatchStartSteps);
        }
    }
}

void ObjOpponentWalkOn::draw(eng::Canvas& c) {
    if (!sprite_index) return;
    const double at = walk_in_x(*this, room_width() + kWalkOnOutside, room_width() * 2 / 3.0);
    c.sprite(*sprite_index, frame(), at, y, image_xscale, image_yscale, image_angle, image_blend, image_alpha);
}

void ObjOpponentWalkOn::alarm(int n) {
    if (n == 0) start_match();
}

// Kinds that are not registered are skipped by spawn(), and the rest start at the spot where the
// opponent stopped.
void ObjOpponentWalkOn::start_match() {
    // the objects of the level's row that exist so far, in the row's order
    for (const char* k : lvl().match_objects) spawn(k, x, y);
    instance_destroy();
}

void ObjKangarooWalkOn::create() {
    sprite_index = sprKangaWalkL;
    image_speed = 0.25;
    x = room_width() + kWalkOnOutside;
    y = room_height() - 65.0;
    path_start(engine().find_path("pthKangaEnter"), kPathSpeed, eng::PathEnd::Stop, false);
}

void ObjKangarooWalkOn::step() {
    if (path() != nullptr) return;  // still hopping in
    if (sprite_index != sprKangaStand.get()) {
        sprite_index = sprKangaStand;
        spawn<ObjGetReady>(x, y);
    }
    // The start waits for the chicken: the timer is set only once a player exists, and the
    // timer_running test keeps later steps from setting it again.
    if (exists<ObjPlayer>() && !timer_running(0)) set_timer(0, kStartAfterChicken);
}

eng::Path kanga_enter_path() {
    // five hops from (W + 300, H - 65) to the stand point (2W / 3, 605) of a 1200 x 640 room
    eng::Path p;
    p.name = "pthKangaEnter";
    const double x0 = kLevelRoomWidth + kWalkOnOutside, y0 = kLevelRoomHeight - 65.0;
    const double x1 = kLevelRoomWidth * 2 / 3.0, y1 = 605;
    const int hops = 5, per_hop = 8;
    for (int h = 0; h < hops; ++h)
        for (int i = 0; i < per_hop; ++i) {
            // t runs over the whole way and local over one hop. The lift is 0 at take-off and 90
            // px halfway: in the first hop at i = 4, t is 0.1, the base is 575 + 3 = 578 and the
            // point lies at 488.
            double t = (h + double(i) / per_hop) / hops;
            double local = double(i) / per_hop;
            double px = x0 + (x1 - x0) * t, base = y0 + (y1 - y0) * t;
            p.points.push_back({px, base - 90 * 4 * local * (1 - local)});
        }
    // The loop ends at t = 0.975, so the stand point itself is added to make the last hop land
    // exactly there.
    p.points.push_back({x1, y1});
    return p;
}

// ---------------------------------------------------------------- Get Ready! and the food guide

void ObjGetReady::draw(eng::Canvas& c) {
    c.set_font("fntTimer");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Middle);
    draw_outline_transformed(c, "Get Ready!", room_width() / 2.0, 100, 3);
    if (exists<ObjDrawer>()) instance_destroy();
}

void ObjFoodGuide::create() {
    // In a room 1200 px wide the dishes stand at x = 540, on a panel placed at 400, with their
    // text from 640.
    const double cx = room_width() / 2.0 + kRowDx;
    spawn<ObjTwoPoints>(cx, kRowTwoY);
    spawn<ObjThreePoints>(cx, kRowThreeY);
    spawn<ObjFourPoints>(cx, kRowFourY);
}

void ObjFoodGuide::step() {
    if (exists<ObjGetReady>()) instance_destroy();
}

// The rows are objects of their own and would stay on screen if the guide did not remove them.
void ObjFoodGuide::destroy() {
    destroy_all<ObjTwoPoints>();
    destroy_all<ObjThreePoints>();
    destroy_all<ObjFourPoints>();
}

void ObjFoodGuide::draw(eng::Canvas& c) {
    c.sprite(*sprFoodMenu, 0, room_width() / 2.0 + kPanelDx, kPanelY);
}

void ObjPointsRow::draw(eng::Canvas& c) {
    draw_self(c);
    c.set_font("fntTimer");
    c.set_halign(eng::HAlign::Left);
    c.set_valign(eng::VAlign::Middle);
    draw_outline(c, text(), x + kRowTextDx, y);
}

void ObjTwoPoints::create() { pick_two_sprite(*this); }
void ObjThreePoints::create() { pick_three_sprite(*this); }
void ObjFourPoints::create() { pick_four_sprite(*this); }

// In rmShark this gives sprWatermelon; in a room that belongs to no level the object keeps the
// sprite it has.
void pick_two_sprite(GameObject& self) {
    if (const Level* l = level_by_room(self.engine().room_name())) self.set_sprite(l->food2);
}
void pick_three_sprite(GameObject& self) {
    if (const Level* l = level_by_room(self.engine().room_name())) self.set_sprite(l->food3);
}
void pick_four_sprite(GameObject& self) {
    if (const Level* l = level_by_room(self.engine().room_name())) self.set_sprite(l->food4);
}

}  // namespace grimbeak
