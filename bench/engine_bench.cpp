// Engine and match figures. Run: build/grimbeak_bench
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/sdl/frontend.h"
#include "game/autoplay.h"
#include "game/game.h"
#include "items/food.h"
#include "bench/bench_match.h"

namespace {

// Its kind below declares no collides list, so the movers' steps run no collision handler and cost
// motion and bookkeeping only.
class Mover : public eng::Instance {};
class Hitter : public eng::Instance {
public:
    int hits = 0;
    void collision(eng::Instance&) override { ++hits; }
};
class Target : public eng::Instance {};

// The registry is shared by the whole process and the benchmark library may call a benchmark
// function several times, so the static flag keeps the sprite and kinds from being added twice.
void register_bench_kinds() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& s = eng::SpriteStore::get().add("benchBox");
    s.width = s.height = 16;
    s.origin_x = s.origin_y = 8;
    s.set_mask(0, eng::Mask::rectangle(16, 16, 0, 0, 15, 15));
    auto& r = eng::Registry::get();
    r.add<Mover>({.name = "benchMover", .sprite = "benchBox"});
    r.add<Target>({.name = "benchTarget", .sprite = "benchBox"});
    r.add<Hitter>({.name = "benchHitter", .sprite = "benchBox", .collides = {"benchTarget"}});
    r.link();
}

void BM_Step2000Movers(benchmark::State& st) {
    register_bench_kinds();
    eng::Engine e;
    eng::RoomDef room;
    room.name = "rmBench";
    room.width = 1200;
    room.height = 640;
    e.add_room(room);
    e.start("rmBench");
    for (int i = 0; i < 2000; ++i) {
        // Spreads the movers over the 1200 x 640 room: i = 1300 lands at x = 100, y = 9100 % 640 =
        // 140. The vertical speeds cycle through -1, 0 and 1.
        auto* m = e.create(eng::Registry::get().find("benchMover"), i % 1200, (i * 7) % 640);
        m->hspeed = 1;
        m->vspeed = (i % 3) - 1;
    }
    // Set-up stays outside the timed loop. The same engine carries on from one iteration to the
    // next, so the movers' positions depend on how many steps have run, and the counter below
    // gives the number of instances at the end.
    for (auto _ : st) e.step();
    st.counters["instances"] = double(e.instance_count());
}
BENCHMARK(BM_Step2000Movers)->Unit(benchmark::kMillisecond);

void BM_Step200Against200(benchmark::State& st) {
    register_bench_kinds();
    eng::Engine e;
    eng::RoomDef room;
    room.name = "rmBench2";
    room.width = 1200;
    room.height = 640;
    e.add_room(room);
    e.start("rmBench2");
    for (int i = 0; i < 200; ++i) {
        e.create(eng::Registry::get().find("benchHitter"), (i * 6) % 1200, (i * 13) % 640);
        // Each target sits 5 px right of and 3 px below its hitter, well inside the 16 px box, so
        // the pair overlaps. Nothing here is given a speed, so that holds on each step. The pair i
        // = 49 is split by the wrap: hitter at y = 637, target at y = 0.
        e.create(eng::Registry::get().find("benchTarget"), (i * 6 + 5) % 1200, (i * 13 + 3) % 640);
    }
    for (auto _ : st) e.step();
}
BENCHMARK(BM_Step200Against200)->Unit(benchmark::kMillisecond);

// A whole eagle match with the autoplayer, seed after seed (every level: BM_WholeMatch).
void BM_WholeEagleMatch(benchmark::State& st) {
    bench::load_game();
    long steps = 0;
    uint64_t seed = 1;
    for (auto _ : st) steps += bench::play_match("rmEagle", seed++).steps;
    st.counters["steps_per_second"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeEagleMatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
