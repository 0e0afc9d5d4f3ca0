// The small pulsing hand that tells the player a touch will now go on. It has no words, so it
// reads the same in every scene; the scenes draw it once their touch is live.
#pragma once
#include "engine/canvas.h"

namespace grimbeak {

// The hand's scale at a given step: it swells and settles about once a second.
double tap_hint_scale(long step);

// The hand centred at (x, y), pulsing with the engine's step count `step`.
void draw_tap_hint(eng::Canvas& c, double x, double y, long step);

}  // namespace grimbeak
