// The tutorial room: twelve short lessons on a training ground, with the chicken and no
// opponent, clock or hazards. It ends in the level select.
#pragma once
#include "engine/engine.h"

namespace grimbeak {

void register_tutorial_kinds(eng::Registry& r);
void add_tutorial_rooms(eng::Engine& e);

}  // namespace grimbeak
