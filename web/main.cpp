// The game in a browser page. The page's animation frames drive everything: first the loading
// (art manifests, then the first room's art, each reported to the page's progress bar), then the
// game at a fixed 30 steps per second through the same SDL front end as the desktop. Nothing
// waits for the synthesizer before the first screen: the first room's track is made first, the
// effects after it, each in a frame of its own, and other tracks when first played.
//
// The program starts with the story's art and font only; the page downloads the rest while the
// story plays, in packages (first the menus' art and fonts, then everything else), and writes
// each into the program's files (/assets/later.txt lists them by package; until then a picture
// holds only its SVG's opening tag and a font is missing). A room that draws any of that is never
// entered before it has arrived: the room change waits, the game holds still and the page shows a
// short wait.
//
// For tests and development the page address may carry settings: ?seed=N&room=NAME&autoplay=1
// (the built-in player), turbo=1 (as many steps as a frame allows), hold=N (stop after N steps).
// They are read only in a tab that has the test key (sessionStorage "grimbeak-test" = "1", which
// the browser suite sets); for everyone else the address changes nothing and the game is the game.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <unordered_map>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/back.h"
#include "core/globals.h"
#include "core/levels.h"
#include "core/player.h"
#include "core/sfx.h"
#include "draw/fonts.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/sdl/audio.h"
#include "engine/sdl/frontend.h"
#include "engine/sdl/sdl_canvas.h"
#include "engine/sdl/svg.h"
#include "engine/step_clock.h"
#include "engine/synth.h"
#include "engine/tasks.h"
#include "engine/web/web.h"
#include "game/driver.h"
#include "game/game.h"
#include "game/room_art.h"
#include "game/sound.h"
#include "game/trace.h"
#include "menus/music.h"
#include "menus/music_data.h"
#include "menus/save.h"

