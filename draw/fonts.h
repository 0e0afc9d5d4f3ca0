// The game's fonts, each a family from a Debian font package found through fontconfig at run
// time (fonts-comic-neue, fonts-leckerli-one, fonts-dosis), with sizes in room pixels.
#pragma once
#include <vector>

#include "engine/sdl/frontend.h"

namespace grimbeak {

std::vector<eng::sdl::FontSpec> game_fonts();

}  // namespace grimbeak
