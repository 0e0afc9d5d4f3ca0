// Music and sound: each room's track, the Food Frenzy jingle, and the music controller, one
// instance for the whole run that keeps the right track playing (or everything silent) and
// numbers the level whose room has just started.
#pragma once
#include <string>

#include "core/object.h"

namespace grimbeak {

// The room's track from the track table; empty for the start-up room, which plays nothing.
std::string room_track(const std::string& room);
// True while sound is on.
bool music_on(const Globals& g);

// Makes sure the current room's track is playing; a track the next room shares keeps running.
void play_bgm(eng::Engine& e);
// Plays the Food Frenzy jingle once, unless sound is off or the jingle is playing already.
void play_ff(eng::Engine& e);

class ObjMusic : public GameObject {
public:
    void create() override;
    void step() override;
    void room_start() override;

private:
    void keep_playing();
};

}  // namespace grimbeak
