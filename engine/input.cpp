#include "engine/input.h"

namespace eng {

void Input::set_key(Key k, bool down, std::vector<Event>& out) {
    size_t i = size_t(k);
    if (down) {
        ++real_down_[i];
        if (!held_[i]) { held_[i] = true; out.push_back({Event::KeyPress, k, 0, 0}); }
    } else {
        if (real_down_[i] > 0) --real_down_[i];
        if (held_[i] && real_down_[i] == 0) { held_[i] = false; out.push_back({Event::KeyRelease, k, 0, 0}); }
    }
}

void Input::simulate_press(Key k) {
    size_t i = size_t(k);
    if (held_[i]) return;
    held_[i] = true;
    pending_.push_back({Event::KeyPress, k, 0, 0});
}

void Input::simulate_release(Key k) {
    size_t i = size_t(k);
    if (!held_[i]) return;
    held_[i] = false;
    real_down_[i] = 0;
    pending_.push_back({Event::KeyRelease, k, 0, 0});
}

void Input::clear() {
    pending_.clear();
    held_.fill(false);
    real_down_.fill(0);
    for (auto& a : areas_) a.down = false;
    // a touch in progress is forgotten too: its release will not be reported
    queue_.clear();
    touching_ = false;
}

int Input::add_key_area(double x, double y, double w, double h, Key k) {
    areas_.push_back({next_area_, x, y, w, h, k, false});
    return next_area_++;
}

// An area that goes while a finger is on it lets go of its key.
void Input::remove_key_area(int handle) {
    for (auto it = areas_.begin(); it != areas_.end(); ++it)
        if (it->handle == handle) {
            if (it->down) set_key(it->key, false, pending_);
            areas_.erase(it);
            return;
        }
}

void Input::remove_all_key_areas() {
    for (auto& a : areas_)
        if (a.down) set_key(a.key, false, pending_);
    areas_.clear();
}

}  // namespace eng
