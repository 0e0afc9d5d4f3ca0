// Small value types shared by the whole engine layer.
#pragma once
#include <cstdint>
#include <string>

namespace eng {

struct Color {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color&) const = default;
};
inline constexpr Color c_white{255, 255, 255};
inline constexpr Color c_black{0, 0, 0};
inline constexpr Color c_red{255, 0, 0};
inline constexpr Color c_blue{0, 0, 255};
inline constexpr Color c_green{0, 128, 0};
inline constexpr Color c_gray{128, 128, 128};
inline constexpr Color c_yellow{255, 255, 0};

// Keys the game reads. Everything a touch control does arrives as one of these. Confirm (Return,
// Space, a gamepad's south button) and Cancel (a gamepad's east button) drive the menus and the
// scenes that wait for a tap; Escape arrives as Backspace.
enum class Key : uint8_t { Left, Right, Up, Down, Backspace, Confirm, Cancel, Count };
inline constexpr int kKeyCount = int(Key::Count);
const char* key_name(Key k);
bool key_from_name(const std::string& name, Key& out);

enum class HAlign : uint8_t { Left, Center, Right };
enum class VAlign : uint8_t { Top, Middle, Bottom };

enum class OsKind : uint8_t { Linux, Windows, MacOs, Android, Ios, Unknown };

// Handle of an instance. 0 is "none"; a handle to an instance that is gone also reads as none.
using Id = int32_t;
inline constexpr Id kNone = 0;

double point_distance(double x1, double y1, double x2, double y2);
// Direction from (x1,y1) to (x2,y2) in degrees counter-clockwise with y growing downward.
double point_direction(double x1, double y1, double x2, double y2);
double lengthdir_x(double len, double dir_deg);
double lengthdir_y(double len, double dir_deg);
inline double sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

}  // namespace eng
