// Wires the menus subsystem into the game: its object kinds and its rooms.
#pragma once
#include "engine/engine.h"

namespace grimbeak {

// The start-up room, the main menu, the level select and the credits are all this size.
inline constexpr int kMenuRoomWidth = 600;
inline constexpr int kMenuRoomHeight = 320;

void register_menus_kinds(eng::Registry& r);
void add_menus_rooms(eng::Engine& e);

}  // namespace grimbeak
