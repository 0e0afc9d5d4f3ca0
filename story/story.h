// Wires the story subsystem into the game: its object kinds and its rooms (the opening story,
// the orb award and the conclusion).
#pragma once
#include "engine/engine.h"

namespace grimbeak {

void register_story_kinds(eng::Registry& r);
void add_story_rooms(eng::Engine& e);

}  // namespace grimbeak
