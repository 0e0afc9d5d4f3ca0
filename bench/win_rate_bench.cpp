// The game's difficulty curve: the autoplayer against each level's opponent over 100 seeded
// matches. Run: build/grimbeak_bench --benchmark_filter=WinRateByLevel
#include <benchmark/benchmark.h>

#include "core/globals.h"
#include "core/levels.h"
#include "engine/engine.h"
#include "engine/sdl/frontend.h"
#include "game/autoplay.h"
#include "game/game.h"
#include "bench/bench_match.h"

namespace {

// Seeds run from 1 to this number inclusive, so a level always meets the same matches and its
// figures can be compared between builds.
constexpr uint64_t kSeeds = 100;

void BM_AutoplayWinRateByLevel(benchmark::State& st) {
    bench::load_game();
    const grimbeak::Level& level = grimbeak::level(int(st.range(0)));
    int wins = 0, ties = 0, played = 0;
    double margin = 0;
    for (auto _ : st) {
        for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
            const bench::MatchResult g = bench::play_match(level.room, seed);
            ++played;
            if (g.player_score > g.cpu_score) ++wins;
            if (g.player_score == g.cpu_score) ++ties;
            margin += g.player_score - g.cpu_score;
        }
    }
    st.SetLabel(level.room);
    // Ties count as played but not as won: 60 wins and 10 ties in 100 matches give 0.6. This and
    // the margin are divided by the matches played, so they would survive a higher iteration
    // count, while the ties counter is a plain total and would grow with it.
    st.counters["win_rate"] = double(wins) / double(played);
    st.counters["ties"] = double(ties);
    st.counters["mean_margin_kg"] = margin / double(played);
}
BENCHMARK(BM_AutoplayWinRateByLevel)->DenseRange(1, grimbeak::kLevelCount)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
