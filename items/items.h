// Registration of the power-ups, the power-up spawner and the Food Frenzy.
#pragma once
#include "engine/kind.h"

namespace grimbeak {

void register_items_kinds(eng::Registry& r);

}  // namespace grimbeak
