#include "tutorial/lessons.h"

#include "core/player.h"
#include "tutorial/key_hint.h"
#include "tutorial/practice_fruit.h"

namespace grimbeak {

const std::array<ObjTutorial::Lesson, ObjTutorial::kLessonCount> ObjTutorial::kLessons{{
    {"Welcome to the tutorial!", MovesOn::Time},
    {"Move the character by tilting right/left", MovesOn::Time},
    {"Try moving the player all the way right", MovesOn::FarRight},
    {"Now all the way left", MovesOn::FarLeft},
    {"Swipe up to jump", MovesOn::Jumped},
    {"Your jumps get shorter if you jump in quick succession", MovesOn::Time},
    {"Try to collect food that falls", MovesOn::CaughtFood},
    {"Different foods have different point values", MovesOn::Time},
    {"Swipe down to duck", MovesOn::Ducked},
    {"You'll need to avoid various obstacles to beat your opponent", MovesOn::Time},
    {"You can quit by holding the back button on your phone!", MovesOn::Time},
    {"Good Luck!", MovesOn::Time},
}};

void ObjTutorial::create() { set_timer(0, kLessonSteps); }

// Timer 0 paces the lessons: a timed lesson moves on when it fires; a task is tested when it
// fires and again every few steps until it is done; the food lesson waits a whole lesson time
// between tests and drops a new fruit if none is falling.
void ObjTutorial::alarm(int n) {
    if (n != 0) return;
    if (moves_on() == MovesOn::CaughtFood && got_food == 0 && !exists<ObjTutorialFruit>())
        spawn<ObjTutorialFruit>(kFruitHideX, kFruitHideY);
    if (task_done()) {
        advance();
        return;
    }
    set_timer(0, moves_on() == MovesOn::CaughtFood ? kLessonSteps : kRetestSteps);
}

bool ObjTutorial::task_done() const {
    const ObjPlayer* p = first<ObjPlayer>();
    switch (moves_on()) {
        case MovesOn::Time: return true;
        case MovesOn::FarRight: return p && p->x >= kFarRight * room_width();
        case MovesOn::FarLeft: return p && p->x <= kFarLeft * room_width();
        case MovesOn::Jumped: return has_jumped == 1;
        case MovesOn::CaughtFood: return got_food == 1;
        case MovesOn::Ducked: return has_ducked == 1;
    }
    return false;
}

void ObjTutorial::advance() {
    if (lesson == kLessonCount - 1) {
        goto_room("rmLevelSelect");
        return;
    }
    lesson += 1;
    set_timer(0, kLessonSteps);
    if (moves_on() == MovesOn::CaughtFood) spawn<ObjTutorialFruit>(kFruitHideX, kFruitHideY);
}

// A jump or a duck counts only in its own lesson; a swipe or a key area releases the arrow as
// the finger lifts.
void ObjTutorial::key_release(eng::Key k) {
    if (k == eng::Key::Up && moves_on() == MovesOn::Jumped) has_jumped = 1;
    if (k == eng::Key::Down && moves_on() == MovesOn::Ducked) has_ducked = 1;
}

void ObjTutorial::draw(eng::Canvas& c) {
    const double cx = room_width() / 2.0, wrap = kWrapFraction * room_width();
    c.set_font("fntTimer");
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Top);
    c.set_color(eng::c_white);
    const double rim[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : rim) c.text(cx + d[0], kTextY + d[1], message(), 1, 1, 0, kLineSep, wrap);
    c.set_color(eng::c_black);
    c.text(cx, kTextY, message(), 1, 1, 0, kLineSep, wrap);
    c.set_halign(eng::HAlign::Left);
    if (shows_key_hints(engine().platform().os())) draw_key_hint(c, key_hint(lesson), cx, kTextY + kHintBelowText);
}

void ObjTutorial::describe(eng::Fields& f) const {
    f.num("step", lesson);
    f.num("has_jumped", has_jumped);
    f.num("has_ducked", has_ducked);
    f.num("got_food", got_food);
    f.str("message", message());
}

}  // namespace grimbeak
