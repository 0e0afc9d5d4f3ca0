// Whole matches of every level, the ground test, start-up without a window and preparing a
// room's art. Run: build/grimbeak_bench (figures are printed, never asserted).
#include <benchmark/benchmark.h>
#include <SDL.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/levels.h"
#include "core/solid.h"
#include "engine/engine.h"
#include "engine/sdl/frontend.h"
#include "engine/sdl/svg.h"
#include "game/autoplay.h"
#include "game/game.h"
#include "game/room_art.h"
#include "bench/bench_match.h"

extern char** environ;

namespace {

using bench::load_game;

// A whole match of level N (1..10) with the autoplayer, seed after seed. The art's masks are
// built in the first match and kept, as in a run of the game.
void BM_WholeMatch(benchmark::State& st) {
    load_game();
    const grimbeak::Level& l = grimbeak::levels()[size_t(st.range(0) - 1)];
    st.SetLabel(l.room);
    long steps = 0;
    uint64_t seed = 1;
    for (auto _ : st) steps += bench::play_match(l.room, seed++).steps;
    st.counters["steps_per_second"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeMatch)->DenseRange(1, 10)->Unit(benchmark::kMillisecond);

class Probe : public eng::Instance {};

// The chicken's shape tested against a level's ground at every column of the room and several
// heights around the ground's top: the eagle's flat ground and the camel's two dunes; on whole
// pixels, as the movement step probes (second argument 0), and half a pixel off them (1).
void BM_GroundTest(benchmark::State& st) {
    load_game();
    static bool registered = false;
    if (!registered) {
        registered = true;
        eng::Registry::get().add<Probe>({.name = "benchProbe", .sprite = "sprChickenStand"});
        eng::Registry::get().link();
    }
    const grimbeak::Level& l = grimbeak::levels()[size_t(st.range(0) - 1)];
    const double off = st.range(1) ? 0.5 : 0;
    st.SetLabel(std::string(l.room) + " " + l.ground_sprite + (off > 0 ? " half-pixel" : " whole-pixel"));
    grimbeak::Globals g;
    eng::Engine e;
    grimbeak::setup_engine(e, g);
    e.set_display(1200, 640);
    e.seed(1, true);
    e.start(l.room);
    grimbeak::ObjGround* ground = e.all<grimbeak::ObjGround>().front();
    eng::Instance* probe = e.create(eng::Registry::get().find("benchProbe"), 0, 0);
    long tests = 0, hits = 0;
    for (auto _ : st) {
        for (int x = 0; x < e.room_width(); x += 3)
            for (int dy = -120; dy <= 40; dy += 8) {
                hits += e.overlaps(*probe, x + off, l.ground_y + dy, *ground);
                ++tests;
            }
    }
    benchmark::DoNotOptimize(hits);
    st.counters["tests_per_second"] = benchmark::Counter(double(tests), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GroundTest)->Args({1, 0})->Args({1, 1})->Args({3, 0})->Args({3, 1})->Unit(benchmark::kMicrosecond);

// Start-up without a window: the game run as its own process for one step. The time is the
// child's CPU time (user + system).
void BM_HeadlessStartup(benchmark::State& st) {
    const std::string bin = GRIMBEAK_BINARY;
    const char* tmp = std::getenv("TMPDIR");
    const std::string save = std::string(tmp && *tmp ? tmp : "/tmp") + "/grimbeak_bench_save_" + std::to_string(::getpid());
    for (auto _ : st) {
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        pid_t pid = 0;
        const char* argv[] = {bin.c_str(), "--headless", "--seed", "1", "--steps", "1", "--save-dir", save.c_str(), nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid, bin.c_str(), &fa, nullptr, const_cast<char**>(argv), environ) != 0) {
            st.SkipWithError("cannot start the game");
            break;
        }
        posix_spawn_file_actions_destroy(&fa);
        int status = 0;
        waitpid(pid, &status, 0);
        getrusage(RUSAGE_CHILDREN, &after);
        auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        st.SetIterationTime(secs(after.ru_utime) - secs(before.ru_utime) + secs(after.ru_stime) - secs(before.ru_stime));
    }
    std::error_code ec;
    std::filesystem::remove_all(save, ec);
}
BENCHMARK(BM_HeadlessStartup)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Preparing one room's art for a 1200 x 640 window: every collision mask built and every frame
// rasterized at the window's scale, on one thread.
void BM_PrepareRoomArt(benchmark::State& st) {
    load_game();
    const grimbeak::Level& l = grimbeak::levels()[size_t(st.range(0) - 1)];
    st.SetLabel(l.room);
    grimbeak::Globals g;
    eng::Engine e;
    grimbeak::setup_engine(e, g);
    const auto art = grimbeak::room_art(e, l.room);
    const double scale = std::min(1200.0 / e.find_room(l.room)->width, 640.0 / e.find_room(l.room)->height);
    long frames = 0;
    for (auto _ : st) {
        for (const eng::Sprite* s : art) {
            if (s->shares_mask()) benchmark::DoNotOptimize(s->build_mask());
            for (int f = 0; f < int(s->files.size()); ++f) {
                std::string err;
                int w = std::max(1, int(std::lround(s->width * scale))), h = std::max(1, int(std::lround(s->height * scale)));
                if (SDL_Surface* surf = eng::sdl::rasterize_frame(*s, f, w, h, err)) SDL_FreeSurface(surf);
                ++frames;
            }
        }
    }
    st.counters["sprites"] = double(art.size());
    st.counters["frames"] = double(frames) / double(st.iterations());
}
BENCHMARK(BM_PrepareRoomArt)->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
