/*
 * Feeds scripted input to the engine one step at a time. before_step hands the events that are due
 * to inject, settles the tilt from the held arrows, lets the built-in player steer after the
 * script, and then counts the step.
 */
#include "game/driver.h"

namespace grimbeak {

void inject(eng::Engine& e, const ScriptEvent& ev) {
    auto& in = e.input();
    double dx, dy;
    switch (ev.kind) {
        case ScriptEvent::Press: in.raw_key(ev.key, true); break;
        case ScriptEvent::Release: in.raw_key(ev.key, false); break;
        case ScriptEvent::Tilt: in.set_tilt(ev.a); break;
        case ScriptEvent::TouchDown: e.room_to_display(ev.a, ev.b, dx, dy); in.raw_touch_down(dx, dy); break;
        case ScriptEvent::TouchMove: e.room_to_display(ev.a, ev.b, dx, dy); in.raw_touch_move(dx, dy); break;
        case ScriptEvent::TouchUp: e.room_to_display(ev.a, ev.b, dx, dy); in.raw_touch_up(dx, dy); break;
    }
}

void PlayDriver::before_step(eng::Engine& e) {
    // Events go in list order, so an early one placed behind a later one waits for it.
    while (next_ < script_.size() && script_[next_].step <= step_) {
        const ScriptEvent& ev = script_[next_++];
        inject(e, ev);
        const bool down = ev.kind == ScriptEvent::Press;
        if (ev.kind == ScriptEvent::Tilt) tilt_ = ev.a;
        if ((down || ev.kind == ScriptEvent::Release) && ev.key == eng::Key::Left) left_ = down;
        if ((down || ev.kind == ScriptEvent::Release) && ev.key == eng::Key::Right) right_ = down;
    }
    // set in every step: a window works the tilt out afresh before each one
    if (left_ || right_) e.input().set_tilt(left_ == right_ ? 0 : left_ ? -1 : 1);
    else if (steered_) e.input().set_tilt(tilt_);
    // Remembered for one step more, so that letting go restores tilt_ once and later steps leave
    // the tilt alone.
    steered_ = left_ || right_;
    if (autoplay) player_.drive(e);
    ++step_;
}

}  // namespace grimbeak
