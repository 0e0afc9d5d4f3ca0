// The moving scenery of the city, shore, outback and Colosseum levels: each room's still backdrop
// stays behind, and a ring of flip-book layers in front of it is paged by the level's animator.
#pragma once
#include <span>

#include "engine/engine.h"

namespace grimbeak {

struct AnimatedScenery {
    const char* room;
    const char* animator;     // pages the layers 0 .. frames - 1
    const char* frame_prefix; // layer i shows the backdrop named prefix + i
    int frames;
};
std::span<const AnimatedScenery> animated_scenery();

// Puts the ring in front of the room's still backdrop and places the animator; other rooms
// are left as they are.
void dress_animated_room(eng::RoomDef& r);

}  // namespace grimbeak
