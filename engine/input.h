// Input state: keys, one touch pointer (the mouse acts as a touch), on-screen key areas,
// the device's sideways tilt. Backends and the input script feed raw events; the engine turns
// them into press, hold and release events at the input phase of the next step.
#pragma once
#include <array>
#include <deque>
#include <vector>

#include "engine/types.h"

namespace eng {

class Input {
public:
    // ---- raw events (from a backend or the input script) ----
    void raw_key(Key k, bool down) { queue_.push_back({Raw::KeyEv, k, down, 0, 0}); }
    // Positions in display pixels; the engine maps them to room pixels through the view.
    void raw_touch_down(double dx, double dy) { queue_.push_back({Raw::TouchDown, Key::Up, true, dx, dy}); }
    void raw_touch_move(double dx, double dy) { queue_.push_back({Raw::TouchMove, Key::Up, true, dx, dy}); }
    void raw_touch_up(double dx, double dy) { queue_.push_back({Raw::TouchUp, Key::Up, false, dx, dy}); }
    void set_tilt(double t) { tilt_ = t; }

    // ---- what the game reads ----
    bool held(Key k) const { return held_[size_t(k)]; }
    double tilt() const { return tilt_; }
    bool touching() const { return touching_; }
    double touch_x() const { return touch_x_; }          // room pixels
    double touch_y() const { return touch_y_; }
    double touch_display_x() const { return touch_dx_; } // display pixels
    double touch_display_y() const { return touch_dy_; }

    // ---- what the game does ----
    // Simulated presses: the key is held at once; the press or release event follows at the
    // next input phase, exactly as for a real key, or in the same input phase when it was made
    // while that phase's events were handled.
    void simulate_press(Key k);
    void simulate_release(Key k);
    // Forget pending events and held keys (a menu does this after handling a release).
    void clear();
    // An on-screen key area in display pixels that acts as key `k` while touched. Returns a handle.
    int add_key_area(double x, double y, double w, double h, Key k);
    void remove_key_area(int handle);
    void remove_all_key_areas();
    struct KeyArea { int handle; double x, y, w, h; Key key; bool down; };
    const std::vector<KeyArea>& key_areas() const { return areas_; }

    // ---- engine side ----
    struct Event {
        enum Kind { KeyPress, KeyRelease, TouchPress, TouchRelease } kind;
        Key key;
        double x, y;  // room pixels for touches
    };
    // Runs the queued raw events; `to_room` maps display to room pixels. Returns the events of this step.
    template <class MapFn> std::vector<Event> process(MapFn to_room);
    // The events simulated since the last call (handed out once).
    std::vector<Event> take_simulated() {
        std::vector<Event> out;
        out.swap(pending_);
        return out;
    }
    bool touch_moved_this_step() const { return moved_; }

private:
    struct Raw { enum Kind { KeyEv, TouchDown, TouchMove, TouchUp } kind; Key key; bool down; double x, y; };
    void set_key(Key k, bool down, std::vector<Event>& out);
    std::deque<Raw> queue_;
    std::vector<Event> pending_;  // from simulated presses
    std::array<bool, kKeyCount> held_{};
    std::array<int, kKeyCount> real_down_{};  // real sources holding each key (keyboard, areas)
    std::vector<KeyArea> areas_;
    int next_area_ = 1;
    double tilt_ = 0;
    bool touching_ = false, moved_ = false;
    double touch_x_ = 0, touch_y_ = 0, touch_dx_ = 0, touch_dy_ = 0;
};

template <class MapFn> std::vector<Input::Event> Input::process(MapFn to_room) {
    std::vector<Event> out;
    out.swap(pending_);
    moved_ = false;
    while (!queue_.empty()) {
        Raw r = queue_.front();
        queue_.pop_front();
        switch (r.kind) {
            case Raw::KeyEv: set_key(r.key, r.down, out); break;
            case Raw::TouchDown:
            case Raw::TouchMove:
            case Raw::TouchUp: {
                touch_dx_ = r.x;
                touch_dy_ = r.y;
                to_room(r.x, r.y, touch_x_, touch_y_);
                if (r.kind == Raw::TouchDown) {
                    if (!touching_) out.push_back({Event::TouchPress, Key::Up, touch_x_, touch_y_});
                    touching_ = true;
                } else if (r.kind == Raw::TouchUp) {
                    if (touching_) out.push_back({Event::TouchRelease, Key::Up, touch_x_, touch_y_});
                    touching_ = false;
                } else {
                    moved_ = true;
                }
                break;
            }
        }
    }
    // key areas act as keys while the touch is inside them
    for (auto& a : areas_) {
        bool in = touching_ && touch_dx_ >= a.x && touch_dx_ < a.x + a.w && touch_dy_ >= a.y && touch_dy_ < a.y + a.h;
        if (in != a.down) {
            a.down = in;
            set_key(a.key, in, out);
        }
    }
    return out;
}

}  // namespace eng