EM_JS(void, gb_progress, (const char* stage, double fraction), {
    if (Module.grimbeakProgress) Module.grimbeakProgress(UTF8ToString(stage), fraction);
});
EM_JS(void, gb_fail, (const char* message), {
    if (Module.grimbeakFail) Module.grimbeakFail(UTF8ToString(message));
});
EM_JS(void, gb_restart, (), { setTimeout(function () { location.reload(); }, 500); });
EM_JS(int, gb_packages, (), { return Module.grimbeakPackages | 0; });
EM_JS(void, gb_waiting, (int on), {
    if (Module.grimbeakWaiting) Module.grimbeakWaiting(on != 0);
});
EM_JS(void, gb_booted, (), { Module.grimbeakBooted = true; });
EM_JS(char*, gb_query, (), {
    var s = "";
    try {
        if (typeof location !== 'undefined' && location.search && sessionStorage.getItem('grimbeak-test') === '1')
            s = location.search;
    } catch (e) {
        s = "";
    }
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

namespace {

using namespace grimbeak;

struct App {
    Globals g;
    eng::Engine e;
    eng::SilentAudio silent;
    std::unique_ptr<eng::Tasks> tasks = eng::make_inline_tasks();  // art and sound between frames
    std::unique_ptr<eng::sdl::SdlAudio> audio;
    eng::web::WebPlatform platform;
    std::unique_ptr<eng::sdl::GameWindow> win;
    // 30 steps a second of game time whatever the frame rate: a frame up to a quarter of a
    // second late catches up all its steps (a longer stall lets the rest go)
    eng::StepClock clock{30, 8};
    PlayDriver driver;  // the built-in player, while `autoplay` is on
    int stage = 0;
    bool autoplay = false, turbo = false, seeded = false;
    uint64_t seed = 0;
    std::string room;
    long hold = -1;            // stop stepping after this many steps (tests take screenshots there)
    std::string last_room;
    long room_frames = -1;     // frames drawn since the room changed
    bool shown_first = false;  // the page told that the first frame is on the canvas
    double synth_ms = 0, art_ms = 0, load_ms = 0;
    double t_start = 0;
    size_t peak_texture_bytes = 0;
    // the page's own frames: the time between two animation frames (the drawing and the present
    // between them), the longest near a room change (within 30 frames after it)
    double last_frame_at = 0, longest_gap = 0, longest_room_gap = 0;
    long gaps = 0, gaps_over_33 = 0, gaps_over_50 = 0, gaps_over_100 = 0, since_room = 1000;
    std::string stats_json;
    // the files that arrive after the start (paths as the program reads them), each with its
    // package's bit in the page's count of packages arrived
    std::unordered_map<std::string, int> later;
    int all_packages = 0, font_packages = 0;
    bool rest_arrived = false;
    std::string waiting_for;  // a room whose art has not arrived yet, while the game waits for it
    long room_waits = 0;
    // what the last frame did, for the figures (grimbeak_last_frame)
    std::string last_frame_json = "{}";
};

App* g_app = nullptr;

std::string query_value(const std::string& q, const std::string& key) {
    std::string k = key + "=";
    size_t at = 0;
    while ((at = q.find(k, at)) != std::string::npos) {
        if (at == 0 || q[at - 1] == '?' || q[at - 1] == '&') {
            size_t end = q.find('&', at);
            return q.substr(at + k.size(), end == std::string::npos ? std::string::npos : end - at - k.size());
        }
        at += k.size();
    }
    return "";
}

// Whether the art a room may draw is all here: its pieces and pictures (room_art), and for the
// main menu its parade (the chicken and the runner of every open level); and the fonts, which
// every room but the start-up room and the story may use.
bool room_ready(App& a, const std::string& room) {
    if (a.rest_arrived || a.later.empty()) return true;
    const int have = gb_packages();
    if ((have & a.all_packages) == a.all_packages) {
        a.rest_arrived = true;
        a.later.clear();
        return true;
    }
    auto missing = [&a, have](const std::string& path) {
        auto it = a.later.find(path);
        return it != a.later.end() && !(have & it->second);
    };
    if (room != first_room() && room != "rmStory" && (have & a.font_packages) != a.font_packages) return false;
    std::vector<const eng::Sprite*> art = room_art(a.e, room);
    const auto& store = eng::SpriteStore::get();
    // room_art leaves out the room's backdrops (the window makes them ready in pieces)
    if (const eng::RoomDef* r = a.e.find_room(room))
        for (const eng::BackdropLayer& b : r->backdrops)
            if (const eng::Sprite* s = store.find(b.sprite)) art.push_back(s);
    for (const eng::BackdropLayer& p : room_pictures(a.e, room))
        if (const eng::Sprite* s = store.find(p.sprite)) art.push_back(s);
    if (room == "rmMainMenu") {
        std::vector<std::string> runners = {"sprChickenWalkL"};
        for (int i = 1; i <= kLevelCount; ++i)
            if (i == 1 || a.g.unlocked[size_t(i)] == 1) runners.push_back(level(i).walk_sprite);
        for (const std::string& n : runners)
            if (const eng::Sprite* s = store.find(n)) art.push_back(s);
    }
    for (const eng::Sprite* s : art) {
        for (const std::string& f : s->files)
            if (missing(s->dir + "/" + f)) return false;
        if (!s->around.empty() && missing(s->dir + "/" + s->around)) return false;
    }
    return true;
}

// The files listed as arriving later, "PACKAGE PATH" a line (none in a build without the
// split); the packages are counted in the order they first appear, as the page downloads them.
void read_later(App& a) {
    std::ifstream in("/assets/later.txt");
    std::vector<std::string> packages;
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(' ');
        if (at == std::string::npos) continue;
        const std::string pkg = line.substr(0, at);
        auto p = std::find(packages.begin(), packages.end(), pkg);
        if (p == packages.end()) p = packages.insert(p, pkg);
        const int bit = 1 << int(p - packages.begin());
        a.later.emplace(line.substr(at + 1), bit);
        a.all_packages |= bit;
        if (line.compare(at + 1, 7, "/fonts/") == 0) a.font_packages |= bit;
    }
}

// The sound: the effects made between frames in the background, the music a piece at a time as
// it plays (SdlAudio makes its pieces between frames, a few milliseconds' worth at a time).
eng::Audio* open_audio(App& a) {
    eng::sdl::SdlAudio::Maker maker = game_sound_maker();
    maker.open_sound = [](const std::string& name) { return open_game_sound(name); };  // effects in slices too
    maker.make = [whole = maker.make](const std::string& name) {  // a whole render, its time counted
        double t0 = emscripten_get_now();
        eng::sdl::Sound s = whole(name);
        if (g_app) g_app->synth_ms += emscripten_get_now() - t0;
        return s;
    };
    a.audio = open_game_audio(std::move(maker), *a.tasks);
    a.e.set_audio(a.audio.get());
    return a.audio.get();
}

void fail(const std::string& msg) {
    std::fprintf(stderr, "grimbeak: %s\n", msg.c_str());
    gb_fail(msg.c_str());
    emscripten_cancel_main_loop();
}

// The loading card goes once the first room's first frame is on the canvas: a first step whose
// art is still coming is not shown, and the card fading then would uncover a bare page.
void tell_first_frame(App& a) {
    if (a.shown_first || !a.win || a.win->work().presented == 0) return;
    a.shown_first = true;
    gb_progress("done", 1.0);
}

// One stage of the loading per frame, so the page can draw the progress bar in between.
bool load_step(App& a) {
    std::string err;
    switch (a.stage) {
        case 0: {
            gb_progress("art", 0.62);
            // the collision shapes made with the art at build time
            if (!boot_game("/assets", err, {.shipped = "/assets/masks"})) return fail(err), false;
            read_later(a);
            gb_booted();
            setup_engine(a.e, a.g);
            a.e.may_enter = [&a](const std::string& room) {
                if (room_ready(a, room)) return true;
                if (a.waiting_for.empty()) ++a.room_waits;
                a.waiting_for = room;
                return false;
            };
            for (const auto& [name, seconds] : game_sound_lengths()) a.silent.set_length(name, seconds);
            a.e.set_audio(&a.silent);
            uint64_t seed = a.seeded ? a.seed : uint64_t(emscripten_get_now() * 1000) & 0x7fffffffULL;
            a.e.seed(seed, a.seeded);
            if (a.room.empty() || !a.e.find_room(a.room)) a.room = first_room();
            a.stage = 2;
            gb_progress("room", 0.9);
            return true;
        }
        case 2: {
            // a start in a room of its own (?room=...) waits for its art as a room change does
            if (!room_ready(a, a.room)) {
                gb_progress("rest", 0.95);
                return true;
            }
            a.e.set_platform(&a.platform);
            eng::sdl::WindowOptions w;
            int cw = 0, ch = 0;
            emscripten_get_canvas_element_size("#canvas", &cw, &ch);
            w.width = cw > 0 ? cw : 1200;
            w.height = ch > 0 ? ch : 640;
            w.fonts = game_fonts();
            w.tasks = a.tasks.get();
            w.make_audio = [&a] { return open_audio(a); };
            w.before_step = [&a](eng::Engine&) {
                a.driver.autoplay = a.autoplay;
                a.driver.before_step(a.e);
            };
            // each room's art, and the next room's before the change, in slices between frames
            w.room_art = [&a](const std::string& room) { return room_art(a.e, room); };
            w.next_rooms = [&a](const eng::Engine& en) {
                std::vector<std::string> next = next_rooms(en);
                next.erase(std::remove_if(next.begin(), next.end(), [&a](const std::string& r) { return !room_ready(a, r); }),
                           next.end());
                return next;
            };
            w.room_pictures = [&a](const std::string& room) { return room_pictures(a.e, room); };
            a.win = eng::sdl::GameWindow::open(a.e, w);
            if (!a.win) return fail("cannot open the game's canvas"), false;
            eng::web::set_steering_wanted([&a] { return a.e.count<ObjPlayer>() > 0; });
            // a start in a room of its own (?room=...) reads the save as the start-up room does
            if (a.room != first_room()) read_save_as_start_up(a.g);
            a.e.start(a.room);
            // the first step draws the first room, rasterizing its art
            double t0 = emscripten_get_now();
            a.win->poll(0);
            a.win->tick(SDL_GetPerformanceCounter());
            a.art_ms = emscripten_get_now() - t0;
            a.load_ms = emscripten_get_now() - a.t_start;
            a.last_room = a.e.room_name();
            a.room_frames = 0;
            ++a.stage;
            tell_first_frame(a);
            return true;
        }
        default: return false;
    }
}

// What a frame did, summed from the window's and the canvas's running figures before and after it.
struct FrameSnapshot {
    eng::sdl::FrameWork w;
    eng::sdl::SdlCanvas::Stats c;
    double sound_ms = 0;
    size_t tex = 0;
};

FrameSnapshot snapshot(App& a) {
    FrameSnapshot s;
    s.w = a.win->work();
    s.c = a.win->canvas().stats();
    const eng::sdl::SdlAudio::Held held = a.audio ? a.audio->held() : eng::sdl::SdlAudio::Held{};
    s.sound_ms = a.synth_ms + held.music_ms + held.effects_ms;
    s.tex = a.win->canvas().texture_bytes();
    return s;
}

// One JSON object: the frame's milliseconds and where they went, and the pieces of work it noted
// (the longest first).
std::string describe_frame(const FrameSnapshot& b, const FrameSnapshot& e, double ms, const std::string& room,
                           std::vector<eng::WorkNote> notes) {
    std::sort(notes.begin(), notes.end(), [](const eng::WorkNote& x, const eng::WorkNote& y) { return x.ms > y.ms; });
    std::string list;
    for (size_t i = 0; i < notes.size() && i < 8; ++i) {
        std::string what;
        for (char c : notes[i].what)
            if (c == '"' || c == '\\') what += ' ';
            else if (static_cast<unsigned char>(c) >= 0x20) what += c;
        char one[200];
        std::snprintf(one, sizeof one, "%s[\"%s\",%.1f]", list.empty() ? "" : ",", what.c_str(), notes[i].ms);
        list += one;
    }
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "{\"ms\":%.1f,\"room\":\"%s\",\"steps\":%ld,\"shown\":%ld,\"step_ms\":%.1f,\"draw_ms\":%.1f,"
                  "\"present_ms\":%.1f,\"tasks_ms\":%.1f,\"prepare_ms\":%.1f,\"drawn_rasters\":%ld,\"drawn_mpx\":%.2f,"
                  "\"drawn_ms\":%.1f,\"handed\":%ld,\"handed_mpx\":%.2f,\"texts\":%ld,\"text_ms\":%.1f,"
                  "\"sound_ms\":%.1f,\"texture_mb\":%.2f,\"notes\":[%s]}",
                  ms, room.c_str(), e.w.steps - b.w.steps, e.w.shown - b.w.shown, e.w.step_ms - b.w.step_ms,
                  e.c.draw_ms - b.c.draw_ms, e.w.present_ms - b.w.present_ms, e.w.tasks_ms - b.w.tasks_ms,
                  e.w.prepare_ms - b.w.prepare_ms, e.c.drawn_rasters - b.c.drawn_rasters,
                  (e.c.drawn_px - b.c.drawn_px) / 1e6, e.c.drawn_ms - b.c.drawn_ms, e.c.handed - b.c.handed,
                  (e.c.handed_px - b.c.handed_px) / 1e6, e.c.texts_made - b.c.texts_made, e.c.text_ms - b.c.text_ms,
                  e.sound_ms - b.sound_ms, (double(e.tex) - double(b.tex)) / 1048576, list.c_str());
    return buf;
}

void game_frame_body(App& a, double now);

void game_frame(App& a) {
    const double now = emscripten_get_now();
    eng::take_work_notes();  // what came between frames is the page's, not this frame's
    const FrameSnapshot before = snapshot(a);
    game_frame_body(a, now);
    if (!a.win) return;
    a.last_frame_json = describe_frame(before, snapshot(a), emscripten_get_now() - now, a.e.room_name(),
                                       eng::take_work_notes());
}

void game_frame_body(App& a, double now) {
    if (a.last_frame_at > 0 && !eng::web::page_hidden()) {
        const double gap = now - a.last_frame_at;
        ++a.gaps;
        a.gaps_over_33 += gap > 33.4;
        a.gaps_over_50 += gap > 50;
        a.gaps_over_100 += gap > 100;
        a.longest_gap = std::max(a.longest_gap, gap);
        if (a.since_room <= 30) a.longest_room_gap = std::max(a.longest_room_gap, gap);
    }
    a.last_frame_at = now;
    ++a.since_room;
    bool hidden = eng::web::page_hidden();
    a.win->set_paused(hidden);
    a.win->poll(0);
    if (!a.win->running()) {
        // the game ended (the social button ends it after opening its page): a page cannot
        // close itself, so it starts over, as an app would when opened again
        emscripten_cancel_main_loop();
        a.win.reset();
        gb_restart();
        return;
    }
    // a room change waiting for its art: the game holds still (the page shows the wait)
    bool waiting = false;
    if (!a.waiting_for.empty()) {
        waiting = !room_ready(a, a.waiting_for);
        if (!waiting) a.waiting_for.clear();
        gb_waiting(waiting ? 1 : 0);
    }
    bool held = (a.hold >= 0 && a.win->steps() >= a.hold) || waiting;
    int due = a.clock.due(now, hidden || held);
    if (a.turbo && !hidden && !held) due = 1 << 20;
    // a frame without a step due does a piece of the background work (art for this room and
    // the next) as a frame with one does after its step
    if (due == 0 && !hidden) a.tasks->poll(4);
    for (int i = 0; i < due && a.win->running(); ++i) {
        if (a.hold >= 0 && a.win->steps() >= a.hold) break;
        if (i > 0) a.win->poll(0);
        // a frame that catches up several steps draws only its last one (and the one a hold
        // stops at): drawing is what a slow phone's frame costs, stepping is cheap
        const bool final = a.hold >= 0 && a.win->steps() + 1 >= a.hold;
        const bool shown = a.turbo || i == due - 1 || final;
        // big rasters come in bands between frames, shown meanwhile by smaller ones; the step a
        // hold stops at (a test's screenshot) holds all its art
        a.win->canvas().spread_work(final ? nullptr : a.tasks.get());
        a.win->tick(0, shown);
        if (!a.waiting_for.empty()) break;  // the next room's art has not arrived: hold here
        if (a.e.room_name() != a.last_room) {
            a.last_room = a.e.room_name();
            a.room_frames = 0;
            a.since_room = 0;
        } else if (a.room_frames >= 0 && ++a.room_frames == 2) {
            // two frames into a new room: let the rooms left behind go
            a.win->canvas().release_unused(2);
            a.room_frames = -1;
        }
        size_t bytes = a.win->canvas().texture_bytes();
        if (bytes > a.peak_texture_bytes) a.peak_texture_bytes = bytes;
        if (a.turbo && emscripten_get_now() - now > 12) break;
    }
    tell_first_frame(a);
}

void frame() {
    App& a = *g_app;
    if (a.stage < 3) load_step(a);
    else if (a.win) game_frame(a);
}

}  // namespace

