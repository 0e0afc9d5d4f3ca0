// The particle looks through the SDL front end at phone size: a catch burst's sparks, a firework's
// trail and a star keep a visible body on a 2400 x 1080 display instead of thinning to hairlines.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/sdl/frontend.h"

namespace {

namespace fs = std::filesystem;

constexpr eng::Color kClear{90, 90, 90};

// How many output pixels the effect's particles cover, and how many particles there are, after
// `steps` steps of their lives, drawn on a 2400 x 1080 display (a 1200 x 640 room).
struct Coverage {
    long pixels = 0;
    size_t particles = 0;
};

Coverage draw_effect(eng::EffectKind kind, eng::EffectSize size, int steps) {
    eng::Particles fx;
    fx.set_area(0, 0, 1200, 640);
    fx.create(kind, 600, 320, size, eng::Color{255, 0, 0}, true);
    for (int i = 0; i < steps; ++i) fx.step();
    std::string err;
    auto off = eng::sdl::Offscreen::make(2400, 1080, {}, err);
    EXPECT_TRUE(off) << err;
    if (!off) return {};
    eng::View view;
    view.w = 1200;
    view.h = 640;
    eng::Canvas& c = off->canvas();
    c.begin(view, kClear);
    for (const eng::Particle& p : fx.above()) c.particle(p);
    c.end();
    const fs::path png = fs::temp_directory_path() / ("grimbeak_particles_" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(off->save_png(png.string(), err)) << err;
    SDL_Surface* raw = IMG_Load(png.string().c_str());
    fs::remove(png);
    EXPECT_TRUE(raw);
    if (!raw) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    Coverage cov;
    cov.particles = fx.above().size();
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const uint8_t* px = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            // clearly tinted towards the effect's red, not just a faint haze
            if (px[0] - kClear.r > 40 && kClear.g - px[1] > 10) ++cov.pixels;
        }
    SDL_FreeSurface(s);
    return cov;
}

TEST(ParticleLook, SparksAndStarsKeepABodyAtPhoneSize) {
    struct Case {
        const char* what;
        eng::EffectKind kind;
        eng::EffectSize size;
        int steps;
        double min_pixels_each;  // output pixels per particle still alive
    };
    const Case cases[] = {
        {"a firework's trail spark", eng::EffectKind::Firework, eng::EffectSize::Small, 8, 60},
        {"a catch burst", eng::EffectKind::Firework, eng::EffectSize::Medium, 10, 130},
        {"a big burst near its end", eng::EffectKind::Firework, eng::EffectSize::Large, 14, 400},
        {"a small star", eng::EffectKind::Star, eng::EffectSize::Small, 10, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Coverage cov = draw_effect(c.kind, c.size, c.steps);
        ASSERT_GT(cov.particles, 0u);
        EXPECT_GE(double(cov.pixels) / double(cov.particles), c.min_pixels_each)
            << cov.pixels << " px for " << cov.particles << " particles";
    }
}

}  // namespace
