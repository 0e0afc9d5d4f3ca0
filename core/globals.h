// Game-wide state: everything that must outlive a room. All other state belongs to instances.
#pragma once
#include <array>
#include <string>

#include "core/levels.h"
#include "core/settings.h"
#include "engine/instance.h"

namespace grimbeak {

struct Globals {
    double player_score = 0;   // the chicken's weight in the current match
    double cpu_score = 0;      // the opponent's weight
    double time = 100;         // the match clock in displayed seconds
    double level_num = 0;      // 1..10 while a level is played; 0 tutorial, 11 back
    double leftDraw = kChickenPicture;     // weigh-in picture of the left basket (the chicken)
    double rightDraw = kChickenPicture;    // weigh-in picture of the right basket (the level's identity)
    double spawn_y = 0;        // entry height of the chicken in this level
    double spawned = 0;        // camel level: rounds of sand bursts in the storm under way
    std::array<double, 11> high{};      // high[1..10]: stored high scores
    std::array<double, 11> unlocked{};  // unlocked[1..10]
    double item_default = 0, offset_default = 0;  // the level select's remembered place
    double cutscene_seen = 0;
    double play_music = 1;
    double t = 0;              // the main menu's animation counter
    double act = 0;            // the conclusion's act counter
    int up = 0, down = 0;      // handles of the two on-screen key areas

    // Not part of the game's rules: where the save file lives, and the player's settings
    // (Settings.ini beside it).
    std::string save_dir;
    Settings settings;

    void describe(eng::Fields& f) const;
};

}  // namespace grimbeak
