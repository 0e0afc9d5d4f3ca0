// Settings.ini, beside the save file: one section "settings" with the player's settings and
// the desktop window's last place. Every access is one transaction through the engine's INI
// files, with the save file's safe writes; the save file itself never holds any of these keys.
#pragma once
#include <string>

#include "core/globals.h"
#include "core/settings.h"

namespace eng {
class Engine;
}

namespace grimbeak {

inline constexpr const char* kSettingsFileName = "Settings.ini";
inline constexpr const char* kSettingsSection = "settings";

// The file's path: beside Grimbeak.ini (the globals' save folder, or the preference folder).
std::string settings_path(const Globals& g);
// Reads the file; a missing file, a missing key or a value that is not a number reads as the
// default, and every value is held to its range (volumes to 0..100 in steps of ten, switches
// to on or off, window sizes to 64..8192).
Settings read_settings(const std::string& path);
// Writes every key in one transaction. False when it could not be written (the game plays on).
bool write_settings(const std::string& path, const Settings& s);
// Reads the file into the globals and gives the engine the volumes and the vibration switch.
void load_settings(eng::Engine& e);
// Writes the globals' settings and applies them again.
void save_settings(eng::Engine& e);
// Gives the engine the globals' volumes and vibration switch.
void apply_settings(eng::Engine& e);

}  // namespace grimbeak
