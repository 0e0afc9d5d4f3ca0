// The play driver: a script's events reach the input at their steps (several in one step, in
// their order), and the built-in player steers only while it is switched on.
#include <gtest/gtest.h>

#include <cmath>

#include "core/player.h"
#include "core/solid.h"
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

// A small room with a flat floor and the chicken standing on it, steered by a script's arrow keys.
struct ScriptArrowsTest : DriverTest {
    ObjPlayer* p = nullptr;
    void SetUp() override {
        DriverTest::SetUp();
        eng::RoomDef r;
        r.name = "rmFxFloor";
        r.width = 1200;
        r.height = 640;
        e.add_room(r);
        e.start("rmFxFloor");
        e.create<ObjGround>(0, 500)->sprite_index = gt::flat_ground_sprite("fxFloor", 1200, 140);
        p = e.create<ObjPlayer>(400, 500);
    }
};

TEST_F(ScriptArrowsTest, PressRightAndLeftSteerAsTheDesktopsArrowKeysDo) {
    std::vector<ScriptEvent> script;
    std::string err;
    // a tilt too small to steer, then the arrows: right, none, left, both, right again, none
    ASSERT_TRUE(parse_script("0 tilt 0.02\n5 press right\n15 release right\n25 press left\n35 press right\n"
                             "45 release left\n55 release right\n",
                             "arrows.txt", script, err))
        << err;
    PlayDriver d(script, false);
    struct Phase { int until; double tilt; int way; };  // way: the chicken's direction by the phase's end
    const Phase phases[] = {{5, 0.02, 0}, {15, 1, 1}, {25, 0.02, 0}, {35, -1, -1}, {45, 0, 0}, {55, 1, 1}, {65, 0.02, 0}};
    int step = 0;
    for (const Phase& ph : phases) {
        SCOPED_TRACE(ph.until);
        const double x0 = p->x;
        for (; step < ph.until; ++step) {
            drive(d, 1);
            EXPECT_DOUBLE_EQ(e.input().tilt(), ph.tilt) << "step " << step;
        }
        const double moved = p->x - x0;
        if (ph.way > 0) {
            EXPECT_GE(moved, 150);  // full speed, 20 px a step, from a standstill
        } else if (ph.way < 0) {
            EXPECT_LE(moved, -150);
        } else {
            EXPECT_LE(std::fabs(moved), 60);  // at most slowing to a stop from full speed
            EXPECT_EQ(p->m.hsp, 0);
        }
    }
    EXPECT_FALSE(e.input().held(eng::Key::Left));
    EXPECT_FALSE(e.input().held(eng::Key::Right));
}

TEST_F(ScriptArrowsTest, WithoutArrowsTheScriptsTiltIsLeftAlone) {
    std::vector<ScriptEvent> script;
    std::string err;
    ASSERT_TRUE(parse_script("2 tilt 0.5\n4 press up\n6 release up\n8 release right\n", "tilt.txt", script, err)) << err;
    PlayDriver d(script, false);
    drive(d, 10);
    EXPECT_DOUBLE_EQ(e.input().tilt(), 0.5);  // a stray release changes nothing
    e.input().set_tilt(-0.3);                 // as the built-in player or a window would
    drive(d, 1);
    EXPECT_DOUBLE_EQ(e.input().tilt(), -0.3);
}

}  // namespace
