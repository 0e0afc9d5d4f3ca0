/*
 * Draws rimmed text by printing the same string five times, and lays sprites along a straight
 * line. The four short text helpers only choose colours and scale, then pass on to
 * draw_multi_outline_transformed().
 */
#include "draw/outline.h"
#include "engine/sprite.h"

namespace grimbeak {

void draw_multi_outline_transformed(eng::Canvas& c, const std::string& text, double x, double y, double scale,
                                    eng::Color rim, eng::Color letters) {
    // the rim offsets are one room pixel whatever the scale
    c.set_color(rim);
    // Four copies shifted diagonally form the rim; the unshifted letters must come last so that
    // they cover its middle.
    c.text(x + 1, y + 1, text, scale, scale);
    c.text(x - 1, y - 1, text, scale, scale);
    c.text(x - 1, y + 1, text, scale, scale);
    c.text(x + 1, y - 1, text, scale, scale);
    c.set_color(letters);
    c.text(x, y, text, scale, scale);
}

void draw_outline(eng::Canvas& c, const std::string& text, double x, double y) {
    draw_multi_outline_transformed(c, text, x, y, 1, eng::c_white, eng::c_black);
}

void draw_outline1(eng::Canvas& c, const std::string& text, double x, double y) {
    draw_multi_outline_transformed(c, text, x, y, 1, eng::c_black, eng::c_white);
}

void draw_outline_transformed(eng::Canvas& c, const std::string& text, double x, double y, double scale) {
    draw_multi_outline_transformed(c, text, x, y, scale, eng::c_white, eng::c_black);
}

void draw_outline_transformed1(eng::Canvas& c, const std::string& text, double x, double y, double scale) {
    draw_multi_outline_transformed(c, text, x, y, scale, eng::c_black, eng::c_white);
}

void draw_sprite_line(eng::Canvas& c, const eng::Sprite& s, double x1, double y1, double x2, double y2,
                      double spacing) {
    // With a spacing of zero or less, the loop's counter would never reach the distance.
    if (spacing <= 0) return;
    double dir = eng::point_direction(x1, y1, x2, y2), dist = eng::point_distance(x1, y1, x2, y2);
    double dx = eng::lengthdir_x(spacing, dir), dy = eng::lengthdir_y(spacing, dir);
    double px = x1, py = y1;
    // A distance of 100 with spacing 40 places copies at 0, 40 and 80; two equal end points give
    // no copy at all.
    for (double done = 0; done < dist; done += spacing) {
        c.sprite(s, 0, px, py, 1, 1, dir, eng::c_white, 1);
        px += dx;
        py += dy;
    }
}

}  // namespace grimbeak
