// The command line: the game in a window, or the headless runner that drives whole games
// without a window or sound, with scripted input, traces and screenshots.
#include "game/runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/sfx.h"
#include "draw/fonts.h"
#include "engine/engine.h"
#include "engine/ini.h"
#include "engine/log.h"
#include "engine/tasks.h"
#include "engine/sdl/audio.h"
#include "engine/sdl/frontend.h"
#include "engine/sdl/platform.h"
#include "engine/sdl/svg.h"
#include "menus/music_data.h"
#include "menus/save.h"
#include "menus/save_settings.h"
#include "game/command_line.h"
#include "game/driver.h"
#include "game/game.h"
#include "game/room_art.h"
#include "game/script.h"
#include "game/sound.h"
#include "game/trace.h"

namespace grimbeak {

namespace {

// For bad options found only after parsing, such as an unknown room or a file that cannot be
// written. The status is 2, as for Parsed::Exit2. std::exit does not unwind the stack, so the
// callers' local objects are not destroyed.
[[noreturn]] void bad(const std::string& msg) {
    std::fprintf(stderr, "grimbeak: %s\n", msg.c_str());
    std::exit(2);
}

// Steps the engine as fast as it will go until the step limit, the end of the game or the --until
// room. Each turn lets the driver feed input, steps the engine, and then saves the screenshots and
// trace line due for that step. Returns 1 only when screenshots cannot be drawn at all; a failed
// file write ends the process through bad().
int run_headless(eng::Engine& e, const Options& o, const std::string& start_room) {
    std::ofstream trace;
    if (!o.trace_file.empty()) {
        trace.open(o.trace_file);
        if (!trace) bad("cannot write trace file " + o.trace_file);
    }
    // Lines may still sit in the stream's buffer, so the flush brings out a write error, such as a
    // full disk, while it can still be reported.
    auto check_trace = [&] {
        if (trace && trace.flush()) return;
        bad("cannot write trace file " + o.trace_file + " (the write failed)");
    };
    std::unique_ptr<eng::sdl::Offscreen> shot;
    if (!o.screenshots.empty()) {
        std::string err;
        if (!eng::sdl::check_fonts(game_fonts(), err))
            std::fprintf(stderr, "grimbeak: screenshots are drawn without text: %s\n", err.c_str());
        shot = eng::sdl::Offscreen::make(o.display_w, o.display_h, game_fonts(), err);
        if (!shot) {
            std::fprintf(stderr, "grimbeak: cannot render screenshots: %s\n", err.c_str());
            return 1;
        }
    }
    PlayDriver driver(o.script, o.autoplay);
    // A negative count means --steps was not given, and the cap then ends a game that would never
    // finish. With 0 no step is run.
    const long max_steps = o.steps >= 0 ? o.steps : 1000000;
    size_t traced_sounds = 0;
    auto t0 = std::chrono::steady_clock::now();
    long s = 0;
    e.start(start_room);
    for (; s < max_steps && !e.ended(); ++s) {
        driver.before_step(e);
        bool capture = false;
        for (const auto& [st, file] : o.screenshots)
            if (st == s) capture = true;
        // shot cannot be null here: a capture needs an entry in screenshots, and with one the
        // function has either made shot or returned.
        if (capture) e.set_canvas(&shot->canvas());
        // Taken before the step, which may change the room, so that the trace line can tell where
        // the step began.
        std::string room_before = e.room_name();
        e.step();
        if (capture) {
            e.set_canvas(nullptr);
            // Several files may ask for the same step, and each is written from the one drawing.
            for (const auto& [st, file] : o.screenshots)
                if (st == s) {
                    std::string err;
                    if (!shot->save_png(file, err)) bad("screenshot: " + err);
                }
        }
        // With trace_every at 10, steps 0, 10 and 20 are written, and the line for 10 also carries
        // the sounds started in steps 1 to 9. The value is a divisor and must not be 0.
        if (!o.trace_file.empty() && s % o.trace_every == 0) {
            // the sounds started since the last traced step: the headless run's audio trace
            std::vector<std::string> sounds;
            if (const auto* silent = dynamic_cast<const eng::SilentAudio*>(&e.audio())) {
                // traced_sounds is an index into started, which holds only while that list grows
                // at its end and is never cut.
                sounds.assign(silent->started.begin() + long(traced_sounds), silent->started.end());
                traced_sounds = silent->started.size();
            }
            write_trace_line(trace, e, s, room_before, sounds);
            if (!trace) check_trace();
        }
        // break skips the loop's own increment, so the step just run is counted here: arriving
        // during step 41 reports steps=42.
        if (!o.until_room.empty() && e.room_name() == o.until_room) { ++s; break; }
    }
    if (!o.trace_file.empty()) check_trace();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const Globals& g = e.user_as<Globals>();
    std::printf("steps=%ld room=%s player_score=%g cpu_score=%g steps_per_second=%.0f seed=%llu\n", s,
                e.room_name().c_str(), g.player_score, g.cpu_score, secs > 0 ? double(s) / secs : 0.0,
                static_cast<unsigned long long>(e.random().seed()));
    return 0;
}

}  // namespace

// Parses the options, boots the game and sets up one engine, then goes one of three ways: sprite
// sheet, headless run or window. Returns the process's exit status: 2 for a bad command line, 1
// for a failed start.
int run_main(int argc, char** argv) {
    // Read before anything else, so that the time handed to the window includes parsing and
    // loading.
    const uint64_t launched = SDL_GetPerformanceCounter();
    Options o;
    std::string said;
    switch (parse_command_line(argc, argv, o, said)) {
        case Parsed::Exit0: std::fputs(said.c_str(), stdout); return 0;
        case Parsed::Exit2: std::fputs(said.c_str(), stderr); return 2;
        case Parsed::Run: break;
    }
    eng::Log::get().enable(true);
    eng::Log::get().to_stderr(o.log);
    std::string err;
    const std::string assets = o.assets.empty() ? default_asset_dir() : o.assets;
    // collision shapes kept on disk between runs, unless GRIMBEAK_NO_CACHE is set
    ShapeFolders shapes;
    // Any value that is not empty, even 0, leaves both folders blank, the shipped shapes as well
    // as the cache.
    if (const char* off = std::getenv("GRIMBEAK_NO_CACHE"); !off || !*off)
        shapes = {.shipped = eng::sdl::find_shipped_mask_dir(assets), .cache = eng::sdl::default_mask_cache_dir()};
    if (!boot_game(assets, err, shapes)) {
        std::fprintf(stderr, "grimbeak: %s\n", err.c_str());
        return 1;
    }
    if (!o.sprite_sheet.empty()) {
        std::vector<std::string> pages;
        if (!eng::sdl::sprite_sheet(o.sprite_sheet, game_fonts(), err, &pages)) {
            std::fprintf(stderr, "grimbeak: %s\n", err.c_str());
            return 1;
        }
        for (const auto& p : pages) std::printf("wrote %s\n", p.c_str());
        return 0;
    }
    Globals g;
    g.save_dir = o.save_dir;
    eng::Engine e;
    setup_engine(e, g);
    eng::SilentAudio silent;
    for (const auto& [name, seconds] : game_sound_lengths()) silent.set_length(name, seconds);
    e.set_audio(&silent);
    // Without a given seed the clock's low 31 bits are used, a number from 0 to 2147483647. The
    // headless run prints its seed at the end.
    uint64_t seed = o.seeded ? o.seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) & 0x7fffffffULL;
    e.seed(seed, o.seeded);
    e.set_display(o.display_w, o.display_h);
    std::string start = o.room.empty() ? first_room() : o.room;
    // Rooms are known only after setup_engine, so the names could not be checked while parsing.
    if (!e.find_room(start)) bad("unknown room '" + start + "'");
    if (!o.until_room.empty() && !e.find_room(o.until_room)) bad("unknown room '" + o.until_room + "'");
    // a run that starts in a room of its own reads the save as the start-up room does, so that a
    // win compares with the stored score and the orb is given only the first time
    if (start != first_room()) read_save_as_start_up(g);
    if (o.headless) return run_headless(e, o, start);