extern "C" {

// For the page and its tests.
EMSCRIPTEN_KEEPALIVE long grimbeak_steps() { return g_app && g_app->win ? g_app->win->steps() : 0; }
EMSCRIPTEN_KEEPALIVE const char* grimbeak_room() {
    static std::string r;
    r = g_app && g_app->stage >= 3 ? g_app->e.room_name() : "";
    return r.c_str();
}
EMSCRIPTEN_KEEPALIVE void grimbeak_hold(long steps) {
    if (g_app) g_app->hold = steps;
}
// Test switches: as many steps as a frame allows, and the built-in player.
EMSCRIPTEN_KEEPALIVE void grimbeak_turbo(int on) {
    if (g_app) g_app->turbo = on != 0;
}
EMSCRIPTEN_KEEPALIVE void grimbeak_autoplay(int on) {
    if (g_app) g_app->autoplay = on != 0;
}
// The phone's back button (the page turns a history "back" into a held back key).
// Whether the back key has to be held (a level's quit control counts two seconds of it); the
// menus go back when it is let go.
EMSCRIPTEN_KEEPALIVE int grimbeak_back_holds() { return g_app && g_app->stage >= 3 && g_app->e.count<ObjBack>() > 0; }
EMSCRIPTEN_KEEPALIVE void grimbeak_back_key(int down) {
    if (g_app && g_app->stage >= 3) g_app->e.input().raw_key(eng::Key::Backspace, down != 0);
}
// The current state as one trace line (the runner's --trace format).
EMSCRIPTEN_KEEPALIVE const char* grimbeak_trace() {
    static std::string line;
    if (!g_app || g_app->stage < 3) return "{}";
    std::ostringstream out;
    write_trace_line(out, g_app->e, g_app->e.step_count(), g_app->e.room_name());
    line = out.str();
    return line.c_str();
}
// What the last frame did (its milliseconds, where they went, the longest pieces of work), for
// the page's frame figures.
EMSCRIPTEN_KEEPALIVE const char* grimbeak_last_frame() { return g_app ? g_app->last_frame_json.c_str() : "{}"; }
EMSCRIPTEN_KEEPALIVE const char* grimbeak_stats() {
    if (!g_app) return "{}";
    App& a = *g_app;
    std::string areas;
    if (a.stage >= 3)
        for (const auto& k : a.e.input().key_areas()) {
            char one[96];
            std::snprintf(one, sizeof one, "%s[%.1f,%.1f,%.1f,%.1f]", areas.empty() ? "" : ",", k.x, k.y, k.w, k.h);
            areas += one;
        }
    char buf[2048];
    const eng::sdl::FrameFigures f = a.win ? a.win->figures() : eng::sdl::FrameFigures{};
    const eng::sdl::SdlAudio::Held held = a.audio ? a.audio->held() : eng::sdl::SdlAudio::Held{};
    std::snprintf(buf, sizeof buf,
                  "{\"steps\":%ld,\"synth_ms\":%.1f,\"first_room_art_ms\":%.1f,\"load_ms\":%.1f,"
                  "\"texture_bytes\":%zu,\"peak_texture_bytes\":%zu,\"sounds_pending\":%zu,\"touch_steering\":%d,"
                  "\"tilt\":%.3f,\"paused\":%d,\"frames\":%ld,\"frame_median_ms\":%.2f,\"frame_slowest_ms\":%.1f,"
                  "\"frames_over_33\":%ld,\"frames_over_50\":%ld,\"gaps\":%ld,\"gaps_over_33\":%ld,"
                  "\"gaps_over_50\":%ld,\"gaps_over_100\":%ld,\"longest_gap_ms\":%.0f,\"longest_room_change_gap_ms\":%.0f,"
                  "\"tracks_made\":%d,\"music_bytes\":%zu,\"music_ms\":%.1f,\"music_longest_ms\":%.1f,"
                  "\"music_heard\":%ld,\"music_made\":%ld,\"music_gaps\":%ld,\"effects_ms\":%.1f,\"effects_longest_ms\":%.1f,"
                  "\"density\":%.3f,\"room_waits\":%ld,\"waiting_for\":\"%s\",\"key_areas\":[%s]}",
                  a.win ? a.win->steps() : 0L, a.synth_ms + held.music_ms + held.effects_ms, a.art_ms, a.load_ms,
                  a.win ? a.win->canvas().texture_bytes() : size_t(0), a.peak_texture_bytes,
                  size_t(a.tasks->pending()), eng::web::touch_steering_shown() ? 1 : 0,
                  a.stage >= 3 ? a.e.input().tilt() : 0.0, a.win && a.win->paused() ? 1 : 0, f.frames, f.median_ms,
                  f.slowest_ms, f.over_33, f.over_50, a.gaps, a.gaps_over_33, a.gaps_over_50, a.gaps_over_100,
                  a.longest_gap, a.longest_room_gap, held.tracks_made, held.music_bytes, held.music_ms,
                  held.music_longest_ms, held.music_heard, held.music_made, held.music_gaps, held.effects_ms,
                  held.effects_longest_ms, a.e.display_density(), a.room_waits, a.waiting_for.c_str(), areas.c_str());
    a.stats_json = buf;
    return a.stats_json.c_str();
}

}  // extern "C"

int main() {
    eng::Log::get().enable(true);
    g_app = new App();  // lives as long as the page
    App& a = *g_app;
    a.t_start = emscripten_get_now();
    char* q = gb_query();
    std::string query = q;
    std::free(q);
    std::string seed = query_value(query, "seed");
    if (!seed.empty()) {
        a.seed = std::strtoull(seed.c_str(), nullptr, 10);
        a.seeded = true;
    }
    a.room = query_value(query, "room");
    a.autoplay = query_value(query, "autoplay") == "1";
    a.turbo = query_value(query, "turbo") == "1";
    std::string hold = query_value(query, "hold");
    if (!hold.empty()) a.hold = std::strtol(hold.c_str(), nullptr, 10);
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
