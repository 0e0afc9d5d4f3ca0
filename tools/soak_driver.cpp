// The reliability suite's driver (tools/soak.sh runs it, usually sanitized). Each mode runs many
// cases in one process, so the art is loaded once, and prints one FAIL line per fault and a
// closing count line. Exit status: 0 when every case held, 1 when any failed, 2 on bad use.
//
//   grimbeak_soak matches FIRST COUNT WORKDIR     whole matches, seeds FIRST.., all ten levels
//   grimbeak_soak game FIRST COUNT STEPS WORKDIR  whole games from the start-up, random input
//   grimbeak_soak fuzz ini|script FIRST COUNT CORPUS_DIR WORKDIR
//   grimbeak_soak writer SAVEDIR                  writes scores and the music switch until killed
//   grimbeak_soak check SAVEDIR STATEFILE         after a kill: the file is whole and never went back
//   grimbeak_soak writer SAVEDIR others           the same on levels 2 to 10 only, never the music
//   grimbeak_soak play SAVEDIR SEED               a copy that plays and wins the eagle (see play)
//   grimbeak_soak check-copies SAVEDIR EAGLE STATEFILE   after two copies: nothing was lost
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/levels.h"
#include "engine/engine.h"
#include "engine/ini.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sdl/frontend.h"
#include "game/driver.h"
#include "game/game.h"
#include "game/script.h"
#include "menus/music_data.h"
#include "menus/save.h"

using namespace grimbeak;
namespace fs = std::filesystem;

