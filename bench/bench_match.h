// What the match benchmarks share: the game's art and kinds loaded once, and one whole seeded
// match of a level played by the autoplayer to the weigh-in.
#pragma once
#include <cstdint>
#include <string>

#include "core/globals.h"
#include "engine/engine.h"
#include "engine/sdl/frontend.h"
#include "game/autoplay.h"
#include "game/game.h"

namespace bench {

inline void load_game() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string err;
    grimbeak::load_assets(grimbeak::default_asset_dir(), err);
    eng::sdl::install_svg_mask_loader();
    grimbeak::register_kinds();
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
    grimbeak::AutoPlayer ap;
    e.start(room);
    MatchResult r;
    while (e.room_name() != "rmScales") {
        ap.drive(e);
        e.step();
        ++r.steps;
    }
    r.player_score = g.player_score;
    r.cpu_score = g.cpu_score;
    return r;
}

}  // namespace bench
