// Wires the menus subsystem into the game: its object kinds and its rooms.
#pragma once
#include "engine/engine.h"

namespace grimbeak {

void register_menus_kinds(eng::Registry& r);
void add_menus_rooms(eng::Engine& e);

}  // namespace grimbeak
