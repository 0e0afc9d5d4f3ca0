// What the match benchmarks share: the game's art and kinds loaded once, and one whole seeded
// match of a level played by the autoplayer to the weigh-in.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/globals.h"
#include "engine/engine.h"
#include "game/driver.h"
#include "game/game.h"

namespace bench {

inline void load_game() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string err;
    if (!grimbeak::boot_game(grimbeak::default_asset_dir(), err)) {
        std::fprintf(stderr, "grimbeak_bench: %s\n", err.c_str());
        std::exit(1);
    }
}

struct MatchResult {
    long steps = 0;
    double player_score = 0, cpu_score = 0;
};

inline MatchResult play_match(const std::string& room, uint64_t seed) {
    grimbeak::Globals g;
    eng::Engine e;
    grimbeak::setup_engine(e, g);
    e.set_display(1200, 640);
    e.seed(seed, true);
    grimbeak::PlayDriver driver({}, true);
    e.start(room);
    MatchResult r;
    while (e.room_name() != "rmScales") {
        driver.before_step(e);
        e.step();
        ++r.steps;
    }
    r.player_score = g.player_score;
    r.cpu_score = g.cpu_score;
    return r;
}

}  // namespace bench
