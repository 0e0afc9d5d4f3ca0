/*
 * Reports the game-wide state field by field under fixed names; the save directory is left out.
 */
#include "core/globals.h"

namespace grimbeak {

void Globals::describe(eng::Fields& f) const {
    f.num("player_score", player_score);
    f.num("cpu_score", cpu_score);
    f.num("time", time);
    f.num("level_num", level_num);
    f.num("leftDraw", leftDraw);
    f.num("rightDraw", rightDraw);
    f.num("spawn_y", spawn_y);
    f.num("spawned", spawned);
    // Slot 0 of both arrays is unused, so the loop starts at 1 and builds the names "high1",
    // "unlocked1" up to "high10", "unlocked10".
    for (int i = 1; i <= 10; ++i) {
        std::string h = "high" + std::to_string(i), u = "unlocked" + std::to_string(i);
        f.num(h.c_str(), high[size_t(i)]);
        f.num(u.c_str(), unlocked[size_t(i)]);
    }
    f.num("item_default", item_default);
    f.num("offset_default", offset_default);
    f.num("cutscene_seen", cutscene_seen);
    f.num("play_music", play_music);
    f.num("t", t);
    f.num("act", act);
    f.num("up", up);
    f.num("down", down);
}

}  // namespace grimbeak
