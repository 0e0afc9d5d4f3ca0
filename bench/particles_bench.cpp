// What the particle looks cost to draw: a weigh-in's worth of firework trails and bursts, and a
// shower of stars, drawn through the SDL front end into a phone-sized offscreen output.
#include <benchmark/benchmark.h>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/sdl/frontend.h"

namespace {

// Particles as the effects make them: seven fireworks' trails and bursts, or stars.
eng::Particles make(eng::EffectKind kind, int bursts, eng::EffectSize size) {
    eng::Particles p;
    p.set_area(0, 0, 1200, 640);
    for (int i = 0; i < bursts; ++i)
        p.create(kind, 100 + (i * 137) % 1000, 80 + (i * 71) % 480, size, eng::Color{255, 0, 0}, true);
    for (int i = 0; i < 8; ++i) p.step();  // part-way through their lives
    return p;
}

void draw_frames(benchmark::State& st, const eng::Particles& p) {
    std::string err;
    auto off = eng::sdl::Offscreen::make(2400, 1080, {}, err);
    if (!off) {
        st.SkipWithError(err.c_str());
        return;
    }
    eng::Canvas& c = off->canvas();
    eng::View view;
    view.w = 1200;
    view.h = 640;
    for (auto _ : st) {
        c.begin(view, eng::Color{40, 60, 90});
        for (const eng::Particle& q : p.above()) c.particle(q);
        c.end();
    }
    st.counters["particles"] = double(p.above().size());
}

// About what a weigh-in shows at once: trails of three rising fireworks and two bursts.
void BM_DrawFireworkParticles(benchmark::State& st) {
    eng::Particles p;
    p.set_area(0, 0, 1200, 640);
    for (int i = 0; i < 60; ++i)
        p.create(eng::EffectKind::Firework, 100 + (i * 137) % 1000, 80 + (i * 71) % 480, eng::EffectSize::Small,
                 eng::Color{255, 0, 0}, true);
    for (int i = 0; i < 2; ++i)
        p.create(eng::EffectKind::Firework, 400 + 300 * i, 200, eng::EffectSize::Large, eng::Color{0, 0, 255}, true);
    for (int i = 0; i < 8; ++i) p.step();
    draw_frames(st, p);
}
BENCHMARK(BM_DrawFireworkParticles)->Unit(benchmark::kMillisecond);

// The frame without particles: what the figures above include for clearing the output.
void BM_DrawNoParticles(benchmark::State& st) { draw_frames(st, eng::Particles{}); }
BENCHMARK(BM_DrawNoParticles)->Unit(benchmark::kMillisecond);

void BM_DrawStarParticles(benchmark::State& st) { draw_frames(st, make(eng::EffectKind::Star, 40, eng::EffectSize::Medium)); }
BENCHMARK(BM_DrawStarParticles)->Unit(benchmark::kMillisecond);

}  // namespace
