/*
 * Keeps the player's settings and the window's last place in an INI file that lies next to the
 * save file. Reading turns what the file holds into values within their ranges, and writing puts a
 * whole Settings back in one go. Loading fills the copy in the globals and saving writes that copy
 * out. Both end in apply_settings, so the engine follows the globals after either one.
 */
#include "menus/save_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/engine.h"
#include "engine/ini.h"
#include "menus/save.h"

namespace grimbeak {

namespace {
constexpr int kWindowMin = 64, kWindowMax = 8192, kPlaceLimit = 100000;

// Infinities and NaN give the default. The clamp comes before the rounding, so a huge stored
// number such as 1e300 becomes hi and cannot overflow the int.
int whole(const eng::IniFile& f, const char* key, int def, int lo, int hi) {
    const double v = f.read_real(kSettingsSection, key, def);
    if (!std::isfinite(v)) return def;
    return int(std::lround(std::clamp(v, double(lo), double(hi))));
}
// Any stored number but 0 counts as on, so 0.5 is on too.
bool on_off(const eng::IniFile& f, const char* key, bool def) { return f.read_real(kSettingsSection, key, def ? 1 : 0) != 0; }
// Rounds to the nearest step, halves upward: with steps of ten, 44 gives 40 and 45 gives 50.
int volume(const eng::IniFile& f, const char* key) {
    const int v = whole(f, key, Settings::kFullVolume, 0, Settings::kFullVolume);
    return (v + Settings::kVolumeStep / 2) / Settings::kVolumeStep * Settings::kVolumeStep;
}
}  // namespace

std::string settings_path(const Globals& g) {
    return (std::filesystem::path(save_path(g)).parent_path() / kSettingsFileName).string();
}

Settings read_settings(const std::string& path) {
    Settings s;
    eng::IniFile f;
    f.open(path);
    s.music_volume = volume(f, "music_volume");
    s.effects_volume = volume(f, "effects_volume");
    s.vibration = on_off(f, "vibration", s.vibration);
    s.calm_screen = on_off(f, "calm_screen", s.calm_screen);
    s.steer_buttons = on_off(f, "steer_buttons", s.steer_buttons);
    s.fullscreen = on_off(f, "fullscreen", s.fullscreen);
    s.window_w = whole(f, "window_w", 0, 0, kWindowMax);
    s.window_h = whole(f, "window_h", 0, 0, kWindowMax);
    // The size counts only as a pair: 800 by 40 becomes 0 by 0, since one side is under the
    // minimum.
    if (s.window_w < kWindowMin || s.window_h < kWindowMin) s.window_w = s.window_h = 0;  // none kept
    s.window_x = whole(f, "window_x", 0, -kPlaceLimit, kPlaceLimit);
    s.window_y = whole(f, "window_y", 0, -kPlaceLimit, kPlaceLimit);
    f.close();
    return s;
}

// Writes the window fields from s as well, so a caller that holds only the player's choices must
// first merge in the stored window place, as save_settings does.
bool write_settings(const std::string& path, const Settings& s) {
    eng::IniFile f;
    f.open(path);
    f.write_real(kSettingsSection, "music_volume", s.music_volume);
    f.write_real(kSettingsSection, "effects_volume", s.effects_volume);
    f.write_real(kSettingsSection, "vibration", s.vibration ? 1 : 0);
    f.write_real(kSettingsSection, "calm_screen", s.calm_screen ? 1 : 0);
    f.write_real(kSettingsSection, "steer_buttons", s.steer_buttons ? 1 : 0);
    f.write_real(kSettingsSection, "fullscreen", s.fullscreen ? 1 : 0);
    f.write_real(kSettingsSection, "window_x", s.window_x);
    f.write_real(kSettingsSection, "window_y", s.window_y);
    f.write_real(kSettingsSection, "window_w", s.window_w);
    f.write_real(kSettingsSection, "window_h", s.window_h);
    if (f.close()) return true;
    static bool warned = false;  // once a run, as for the save file
    if (!warned) std::fprintf(stderr, "grimbeak: cannot write the settings file %s; playing on without saving\n", path.c_str());
    warned = true;
    return false;
}

void apply_settings(eng::Engine& e) {
    const Settings& s = e.user_as<Globals>().settings;
    e.audio().set_volumes(volume_gain(s.music_volume), volume_gain(s.effects_volume));
    e.set_vibration(s.vibration);
    e.platform().set_steer_buttons(s.steer_buttons);
}

void load_settings(eng::Engine& e) {
    Globals& g = e.user_as<Globals>();
    eng::remove_stale_temporaries(settings_path(g));  // what killed writes left, as for the save
    g.settings = read_settings(settings_path(g));
    apply_settings(e);
}

void save_settings(eng::Engine& e) {
    Globals& g = e.user_as<Globals>();
    // the window's place is the window's to keep: what the file holds of it stays
    Settings on_disk = read_settings(settings_path(g));
    Settings s = g.settings;
    s.window_x = on_disk.window_x;
    s.window_y = on_disk.window_y;
    s.window_w = on_disk.window_w;
    s.window_h = on_disk.window_h;
    // The result is not needed here: the new settings are applied for this run even if the write
    // failed.
    write_settings(settings_path(g), s);
    apply_settings(e);
}

}  // namespace grimbeak
