/*
 * Maps keys to names and back by searching the same table, and converts between points and
 * length-direction pairs, in degrees with y growing downward.
 */
#include "engine/types.h"
#include <cmath>
#include <numbers>

namespace eng {

const char* key_name(Key k) {
    switch (k) {
        case Key::Left: return "left";
        case Key::Right: return "right";
        case Key::Up: return "up";
        case Key::Down: return "down";
        case Key::Backspace: return "backspace";
        case Key::Confirm: return "confirm";
        case Key::Cancel: return "cancel";
        default: return "?";
    }
}

bool key_from_name(const std::string& name, Key& out) {
    for (int i = 0; i < kKeyCount; ++i)
        if (name == key_name(Key(i))) { out = Key(i); return true; }
    return false;
}

double point_distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

double point_direction(double x1, double y1, double x2, double y2) {
    // Negating the y difference makes angles run counter-clockwise on screen: from (0,0) to (0,10)
    // atan2 gives -90, returned as 270.
    double d = std::atan2(-(y2 - y1), x2 - x1) * 180.0 / std::numbers::pi;
    return d < 0 ? d + 360.0 : d;
}

double lengthdir_x(double len, double dir) { return len * std::cos(dir * std::numbers::pi / 180.0); }
// Negated to match point_direction: length 10 at 90 degrees gives -10, which is up.
double lengthdir_y(double len, double dir) { return -len * std::sin(dir * std::numbers::pi / 180.0); }

}  // namespace eng
