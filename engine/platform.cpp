/*
 * Simulates playback without a device: play() notes how many seconds a sound has left, advance()
 * counts them down, and a sound counts as playing while it has an entry.
 */
#include "engine/platform.h"

#include <cstdio>

namespace eng {

void SilentAudio::play(const std::string& sound, bool loop) {
    auto it = length_.find(sound);
    // A sound of unknown length lasts one second.
    double len = it == length_.end() ? 1.0 : it->second;
    playing_[sound] = Voice{len, loop};
    const double v = volume_of(sound);
    if (v >= 1) {
        started.push_back(sound);
        return;
    }
    char gain[32];
    std::snprintf(gain, sizeof gain, "@%g", v);
    started.push_back(sound + gain);
}

bool SilentAudio::is_playing(const std::string& sound) const { return playing_.count(sound) != 0; }

void SilentAudio::advance(double seconds) {
    for (auto it = playing_.begin(); it != playing_.end();) {
        if (!it->second.loop) {
            it->second.left -= seconds;
            // erase returns the next entry, so ++it must be skipped.
            if (it->second.left <= 0) { it = playing_.erase(it); continue; }
        }
        ++it;
    }
}

}  // namespace eng
