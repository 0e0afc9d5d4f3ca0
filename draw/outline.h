// Outlined text and a line of sprites, used by every screen. They draw in the caller's drawing
// state (font, alignment, opacity) and change only the drawing colour, which they leave at the
// letter colour.
#pragma once
#include <string>

#include "engine/canvas.h"

namespace grimbeak {

// black letters, white rim
void draw_outline(eng::Canvas& c, const std::string& text, double x, double y);
// white letters, black rim
void draw_outline1(eng::Canvas& c, const std::string& text, double x, double y);
void draw_outline_transformed(eng::Canvas& c, const std::string& text, double x, double y, double scale);
void draw_outline_transformed1(eng::Canvas& c, const std::string& text, double x, double y, double scale);
void draw_multi_outline_transformed(eng::Canvas& c, const std::string& text, double x, double y, double scale,
                                    eng::Color rim, eng::Color letters);
// Copies of frame 0 of a sprite from (x1, y1) towards (x2, y2), `spacing` apart, stopping short of the end.
void draw_sprite_line(eng::Canvas& c, const eng::Sprite& s, double x1, double y1, double x2, double y2,
                      double spacing);

}  // namespace grimbeak
