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
    while (next_ < script_.size() && script_[next_].step <= step_) inject(e, script_[next_++]);
    if (autoplay) player_.drive(e);
    ++step_;
}

}  // namespace grimbeak
