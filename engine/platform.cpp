/*
 * Simulates playback as a countdown per sound name: play starts or restarts it, advance takes time
 * off and drops finished ones, and looping sounds stay until stopped.
 */
#include "engine/platform.h"

namespace eng {

void SilentAudio::play(const std::string& sound, bool loop) {
    auto it = length_.find(sound);
    // A sound without a set length counts as one second.
    double len = it == length_.end() ? 1.0 : it->second;
    playing_[sound] = Voice{len, loop};
    started.push_back(sound);
}

bool SilentAudio::is_playing(const std::string& sound) const { return playing_.count(sound) != 0; }

void SilentAudio::advance(double seconds) {
    for (auto it = playing_.begin(); it != playing_.end();) {
        if (!it->second.loop) {
            it->second.left -= seconds;
            if (it->second.left <= 0) { it = playing_.erase(it); continue; }
        }
        ++it;
    }
}

}  // namespace eng
