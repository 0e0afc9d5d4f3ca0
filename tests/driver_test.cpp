// The play driver: a script's events reach the input at their steps (several in one step, in
// their order), and the built-in player steers only while it is switched on.
#include <gtest/gtest.h>

#include "core/player.h"
#include "game/driver.h"
#include "game/script.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {

struct DriverTest : gt::GameTest {
    // Runs `steps` steps with the driver before each one.
    void drive(PlayDriver& d, int steps) {
        for (int i = 0; i < steps; ++i) {
            d.before_step(e);
            e.step();
        }
    }
};

TEST_F(DriverTest, ScriptEventsReachTheInputAtTheirSteps) {
    std::vector<ScriptEvent> script;
    std::string err;
    ASSERT_TRUE(parse_script("3 tilt 0.5\n5 press up\n5 tilt -0.25\n8 release up\n", "t.txt", script, err)) << err;
    start("rmEagle");
    PlayDriver d(script, false);
    drive(d, 3);  // steps 0..2: nothing yet
    EXPECT_EQ(e.input().tilt(), 0);
    drive(d, 1);  // step 3
    EXPECT_EQ(e.input().tilt(), 0.5);
    drive(d, 1);  // step 4
    EXPECT_FALSE(e.input().held(eng::Key::Up));
    drive(d, 1);  // step 5: both events, in their order
    EXPECT_TRUE(e.input().held(eng::Key::Up));
    EXPECT_EQ(e.input().tilt(), -0.25);
    drive(d, 3);  // steps 6..8
    EXPECT_FALSE(e.input().held(eng::Key::Up));
    EXPECT_EQ(d.steps(), 9);
}

TEST_F(DriverTest, TheBuiltInPlayerSteersOnlyWhileOn) {
    to_match_start("rmEagle");
    PlayDriver d({}, false);
    drive(d, 40);
    EXPECT_EQ(e.input().tilt(), 0);  // off: nobody tilts
    d.autoplay = true;
    int tilted = 0;
    for (int i = 0; i < 200; ++i) {
        drive(d, 1);
        if (e.input().tilt() != 0) ++tilted;
    }
    EXPECT_GT(tilted, 0);
}

}  // namespace
