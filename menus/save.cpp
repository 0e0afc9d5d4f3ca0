#include "menus/save.h"

#include <SDL.h>

#include <filesystem>

#include "core/levels.h"
#include "engine/ini.h"

namespace grimbeak {

std::string default_save_dir() {
    char* p = SDL_GetPrefPath("Grimbeak", "Grimbeak");
    if (!p) return ".";
    std::string s = p;
    SDL_free(p);
    return s;
}

std::string save_path(const Globals& g) {
    std::string dir = g.save_dir.empty() ? default_save_dir() : g.save_dir;
    return (std::filesystem::path(dir) / kSaveFileName).string();
}

bool create_save_if_missing(const Globals& g) {
    std::string path = save_path(g);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return false;
    eng::IniFile f;
    f.open(path);
    f.write_real(kSaveSection, "cutscene", 0);
    f.write_real(kSaveSection, "tutorial", 0);
    f.write_real(kSaveSection, "music", 1);
    for (const Level& l : levels()) f.write_real(kSaveSection, l.save_key, 0);
    f.close();
    return true;
}

void load_scores(Globals& g) {
    eng::IniFile f;
    f.open(save_path(g));
    for (const Level& l : levels()) g.high[size_t(l.number)] = f.read_real(kSaveSection, l.save_key, -l.number);
    f.close();
    g.unlocked[1] = 1;
    for (int n = 2; n <= kLevelCount; ++n) g.unlocked[size_t(n)] = g.high[size_t(n - 1)] > 0 ? 1 : 0;
}

void load_cutscene(Globals& g) {
    eng::IniFile f;
    f.open(save_path(g));
    g.cutscene_seen = f.read_real(kSaveSection, "cutscene", 0);
    f.close();
}

void load_music(Globals& g) {
    eng::IniFile f;
    f.open(save_path(g));
    g.play_music = f.read_real(kSaveSection, "music", 1);
    f.close();
}

namespace {
void write_one(const Globals& g, const char* key, double value) {
    eng::IniFile f;
    f.open(save_path(g));
    f.write_real(kSaveSection, key, value);
    f.close();
}
}  // namespace

void save_music(const Globals& g) { write_one(g, "music", g.play_music); }

void save_cutscene_seen(const Globals& g) { write_one(g, "cutscene", 1); }

void write_score(const Globals& g) {
    const Level* l = level_by_right_draw(g.rightDraw);
    if (!l) return;
    if (g.player_score > g.high[size_t(l->number)]) write_one(g, l->save_key, g.player_score);
}

}  // namespace grimbeak
