// Music figures: a track made whole (what the game did before: one piece of work as long as
// the track, and its whole PCM held) against the same track made as it plays (pieces of 93 ms
// of sound, and the slices of work before a loop's first piece). Counters: `held_bytes` is the
// PCM and buffers kept for the track; `slowest_us` the slowest single piece or slice of work
// over a whole pass. Run: build/grimbeak_bench --benchmark_filter=Music
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/sdl/audio.h"
#include "engine/synth.h"
#include "menus/music_data.h"

namespace {

const char* const kTracks[] = {"sndMenu", "sndGame", "sndFinale", "sndCutscene"};

double us_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MusicWholeTrack(benchmark::State& st) {
    const std::string name = kTracks[st.range(0)];
    st.SetLabel(name);
    size_t bytes = 0;
    for (auto _ : st) {
        eng::Pcm p = grimbeak::render_game_sound(name);
        bytes = p.samples.size() * sizeof(int16_t);
        benchmark::DoNotOptimize(p.samples.data());
    }
    st.counters["held_bytes"] = double(bytes);
}
BENCHMARK(BM_MusicWholeTrack)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One whole pass made piece by piece, as the sound layer makes it.
void BM_MusicPiecesOfAPass(benchmark::State& st) {
    const std::string name = kTracks[st.range(0)];
    st.SetLabel(name);
    constexpr size_t kPiece = eng::sdl::MusicPlayer::kPiece;
    std::vector<int16_t> piece(2 * kPiece);
    double slowest = 0, first = 0;
    size_t held = 0;
    for (auto _ : st) {
        auto t_open = std::chrono::steady_clock::now();
        std::unique_ptr<eng::synth::Stream> s = grimbeak::open_game_track(name);
        slowest = std::max(slowest, us_since(t_open));
        for (;;) {  // the work before the first piece, in the slices the sound layer does
            auto t0 = std::chrono::steady_clock::now();
            const bool ready = s->prepare(kPiece / 2);
            slowest = std::max(slowest, us_since(t0));
            if (ready) break;
        }
        first = us_since(t_open);
        for (size_t made = 0; made < s->frames();) {
            auto t0 = std::chrono::steady_clock::now();
            made += s->read(piece.data(), std::min(kPiece, s->frames() - made));
            slowest = std::max(slowest, us_since(t0));
            held = std::max(held, s->bytes());
        }
    }
    st.counters["slowest_us"] = slowest;
    st.counters["open_to_ready_us"] = first;
    // the stream's buffers and echo, and the player's ring of a second and its piece
    st.counters["held_bytes"] = double(held + 44100 * 4 + kPiece * 4);
}
BENCHMARK(BM_MusicPiecesOfAPass)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