namespace {

int failures = 0;

void fail(const std::string& what) {
    ++failures;
    std::printf("FAIL %s\n", what.c_str());
    std::fflush(stdout);
}

std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void put(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

bool load_game_art() {
    std::string err;
    if (boot_game(default_asset_dir(), err)) return true;
    std::fprintf(stderr, "grimbeak_soak: %s\n", err.c_str());
    return false;
}

// One run of the game as the headless runner sets it up.
struct Run {
    Globals g;
    eng::Engine e;
    eng::SilentAudio audio;
    Run(const std::string& save_dir, uint64_t seed) {
        g.save_dir = save_dir;
        setup_engine(e, g);
        for (const auto& [name, seconds] : game_sound_lengths()) audio.set_length(name, seconds);
        e.set_audio(&audio);
        e.seed(seed, true);
        e.set_display(1200, 640);
    }
    // A finger: down at a random place; up at another, reached by a move first as a real finger
    // is (a lift far from the last move is no gesture a screen reports).
    void touch(eng::Random& r, bool down) {
        double dx, dy;
        e.room_to_display(r.range(0, e.room_width()), r.range(0, e.room_height()), dx, dy);
        if (down) {
            e.input().raw_touch_down(dx, dy);
        } else {
            e.input().raw_touch_move(dx, dy);
            e.input().raw_touch_up(dx, dy);
        }
    }
};

// The thirteen keys: every one present but those in `may_lack` (a file that lost them is never
// repaired), every value a decimal number.
bool whole_save(const std::string& path, std::map<std::string, double>& values, std::string& why,
                const std::set<std::string>& may_lack = {}) {
    std::string text, err;
    if (!eng::read_whole_file(path, size_t(64) << 20, text, &err)) {
        why = "save file: " + err;
        return false;
    }
    eng::IniFile f;
    f.parse(text);
    std::vector<std::string> keys = {"cutscene", "tutorial", "music"};
    for (const Level& l : levels()) keys.push_back(l.save_key);
    for (const auto& k : keys) {
        double v = 0;
        if (!f.key_exists(kSaveSection, k) && may_lack.count(k)) continue;
        if (!f.key_exists(kSaveSection, k) || !eng::parse_decimal(f.read_string(kSaveSection, k, ""), v)) {
            why = "save file lacks a numeric " + k + " (" + std::to_string(text.size()) + " bytes)";
            return false;
        }
        values[k] = v;
    }
    return true;
}

// ---------------------------------------------------------------- whole matches

// The save a match starts from, and what its level's score reads as.
struct StartSave {
    std::string text;   // empty: no file (a first start)
    double level_high;  // the level's stored score as the game reads it
};

StartSave make_start_save(eng::Random& r, const Level& lv) {
    const int form = r.int_range(0, 5);
    if (form == 0) return {"", 0};
    double high = 0;
    const int pick = r.int_range(0, 3);
    if (pick == 1) high = r.int_range(1, 300);
    if (pick == 2) high = 999;
    std::string body = "[scores]\ncutscene=" + std::to_string(r.int_range(0, 1)) + "\ntutorial=0\nmusic=" +
                       std::to_string(r.int_range(0, 1)) + "\n";
    const bool drop = form == 4;  // a file that lost some keys, the level's own among them
    for (const Level& l : levels()) {
        if (drop && (&l == &lv || (r.uniform() < 0.3))) continue;
        const double v = &l == &lv ? high : r.int_range(0, 200);
        body += std::string(l.save_key) + "=" + eng::format_real(v) + "\n";
    }
    if (drop) high = -lv.number;  // never repaired: it reads as the level's own default
    if (form == 5) body += "[notes]\nnote=kept\n";
    std::string text = body;
    if (form == 2 || form == 3) {  // CRLF, and a byte-order mark in front of it
        text.clear();
        for (char c : body) {
            if (c == '\n') text += '\r';
            text += c;
        }
        if (form == 3) text = "\xEF\xBB\xBF" + text;
    }
    return {text, high};
}

// Random extra input beside the built-in player: presses, releases, touches, tilts. Never a back
// key or a touch held long enough to quit the match.
struct Noise {
    int touch_left = 0, back_left = 0;
    void step(Run& run, eng::Random& r) {
        auto& in = run.e.input();
        // the last seconds: a back key or a finger on the quit control held as the room ends
        // quits to the level select by design, so the noise lets go before time runs out
        const bool ending = run.g.time <= 2;
        if (touch_left > 0 && (--touch_left == 0 || ending)) {
            touch_left = 0;
            run.touch(r, false);
        }
        if (back_left > 0 && (--back_left == 0 || ending)) {
            back_left = 0;
            in.raw_key(eng::Key::Backspace, false);
        }
        if (!(r.uniform() < 0.05) || ending) return;
        switch (r.int_range(0, 5)) {
            case 0: in.raw_key(eng::Key(r.int_range(0, 3)), true); break;
            case 1: in.raw_key(eng::Key(r.int_range(0, 3)), false); break;
            case 2:
                if (touch_left == 0) {
                    run.touch(r, true);
                    touch_left = r.int_range(1, 10);
                }
                break;
            case 3: in.set_tilt(r.range(-1, 1)); break;
            case 4:
                if (back_left == 0) {
                    in.raw_key(eng::Key::Backspace, true);
                    back_left = r.int_range(1, 5);
                }
                break;
            default: in.set_tilt(0); break;
        }
    }
};

int matches(uint64_t first, long count, const std::string& work) {
    long ok = 0;
    for (long i = 0; i < count; ++i) {
        const uint64_t seed = first + uint64_t(i);
        const Level& lv = level(int(seed % 10) + 1);
        const std::string tag = "match seed=" + std::to_string(seed) + " room=" + lv.room;
        const std::string dir = work + "/m" + std::to_string(seed);
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::Random r(seed * 7919 + 17);
        const StartSave start = make_start_save(r, lv);
        const std::string path = dir + "/" + kSaveFileName;
        if (!start.text.empty()) put(path, start.text);
        std::map<std::string, double> before;
        std::string why;
        std::set<std::string> lost;  // keys the start file lacks: they stay missing
        if (!start.text.empty()) {
            eng::IniFile held;
            held.parse(start.text);
            for (const char* k : {"cutscene", "tutorial", "music"})
                if (!held.key_exists(kSaveSection, k)) lost.insert(k);
            for (const Level& l : levels())
                if (!held.key_exists(kSaveSection, l.save_key)) lost.insert(l.save_key);
        }
        Run run(dir, seed);
        // as the runner does for a start in a level room
        prepare_save(run.g);
        load_cutscene(run.g);
        load_scores(run.g);
        if (!whole_save(path, before, why, lost)) {
            fail(tag + ": at the start, " + why);
            continue;
        }
        if (run.g.high[size_t(lv.number)] != start.level_high) {
            fail(tag + ": read the stored score as " + eng::format_real(run.g.high[size_t(lv.number)]) + ", not " +
                 eng::format_real(start.level_high));
            continue;
        }
        PlayDriver driver({}, true);
        Noise noise;
        run.e.start(lv.room);
        long s = 0;
        for (; s < 6000 && run.e.room_name() != "rmScales" && !run.e.ended(); ++s) {
            driver.before_step(run.e);
            noise.step(run, r);
            run.e.step();
        }
        if (run.e.room_name() != "rmScales") {
            fail(tag + ": never reached the weigh-in (in " + run.e.room_name() + " after " + std::to_string(s) + " steps)");
            continue;
        }
        const double player = run.g.player_score, cpu = run.g.cpu_score;
        // the weigh-in: a tap every few steps until it lets the player go
        long t = 0;
        for (; t < 2000 && run.e.room_name() == "rmScales"; ++t) {
            if (t % 15 == 0) run.touch(r, true);
            if (t % 15 == 1) run.touch(r, false);
            run.e.step();
        }
        const bool won = player > cpu;
        const std::string want_room = won && start.level_high == 0 ? "rmOrbs" : "rmLevelSelect";
        if (run.e.room_name() != want_room) {
            fail(tag + ": left the weigh-in for " + run.e.room_name() + ", not " + want_room);
            continue;
        }
        std::map<std::string, double> after;
        if (!whole_save(path, after, why, lost)) {
            fail(tag + ": after the match, " + why);
            continue;
        }
        bool right = true;
        if (won && player > start.level_high && !before.count(lv.save_key)) before[lv.save_key] = start.level_high;
        for (const auto& [k, v] : before) {
            double want = v;
            if (k == lv.save_key && won && player > start.level_high) want = player;
            if (after[k] != want) {
                fail(tag + ": " + k + "=" + eng::format_real(after[k]) + " after the match, not " + eng::format_real(want) +
                     " (player " + eng::format_real(player) + ", opponent " + eng::format_real(cpu) + ")");
                right = false;
            }
        }
        if (right) {
            ++ok;
            fs::remove_all(dir);
        }
    }
    std::printf("matches=%ld ok=%ld failed=%ld\n", count, ok, count - ok);
    return ok == count ? 0 : 1;
}

// ---------------------------------------------------------------- whole games

// Random input as a person might give it: taps and swipes, keys held for a while (the back key
// long enough to quit a level now and then), tilts.
int games(uint64_t first, long count, long steps, const std::string& work) {
    long ok = 0, restarts = 0, rooms_entered = 0;
    const long stuck_after = 20000;  // steps in one room with input arriving: it is never left
    for (long i = 0; i < count; ++i) {
        const uint64_t seed = first + uint64_t(i);
        const std::string dir = work + "/g" + std::to_string(seed);
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::Random r(seed * 104729 + 3);
        bool good = true;
        long done = 0;
        while (done < steps && good) {
            Run run(dir, seed + uint64_t(restarts) * 1000003);
            run.e.start(first_room());
            std::string room = run.e.room_name();
            long in_room = 0, touch_left = 0, key_left = 0;
            eng::Key held = eng::Key::Up;
            while (done < steps && !run.e.ended()) {
                auto& in = run.e.input();
                if (touch_left > 0 && --touch_left == 0) run.touch(r, false);
                if (key_left > 0 && --key_left == 0) in.raw_key(held, false);
                if (touch_left == 0 && (r.uniform() < 0.04)) {
                    run.touch(r, true);
                    touch_left = r.int_range(1, 12);
                }
                if (key_left == 0 && (r.uniform() < 0.02)) {
                    held = eng::Key(r.int_range(0, int(eng::Key::Count) - 1));  // the menu keys too
                    in.raw_key(held, true);
                    key_left = held == eng::Key::Backspace ? r.int_range(1, 90) : r.int_range(1, 40);
                }
                if ((r.uniform() < 0.02)) in.set_tilt(r.range(-1, 1));
                run.e.step();
                ++done;
                if (run.e.room_name() != room) {
                    room = run.e.room_name();
                    in_room = 0;
                    ++rooms_entered;
                } else if (++in_room > stuck_after) {
                    fail("game seed=" + std::to_string(seed) + ": never left " + room + " (" + std::to_string(in_room) +
                         " steps)");
                    good = false;
                    break;
                }
            }
            if (run.e.ended()) ++restarts;  // quit from the menu: start again on the same save
        }
        std::map<std::string, double> values;
        std::string why;
        if (good && !whole_save(dir + "/" + kSaveFileName, values, why)) {
            fail("game seed=" + std::to_string(seed) + ": " + why);
            good = false;
        }
        if (good) {
            ++ok;
            fs::remove_all(dir);
        }
    }
    std::printf("games=%ld ok=%ld failed=%ld restarts=%ld rooms_entered=%ld\n", count, ok, count - ok, restarts, rooms_entered);
    return ok == count ? 0 : 1;
}

// ---------------------------------------------------------------- the fuzzer

std::string mutate(eng::Random& r, const std::vector<std::string>& corpus, std::string s) {
    static const char* tokens[] = {"\r\n", "\xEF\xBB\xBF", "[scores]", "[scores", "=", "\n", "1e300", "-1e300", "nan",
                                   "inf", "0x10", "-", "+", ".", "e", "\"", ";", "#", "eagle", "lion", "music",
                                   "cutscene", "press", "release", "tilt", "touch-down", "touch-up", "touch-move",
                                   "up", "backspace", "99999999999999", "1000000000000", "-0", "\t", " ", "\x7f"};
    const int n = r.int_range(1, 6);
    for (int k = 0; k < n; ++k) {
        const size_t at = s.empty() ? 0 : size_t(r.int_range(0, int(s.size())));
        switch (r.int_range(0, 7)) {
            case 0:
                if (!s.empty()) s[std::min(at, s.size() - 1)] ^= char(1 << r.int_range(0, 7));
                break;
            case 1: s.insert(at, 1, char(r.int_range(0, 255))); break;
            case 2:
                if (!s.empty()) s.erase(std::min(at, s.size() - 1), size_t(r.int_range(1, 8)));
                break;
            case 3: s.insert(at, tokens[r.int_range(0, int(std::size(tokens)) - 1)]); break;
            case 4: {  // a piece of another input
                const std::string& o = corpus[size_t(r.int_range(0, int(corpus.size()) - 1))];
                if (o.empty()) break;
                const size_t from = size_t(r.int_range(0, int(o.size()) - 1));
                s.insert(at, o.substr(from, size_t(r.int_range(1, 40))));
                break;
            }
            case 5:
                if (!s.empty()) {  // repeat a piece
                    const size_t from = std::min(at, s.size() - 1);
                    const std::string piece = s.substr(from, size_t(r.int_range(1, 16)));
                    for (int t = r.int_range(1, 50); t > 0; --t) s.insert(from, piece);
                }
                break;
            case 6: s.insert(at, std::string(size_t(r.int_range(1, 3000)), char(r.int_range(0, 255)))); break;
            default:
                if (s.size() > 1) s.resize(size_t(r.int_range(0, int(s.size()))));
                break;
        }
    }
    return s;
}

bool check_ini(const std::string& text, const std::string& work, bool with_file, std::string& why) {
    std::vector<std::string> keys = {"cutscene", "tutorial", "music"};
    for (const Level& l : levels()) keys.push_back(l.save_key);
    eng::IniFile a;
    a.parse(text);
    eng::IniFile b;
    b.parse(a.format());  // what a write keeps reads back the same
    for (const auto& k : keys) {
        if (a.key_exists(kSaveSection, k) != b.key_exists(kSaveSection, k) ||
            a.read_string(kSaveSection, k, "") != b.read_string(kSaveSection, k, "")) {
            why = "key " + k + " changes in a rewrite";
            return false;
        }
        const double v = std::clamp(a.read_real(kSaveSection, k, -1), -kScoreLimit, kScoreLimit);
        if (!std::isfinite(v) || std::lround(v) > long(kScoreLimit) || std::lround(v) < -long(kScoreLimit)) {
            why = "key " + k + " reads out of range";
            return false;
        }
    }
    if (!with_file) return true;
    // start-up keeps a file that holds anything byte for byte; one that holds nothing is made anew
    Globals g;
    g.save_dir = work;
    const std::string path = work + "/" + kSaveFileName;
    put(path, text);
    prepare_save(g);
    const std::string done = slurp(path);
    const size_t body = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    if (text.find_first_not_of(" \t\r\n", body) != std::string::npos) {
        if (done != text) {
            why = "start-up changed what the file held";
            return false;
        }
        return true;
    }
    eng::IniFile c;
    c.parse(done);
    for (const auto& k : keys)
        if (!c.key_exists(kSaveSection, k)) {
            why = "start-up made an empty file without " + k;
            return false;
        }
    return true;
}

bool check_script(const std::string& text, std::string& why) {
    std::vector<ScriptEvent> ev;
    std::string err;
    if (!parse_script(text, "fuzz.txt", ev, err)) {
        if (err.empty() || err.find('\n') != std::string::npos || err.rfind("fuzz.txt:", 0) != 0) {
            why = "an error that is not one line naming the file";
            return false;
        }
        if (!ev.empty()) {
            why = "events kept from a refused script";
            return false;
        }
        return true;
    }
    for (size_t k = 0; k < ev.size(); ++k) {
        const ScriptEvent& e = ev[k];
        if (e.step < 0 || e.step > kMaxScriptStep || !std::isfinite(e.a) || !std::isfinite(e.b) || std::fabs(e.a) > 1e5 ||
            std::fabs(e.b) > 1e5 || (k > 0 && ev[k - 1].step > e.step)) {
            why = "an event out of range or order";
            return false;
        }
        if (e.kind == ScriptEvent::Tilt && std::fabs(e.a) > 1) {
            why = "a tilt beyond full";
            return false;
        }
    }
    return true;
}

int fuzz(const std::string& what, uint64_t first, long count, const std::string& corpus_dir, const std::string& work) {
    std::vector<std::string> corpus;
    for (const auto& ent : fs::directory_iterator(corpus_dir))
        if (ent.is_regular_file()) corpus.push_back(slurp(ent.path().string()));
    if (corpus.empty()) corpus.push_back("");
    fs::create_directories(work);
    long ok = 0;
    eng::Random r(first);
    for (long i = 0; i < count; ++i) {
        const std::string in = mutate(r, corpus, corpus[size_t(r.int_range(0, int(corpus.size()) - 1))]);
        std::string why;
        const bool good = what == "ini" ? check_ini(in, work, i % 16 == 0, why) : check_script(in, why);
        if (good) {
            ++ok;
        } else {
            const std::string keep = work + "/failed_" + what + "_" + std::to_string(first) + "_" + std::to_string(i);
            put(keep, in);
            fail("fuzz " + what + " input " + std::to_string(i) + ": " + why + " (kept in " + keep + ")");
        }
    }
    std::printf("fuzz_%s=%ld ok=%ld failed=%ld\n", what.c_str(), count, ok, count - ok);
    return ok == count ? 0 : 1;
}

// ---------------------------------------------------------------- kills during writes

// Writes until killed: ever higher scores on the levels in turn, and the music switch between.
// With `others_only`, the eagle and the music switch are left to another copy (see play).
int writer(const std::string& dir, bool others_only = false) {
    Globals g;
    g.save_dir = dir;
    prepare_save(g);
    load_scores(g);
    std::printf("ready\n");
    std::fflush(stdout);
    for (long i = 0;; ++i) {
        const Level& l = level(others_only ? int(i % 9) + 2 : int(i % 10) + 1);
        g.rightDraw = l.right_draw;
        g.player_score = g.high[size_t(l.number)] + 1;
        write_score(g);
        g.high[size_t(l.number)] = g.player_score;
        g.play_music = i % 2 ? 1 : 0;
        if (!others_only) save_music(g);
        else ::usleep(2000);  // a busy copy, but one that lets go between its saves
    }
}

// ---------------------------------------------------------------- two copies on one save

// One copy of the game as a player runs it, beside another copy that writes the same save
// (tools/soak.sh runs the other one, stops it, slows it): the start-up, the story flag, the
// music switch pressed off, a won eagle match, the weigh-in. Every step is timed. It prints
// "played" when the match is over, keeps stepping (as a player idling in the level select)
// until its writes are in the file, and prints what it saved and its longest step.
int play(const std::string& dir, uint64_t seed) {
    using clock = std::chrono::steady_clock;
    Run run(dir, seed);
    double longest = 0;
    auto timed = [&](auto&& what) {
        const auto t0 = clock::now();
        what();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(clock::now() - t0).count());
    };
    timed([&] { read_save_as_start_up(run.g); });
    timed([&] { save_cutscene_seen(run.g); });
    run.g.play_music = 0;
    timed([&] { save_music(run.g); });
    timed([&] { load_scores(run.g); });
    const double before = run.g.high[1];
    AutoPlayer autoplayer;
    eng::Random r(seed);
    run.e.start("rmEagle");
    for (long s = 0; s < 6000 && run.e.room_name() != "rmScales"; ++s) {
        autoplayer.drive(run.e);
        timed([&] { run.e.step(); });
    }
    const double player = run.g.player_score, cpu = run.g.cpu_score;
    for (long t = 0; t < 2000 && run.e.room_name() == "rmScales"; ++t) {
        if (t % 15 == 0) run.touch(r, true);
        if (t % 15 == 1) run.touch(r, false);
        timed([&] { run.e.step(); });
    }
    const bool won = player > cpu && player > before;
    std::printf("played room=%s\n", run.e.room_name().c_str());
    std::fflush(stdout);
    // idle in the level select until the writes are in (a stopped copy is let go meanwhile)
    const auto until = clock::now() + std::chrono::seconds(60);
    while (eng::pending_write_files() > 0 && clock::now() < until) {
        timed([&] { run.e.step(); });
        ::usleep(5000);
    }
    std::printf("eagle=%s won=%d music=0 cutscene=1 pending=%d longest_step_ms=%.1f\n",
                eng::format_real(won ? player : before).c_str(), won ? 1 : 0, eng::pending_write_files(), longest);
    return 0;
}

// What the last check saw (key and value, a line each), for the next one to compare with.
std::map<std::string, double> read_state(const std::string& file) {
    std::map<std::string, double> last;
    std::ifstream st(file);
    std::string k;
    double v;
    while (st >> k >> v) last[k] = v;
    return last;
}

void write_state(const std::string& file, const std::map<std::string, double>& now) {
    std::ofstream st(file);
    for (const auto& [k, v] : now) st << k << " " << eng::format_real(v) << "\n";
}

// After two copies: the file is whole; the eagle, the music switch and the story flag are what
// the playing copy saved (the other copy never writes them), and no level the other copy wrote
// went back from the last value it read or wrote (held in STATEFILE by the previous round).
int check_copies(const std::string& dir, double eagle, const std::string& state_file) {
    const std::string path = dir + "/" + kSaveFileName;
    std::map<std::string, double> now;
    std::string why;
    if (!whole_save(path, now, why)) {
        fail("copies: " + why);
        return 1;
    }
    if (now["eagle"] < eagle) fail("copies: the eagle's " + eng::format_real(eagle) + " was lost (" + eng::format_real(now["eagle"]) + " in the file)");
    if (now["music"] != 0) fail("copies: the music switch pressed off was lost");
    if (now["cutscene"] != 1) fail("copies: the story flag was lost");
    std::map<std::string, double> last = read_state(state_file);
    for (const Level& l : levels())
        if (now[l.save_key] < last[l.save_key])
            fail(std::string("copies: ") + l.save_key + " went from " + eng::format_real(last[l.save_key]) + " to " +
                 eng::format_real(now[l.save_key]));
    write_state(state_file, now);
    return failures ? 1 : 0;
}

// After a kill: the file holds the thirteen keys, music is 0 or 1, the story keys are as made,
// and no score went back from what the last check saw. Stale temporaries are counted, and the
// next start-up must remove them.
int check(const std::string& dir, const std::string& state_file) {
    const std::string path = dir + "/" + kSaveFileName;
    std::map<std::string, double> now;
    std::string why;
    if (!whole_save(path, now, why)) {
        fail("kill: " + why);
        return 1;
    }
    if ((now["music"] != 0 && now["music"] != 1) || now["cutscene"] != 0 || now["tutorial"] != 0) fail("kill: a key the writer never wrote changed");
    std::map<std::string, double> last = read_state(state_file);
    for (const Level& l : levels())
        if (now[l.save_key] < last[l.save_key] || now[l.save_key] != std::floor(now[l.save_key]))
            fail(std::string("kill: ") + l.save_key + " went from " + eng::format_real(last[l.save_key]) + " to " +
                 eng::format_real(now[l.save_key]));
    write_state(state_file, now);
    int temps = 0;
    for (const auto& ent : fs::directory_iterator(dir))
        if (eng::is_temporary_name(path, ent.path().filename().string())) ++temps;
    Globals g;
    g.save_dir = dir;
    prepare_save(g);  // the next start tidies them
    int left = 0;
    for (const auto& ent : fs::directory_iterator(dir))
        if (eng::is_temporary_name(path, ent.path().filename().string())) ++left;
    if (left) fail("kill: " + std::to_string(left) + " stale temporaries survived a start-up");
    std::printf("checked temporaries=%d\n", temps);
    return failures ? 1 : 0;
}

long number(const char* s) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (*end || v < 0) {
        std::fprintf(stderr, "grimbeak_soak: '%s' is not a count\n", s);
        std::exit(2);
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    eng::Log::get().enable(false);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "writer" && argc == 3) return writer(argv[2]);
    if (mode == "writer" && argc == 4 && std::string(argv[3]) == "others") return writer(argv[2], true);
    if (mode == "play" && argc == 4) {
        if (!load_game_art()) return 2;
        return play(argv[2], uint64_t(number(argv[3])));
    }
    if (mode == "check-copies" && argc == 5) return check_copies(argv[2], std::strtod(argv[3], nullptr), argv[4]);
    if (mode == "check" && argc == 4) return check(argv[2], argv[3]);
    if (mode == "fuzz" && argc == 7) {
        register_kinds();
        return fuzz(argv[2], uint64_t(number(argv[3])), number(argv[4]), argv[5], argv[6]);
    }
    if (mode == "matches" && argc == 5) {
        if (!load_game_art()) return 2;
        return matches(uint64_t(number(argv[2])), number(argv[3]), argv[4]);
    }
    if (mode == "game" && argc == 6) {
        if (!load_game_art()) return 2;
        return games(uint64_t(number(argv[2])), number(argv[3]), number(argv[4]), argv[5]);
    }
    std::fprintf(stderr, "usage: see the top of tools/soak_driver.cpp\n");
    return 2;
}
