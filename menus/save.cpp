#include "menus/save.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/levels.h"
#include "engine/ini.h"
#include "engine/log.h"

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

namespace {
struct FirstValue {
    const char* key;
    double value;
};

// the thirteen keys in the order of a new file, with the values of the first start
std::vector<FirstValue> first_values() {
    std::vector<FirstValue> v{{"cutscene", 0}, {"tutorial", 0}, {"music", 1}};
    for (const Level& l : levels()) v.push_back({l.save_key, 0});
    return v;
}

// One line on stderr the first time in a run that the save cannot be written; the game plays on.
void warn_unsaved(const std::string& path) {
    static bool warned = false;
    if (warned) return;
    warned = true;
    std::fprintf(stderr, "grimbeak: cannot write the save file %s; playing on without saving\n", path.c_str());
}
}  // namespace

namespace {
// A file holding nothing but blanks (or a byte-order mark) is as good as missing: a fresh start.
bool holds_nothing(const std::string& path) {
    std::string text;
    if (!eng::read_whole_file(path, size_t(64) << 20, text)) return false;
    size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    return text.find_first_not_of(" \t\r\n", at) == std::string::npos;
}
}  // namespace

bool create_save_if_missing(const Globals& g) {
    std::string path = save_path(g);
    std::error_code ec;
    if ((std::filesystem::exists(path, ec) || ec) && !holds_nothing(path)) return false;
    eng::IniFile f;
    f.open(path);
    for (const FirstValue& k : first_values()) f.write_real(kSaveSection, k.key, k.value);
    if (!f.close()) warn_unsaved(path);
    return true;
}

void prepare_save(const Globals& g) {
    eng::remove_stale_temporaries(save_path(g));
    // a file that exists is read as it is: a key it lacks reads as its reader's default, and the
    // file is not repaired
    create_save_if_missing(g);
}

void load_scores(Globals& g) {
    eng::IniFile f;
    f.open(save_path(g));
    for (const Level& l : levels())
        g.high[size_t(l.number)] = std::clamp(f.read_real(kSaveSection, l.save_key, -l.number), -kScoreLimit, kScoreLimit);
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
    // what plays, what the switch shows and what a press does must agree: on or off, nothing else
    g.play_music = f.read_real(kSaveSection, "music", 1) != 0 ? 1 : 0;
    f.close();
}

namespace {
void write_one(const Globals& g, const char* key, double value) {
    eng::IniFile f;
    f.open(save_path(g));
    f.write_real(kSaveSection, key, value);
    if (!f.close()) warn_unsaved(save_path(g));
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
