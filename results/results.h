// Wires the results subsystem into the game: its object kinds and the weigh-in room.
#pragma once
#include "engine/engine.h"

namespace grimbeak {

void register_results_kinds(eng::Registry& r);
void add_results_rooms(eng::Engine& e);

}  // namespace grimbeak
