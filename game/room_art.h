// The art a room is likely to draw, for preparing it before the room's first steps.
#pragma once
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/sprite.h"

namespace grimbeak {

// The room's backdrops and placed pieces; for a level also both contestants' poses, its dishes,
// the power-ups and the hazards drawn in that level.
std::vector<const eng::Sprite*> room_art(const eng::Engine& e, const std::string& room);

// The rooms the current one is known to lead to next, for their art to be made ready before the
// change: the weigh-in once a match's clock is in its last 30 seconds, the room of the level
// select's middle entry once the row rests there, the level select or the ending after the weigh-in
// and the orb award, the main menu after the story. Empty where the way on is not known yet.
std::vector<std::string> next_rooms(const eng::Engine& e);

// Pictures a room draws as backdrops of its own objects, where they stand, so that their
// surroundings are made ready with the room's backdrops: the story's panel picture on the screen
// or coming next, and the one after it (none once the last has gone).
std::vector<eng::BackdropLayer> room_pictures(const eng::Engine& e, const std::string& room);

}  // namespace grimbeak
