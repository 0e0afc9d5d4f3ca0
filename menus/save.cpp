#include "menus/save.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/levels.h"
#include "engine/ini.h"
#include "engine/log.h"

namespace grimbeak {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
std::string default_save_dir() {
    // $XDG_DATA_HOME when it names a folder from the root (set but empty, or relative, reads as
    // unset), else ~/.local/share: the folder the desktop keeps per-user data in
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::error_code ec;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else if (home && home[0] == '/' && std::filesystem::is_directory(home, ec)) {
        base = std::string(home) + "/.local/share";
    } else {
        // said once a run (again only if the home folder changes under it)
        static std::string said_for = "\n";
        const std::string why = home ? "=" + std::string(home) : "unset";
        if (said_for != why) {
            said_for = why;
            std::fprintf(stderr, "grimbeak: no usable home folder (HOME is %s); playing on without saving (--save-dir DIR keeps the save in DIR)\n",
                         home && *home ? "not a folder" : "not set");
        }
        return "";
    }
    const std::string dir = base + "/Grimbeak/Grimbeak/";
    std::filesystem::create_directories(dir, ec);
    if (!ec) std::filesystem::permissions(base + "/Grimbeak", std::filesystem::perms::owner_all, ec);
    return dir;
}
#else
std::string default_save_dir() {
    char* p = SDL_GetPrefPath("Grimbeak", "Grimbeak");
    if (!p) return "";
    std::string s = p;
    SDL_free(p);
    return s;
}
#endif

std::string save_path(const Globals& g) {
    std::string dir = g.save_dir.empty() ? default_save_dir() : g.save_dir;
    if (dir.empty()) return "";  // nowhere to keep it: the save lives in memory for this run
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

bool create_save_if_missing(const Globals& g) {
    std::string path = save_path(g);
    eng::IniFile f;
    f.open(path);
    // a file of nothing but blanks is as good as missing: a fresh start. Judged again under the
    // lock if another copy holds it now, so a file that copy makes meanwhile stays.
    if (!f.holds_nothing() || !f.readable()) return false;
    for (const FirstValue& k : first_values()) f.create_real(kSaveSection, k.key, k.value);
    if (!f.close()) warn_unsaved(path);
    return true;
}

void prepare_save(const Globals& g) {
    {
        // temporaries are tidied only under the lock, where no running copy is writing one
        eng::IniFile f;
        f.open(save_path(g));
        if (f.locked()) eng::remove_stale_temporaries(f.target());
    }
    // a file that exists is read as it is: a key it lacks reads as its reader's default, and the
    // file is not repaired
    create_save_if_missing(g);
}

void read_save_as_start_up(Globals& g) {
    prepare_save(g);
    load_cutscene(g);
    load_scores(g);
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
    if (!(g.player_score > g.high[size_t(l->number)])) return;
    // the high slot is what the level select read; another copy may have saved a better one
    // since, so the score goes in only if it beats what the file holds when it is written
    eng::IniFile f;
    f.open(save_path(g));
    f.raise_real(kSaveSection, l->save_key, g.player_score, -l->number);
    if (!f.close()) warn_unsaved(save_path(g));
}

}  // namespace grimbeak