    if (!eng::sdl::check_fonts(game_fonts(), err)) {
        std::fprintf(stderr, "grimbeak: %s\n", err.c_str());
        return 1;
    }
    eng::sdl::WindowOptions w;
    w.width = o.display_w;
    w.height = o.display_h;
    w.fullscreen = o.fullscreen;
    // without --display the window reopens as it was closed, and fits the screen it opens on
    const std::string settings_file = settings_path(g);
    if (!o.display_given) {
        const Settings kept = read_settings(settings_file);
        // A width of 0 or less means no window size was kept, and the default size stands.
        if (kept.window_w > 0) {
            w.width = kept.window_w;
            w.height = kept.window_h;
            w.place = true;
            w.x = kept.window_x;
            w.y = kept.window_y;
        }
        // Either source is enough: the option or the kept setting.
        w.fullscreen = w.fullscreen || kept.fullscreen;
        w.fit = true;
    }
    // Reads the file again instead of reusing what was read at the start, so that other settings
    // saved during the run are not overwritten with old values. A size of 0 leaves the kept
    // position and size as they were.
    w.on_close = [&settings_file](int x, int y, int width, int height, bool fullscreen) {
        Settings s = read_settings(settings_file);
        s.fullscreen = fullscreen;
        if (width > 0 && height > 0) {
            s.window_x = x;
            s.window_y = y;
            s.window_w = width;
            s.window_h = height;
        }
        write_settings(settings_file, s);
    };
    w.fonts = game_fonts();
    w.max_draw_pixels = o.draw_pixels;
    w.icon_svg = assets + "/icon/grimbeak.svg";
    if (o.steps >= 0) w.max_steps = o.steps;
    for (const auto& [st, file] : o.screenshots) {
        // Steps count from 0, so a picture of step 50 needs 51 steps. This replaces the limit from
        // --steps, and the last screenshot listed sets both limit and file.
        w.max_steps = st + 1;
        w.screenshot_path = file;
    }
    // the window opens and draws first; the sound opens after it, the effects are made at once
    // on the workers and the music as it plays, on a thread of its own
    std::unique_ptr<eng::Tasks> tasks = eng::make_default_tasks();
    // Declared after tasks, which it is opened with, so that on any way out it is destroyed first.
    std::unique_ptr<eng::sdl::SdlAudio> audio;
    eng::sdl::SdlPlatform platform;
    e.set_platform(&platform);
    w.launched = launched;
    w.tasks = tasks.get();
    // Until the window calls this, the engine plays to the silent audio set above. The unique_ptr
    // here keeps ownership and the window gets a plain pointer.
    w.make_audio = [&]() -> eng::Audio* {
        audio = open_game_audio(game_sound_maker(), *tasks);
        e.set_audio(audio.get());
        return audio.get();
    };
    w.start = [&] { e.start(start); };
    w.room_art = [&e](const std::string& room) { return room_art(e, room); };
    w.next_rooms = [](const eng::Engine& en) { return next_rooms(en); };
    w.room_pictures = [&e](const std::string& room) { return room_pictures(e, room); };
    // in a window too, an input script and the autoplayer play along with the real input
    PlayDriver driver(o.script, o.autoplay);
    w.before_step = [&](eng::Engine& en) { driver.before_step(en); };
    int status = eng::sdl::run_window(e, w);
    // The engine was declared earlier and outlives the audio and the platform, so both are
    // detached before they are destroyed.
    e.set_audio(nullptr);
    e.set_platform(nullptr);
    audio.reset();
    return status;
}

}  // namespace grimbeak
