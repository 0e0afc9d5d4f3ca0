// The player's settings: what the settings screen changes and Settings.ini keeps. Every default
// is the game as it plays without the file.
#pragma once

namespace grimbeak {

struct Settings {
    static constexpr int kVolumeStep = 10, kFullVolume = 100;  // percent, in steps of ten
    int music_volume = kFullVolume;    // 0 is off
    int effects_volume = kFullVolume;  // 0 is off
    bool vibration = true;
    bool calm_screen = false;    // screen shakes and full-screen flashes held down
    bool steer_buttons = false;  // phones: the on-screen steering buttons instead of tilting
    bool fullscreen = false;     // desktop
    // the desktop window as it was closed: its place and its size when not fullscreen (0: none kept)
    int window_x = 0, window_y = 0, window_w = 0, window_h = 0;

    bool operator==(const Settings&) const = default;
};

// A volume setting's gain: 0 at 0 %, 1 at 100 %, falling by the square so that each step down
// sounds about as big as the last.
inline double volume_gain(int percent) {
    const double f = percent <= 0 ? 0.0 : percent >= Settings::kFullVolume ? 1.0 : percent / double(Settings::kFullVolume);
    return f * f;
}

// Calm screen: how much of a shake's tilt and of a full-screen flash's strength is left.
inline constexpr double kCalmShake = 0.2;  // 5 degrees become 1
inline constexpr double kCalmFlash = 0.3;  // a flash starts at 30 % opacity

}  // namespace grimbeak
