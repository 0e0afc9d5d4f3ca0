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

}  // namespace grimbeak
