// Runs the real game headless: real kinds, rooms and art, scripted input, state read back.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/globals.h"
#include "engine/engine.h"

namespace gt {

// Loads the game's art and registers its kinds once per test binary.
void load_game();

struct GameTest : ::testing::Test {
    grimbeak::Globals g;
    eng::Engine e;
    eng::RecordingCanvas canvas;
    bool started = false;  // a room has been entered already

    static void SetUpTestSuite() { load_game(); }
    void SetUp() override;
    void start(const std::string& room, uint64_t seed = 1);
    void run(int steps);
    // Steps until `pred` holds (checked after each step); returns the number of steps run, or -1.
    template <class P> int run_until(P pred, int limit = 5000) {
        for (int i = 1; i <= limit; ++i) {
            e.step();
            if (pred()) return i;
        }
        return -1;
    }
    // Plays a level room to the start of the match (the clock exists). A later call plays another
    // room afresh, through a room change on the same engine.
    void to_match_start(const char* room, uint64_t seed = 1);
    // No food and no power-ups for the rest of the test.
    void clear_food();
    // Texts drawn in the last step.
    std::vector<std::string> texts() const;
};

// A flat ground of the given width and height whose top edge lies at local y 0.
const eng::Sprite* flat_ground_sprite(const std::string& name, int w, int h);

}  // namespace gt
