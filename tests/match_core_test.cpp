// The start of a level, the chicken's movement and controls, the clock and quitting,
// played headless in the real rooms and in small fixture rooms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/back.h"
#include "core/clock.h"
#include "core/levels.h"
#include "core/motion.h"
#include "core/player.h"
#include "core/solid.h"
#include "core/walk_on.h"
#include "items/food.h"
#include "opponents/opponent.h"
#include "game/game.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {

// ---------------------------------------------------------------- the start of a level

struct LevelStart : gt::GameTest {};

TEST_F(LevelStart, EveryLevelStagesItsEntranceOnTime) {
    for (const Level& l : levels()) {
        if (l.number == 5) continue;  // the kangaroo hops in along its path: its own test
        SCOPED_TRACE(l.room);
        eng::Engine en;
        Globals gl;
        setup_engine(en, gl);
        en.set_display(1200, 640);
        en.seed(7, true);
        en.start(l.room);
        EXPECT_EQ(gl.rightDraw, l.right_draw);
        EXPECT_EQ(gl.leftDraw, kChickenPicture);
        EXPECT_EQ(gl.spawn_y, l.number == 2 || l.number == 7 ? 640 : 575);
        // Both arrive (W / 3 + 300) / 20 = 35 steps after the room's creation: the creation
        // belongs to step 0, so the arrival is the step with index 35, the 36th step run.
        const int arrival = (kLevelRoomWidth / 3 + 300) / 20;
        auto run_to = [&](int index) {  // runs steps up to and including `index`
            while (en.step_count() <= index) en.step();
        };
        run_to(arrival - 1);
        EXPECT_FALSE(en.exists<ObjGetReady>());
        run_to(arrival);
        EXPECT_TRUE(en.exists<ObjGetReady>());
        // the guide steps after the walk-ons, so it sees "Get Ready!" in the same step and goes
        EXPECT_FALSE(en.exists<ObjFoodGuide>());
        EXPECT_EQ(en.count<ObjTwoPoints>() + en.count<ObjThreePoints>() + en.count<ObjFourPoints>(), 0);
        // the chicken 30 steps after arrival
        run_to(arrival + 29);
        EXPECT_FALSE(en.exists<ObjPlayer>());
        run_to(arrival + 30);
        ASSERT_TRUE(en.exists<ObjPlayer>());
        auto* p = en.first<ObjPlayer>();
        EXPECT_DOUBLE_EQ(p->x, kLevelRoomWidth / 3.0);
        EXPECT_DOUBLE_EQ(p->y, gl.spawn_y);
        // the match 35 steps after arrival
        run_to(arrival + 34);
        EXPECT_FALSE(en.exists<ObjDrawer>());
        run_to(arrival + 35);
        EXPECT_TRUE(en.exists<ObjDrawer>());
        EXPECT_TRUE(en.exists<ObjFruitController>());
        EXPECT_TRUE(en.exists<Opponent>() || l.number != 1);
        EXPECT_EQ(gl.time, 90);
        // the chicken stood on the ground from its first step
        EXPECT_EQ(p->m.free, 0);
        EXPECT_DOUBLE_EQ(p->y, gl.spawn_y);
    }
}

// The walk-ons start 300 px outside the room, which a 32:9 screen shows (room x -538 .. 1738): there
// they are drawn further out, so they come in from out of sight, and arrive at their stop points at
// the same step; up to 21:9 they are drawn at their own places. Their places never change.
TEST_F(LevelStart, OnTheWidestScreensTheWalkOnsComeInFromOutOfSight) {
    struct Case { const char* room; int w, h; bool stretched; };
    for (Case c : {Case{"rmEagle", 3840, 1080, true}, Case{"rmKangaroo", 3840, 1080, true},
                   Case{"rmElephant", 3840, 1080, true}, Case{"rmEagle", 2520, 1080, false},
                   Case{"rmElephant", 2520, 1080, false}, Case{"rmKangaroo", 1024, 768, false}}) {
        SCOPED_TRACE(std::string(c.room) + " at " + std::to_string(c.w) + "x" + std::to_string(c.h));
        const Level* lvl = nullptr;
        for (const Level& l : levels())
            if (c.room == std::string(l.room)) lvl = &l;
        ASSERT_NE(lvl, nullptr);
        eng::Engine en;  // afresh for each case
        Globals gl;
        setup_engine(en, gl);
        gl.save_dir = g.save_dir;
        en.set_canvas(&canvas);
        en.set_display(c.w, c.h);
        en.seed(1, true);
        en.start(c.room);
        double left = 0, right = 0, y = 0;
        en.display_to_room(0, 0, left, y);
        en.display_to_room(c.w, 0, right, y);
        const eng::Sprite* walk[2] = {eng::SpriteStore::get().find("sprChickenWalkR"),
                                      eng::SpriteStore::get().find(lvl->walk_sprite)};
        const double stop[2] = {kLevelRoomWidth / 3.0, kLevelRoomWidth * 2 / 3.0};
        int arrival[2] = {-1, -1};  // the step at which each stands at its stop point
        for (int step = 0; step < 80 && (arrival[0] < 0 || arrival[1] < 0); ++step) {
            canvas.clear();
            en.step();
            for (int who = 0; who < 2; ++who) {
                if (arrival[who] >= 0) continue;
                const eng::Instance* w = nullptr;
                for (const auto& i : en.instances())
                    if (i->kind->name() == (who == 0 ? "objChickenWalkOn" : lvl->walk_on)) w = i.get();
                ASSERT_NE(w, nullptr) << "step " << step;
                const eng::RecordingCanvas::Op* drawn = nullptr;
                for (const auto& op : canvas.ops)
                    if (op.kind == eng::RecordingCanvas::Op::Sprite && op.name == w->sprite_index->name) drawn = &op;
                ASSERT_NE(drawn, nullptr) << "step " << step;
                const bool there = std::fabs(w->x - stop[who]) < 1e-6;
                if (there) arrival[who] = step;
                if (!c.stretched || there) {
                    EXPECT_DOUBLE_EQ(drawn->x, w->x) << "step " << step;
                    continue;
                }
                // further out than its place, never nearer
                EXPECT_GT(std::fabs(drawn->x - stop[who]), std::fabs(w->x - stop[who])) << "step " << step;
                if (step == 0 && who == 0) {
                    EXPECT_LT(drawn->x + walk[0]->width - walk[0]->origin_x, left);
                }
                if (step == 0 && who == 1) {
                    EXPECT_GT(drawn->x - walk[1]->origin_x, right);
                }
            }
        }
        EXPECT_GE(arrival[0], 0);
        EXPECT_GE(arrival[1], 0);
        // at the same step, as on any screen (the kangaroo hops along its own path)
        if (c.room != std::string("rmKangaroo")) {
            EXPECT_EQ(arrival[0], arrival[1]);
        }
    }
}

TEST_F(LevelStart, TheKangarooWaitsForTheChicken) {
    start("rmKangaroo");
    int chicken = run_until([&] { return e.exists<ObjPlayer>(); });
    ASSERT_GT(chicken, 0);
    EXPECT_TRUE(e.exists<ObjGetReady>());  // it had arrived first and waited
    int match = run_until([&] { return e.exists<ObjDrawer>(); });
    EXPECT_EQ(match, 5);
    EXPECT_EQ(g.spawn_y, 605);
}

TEST_F(LevelStart, ARentryAfterTimeUpRemovesItself) {
    start("rmEagle");
    run_until([&] { return e.exists<ObjDrawer>(); });
    e.first<ObjDrawer>()->instance_destroy();
    e.create<ObjTimeUp>(0, 0);
    auto* w = e.create<ObjChickenWalkOn>(0, 575);
    EXPECT_FALSE(w->alive());
    EXPECT_FALSE(e.exists<ObjPlayer>());
}

TEST_F(LevelStart, PickersFollowTheLevelFoodTable) {
    struct Case { const char* room; const char* two; const char* three; const char* four; };
    for (Case c : {Case{"rmEagle", "sprHotDog", "sprBurger", "sprPizza"}, Case{"rmLion", "sprBreadstick", "sprPasta", "sprPizza"},
                   Case{"rmPenguin", "sprPopsicle", "sprFishy", "sprCrab"}}) {
        eng::Engine en;
        Globals gl;
        setup_engine(en, gl);
        en.start(c.room);
        auto* a = en.create<ObjFoodTwo>(100, 0);
        auto* b = en.create<ObjFoodThree>(100, 0);
        auto* d = en.create<ObjFoodFour>(100, 0);
        EXPECT_EQ(a->sprite_index->name, c.two);
        EXPECT_EQ(b->sprite_index->name, c.three);
        EXPECT_EQ(d->sprite_index->name, c.four);
    }
    // outside the table the sprite stays as it was
    eng::Engine en;
    Globals gl;
    setup_engine(en, gl);
    en.start("rmScales");
    auto* a = en.create<ObjFoodTwo>(100, 0);
    EXPECT_EQ(a->sprite_index->name, "sprHotDog");  // the kind's own picture, untouched
}

// ---------------------------------------------------------------- the movement step

// A walker with the chicken's movement values, on fixture grounds.
class FxWalker : public GameObject {
public:
    Motion m;
};

struct MotionTest : gt::GameTest {
    FxWalker* w = nullptr;
    void SetUp() override {
        gt::GameTest::SetUp();
        eng::Registry::get().add<FxWalker>({.name = "fxWalker"});
        eng::Registry::get().link();
        auto& body = eng::SpriteStore::get().add("fxWalkerSpr");
        body.width = 10;
        body.height = 20;
        body.origin_x = 5;
        body.origin_y = 20;  // feet
        body.set_mask(0, eng::Mask::rectangle(10, 20, 0, 0, 9, 19));
        eng::RoomDef r;
        r.name = "rmFx";
        r.width = 600;
        r.height = 400;
        e.add_room(r);
        e.start("rmFx");
        w = e.create<FxWalker>(100, 300);
        w->sprite_index = &body;
    }
    // a solid block covering [x1, x2) x [top, 400)
    void block(const std::string& name, double x1, double x2, double top) {
        auto* s = gt::flat_ground_sprite(name, int(x2 - x1), int(400 - top));
        auto* piece = e.create<ObjGround>(x1, top);
        piece->sprite_index = s;
    }
    void walk(bool right, bool left, int steps = 1) {
        for (int i = 0; i < steps; ++i) motion(*w, w->m, {.left = left, .right = right});
    }
};

TEST_F(MotionTest, ClimbsRisesOfTwoAndStopsAtHigherWalls) {
    block("fxFloor", 0, 600, 300);
    struct Case { double rise; bool climbs; };
    for (Case c : {Case{1, true}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.rise);
        w->x = 100;
        w->y = 300;
        auto* step = e.create<ObjGround>(110, 300 - c.rise);
        step->sprite_index = gt::flat_ground_sprite("fxStep" + std::to_string(int(c.rise)), 50, int(c.rise));
        w->m = Motion{};
        w->m.free = 0;
        walk(true, false);
        if (c.climbs) {
            EXPECT_DOUBLE_EQ(w->y, 300 - c.rise);
            EXPECT_GT(w->x, 105);
            EXPECT_GT(w->m.hsp, 0);
        } else {
            EXPECT_DOUBLE_EQ(w->x, 105);  // stopped flush against the wall
            EXPECT_EQ(w->m.hsp, 0);
        }
        step->instance_destroy();
        e.step();
    }
}

TEST_F(MotionTest, FollowsDropsOfTwoAndFallsFromHigherOnes) {
    struct Case { double drop; bool follows; };
    for (Case c : {Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.drop);
        auto* hi = e.create<ObjGround>(0, 300);
        hi->sprite_index = gt::flat_ground_sprite("fxHigh", 106, 100);
        auto* lo = e.create<ObjGround>(106, 300 + c.drop);
        lo->sprite_index = gt::flat_ground_sprite("fxLow" + std::to_string(int(c.drop)), 400, 50);
        w->x = 105;
        w->y = 300;
        w->m = Motion{};
        w->m.free = 0;
        walk(true, false);  // 10 px to the right: past x 111 the body is over the lower piece
        if (c.follows) {
            EXPECT_DOUBLE_EQ(w->y, 300 + c.drop);
            EXPECT_EQ(w->m.free, 0);
        } else {
            EXPECT_EQ(w->m.free, 1);  // walking off into the air
        }
        hi->instance_destroy();
        lo->instance_destroy();
        e.step();
    }
}

TEST_F(MotionTest, AMoverLeftInsideTheGroundByAPoseChangeIsLiftedOutAndMovesOn) {
    block("fxFloor3", 0, 600, 300);
    w->y = 306;  // a lower pose just sank it 6 px into the floor
    w->m.free = 0;
    walk(true, false);
    EXPECT_DOUBLE_EQ(w->y, 300);
    EXPECT_GT(w->x, 100);
}

TEST_F(MotionTest, AMoverPushedIntoAWallIsNudgedOutNotLifted) {
    block("fxFloor4", 0, 600, 300);
    auto* wall = e.create<ObjGround>(103, -2000);  // a tall wall overlapping the walker's right side
    wall->sprite_index = gt::flat_ground_sprite("fxTallWall", 40, 2300);
    w->m.free = 0;
    walk(true, false);
    EXPECT_DOUBLE_EQ(w->y, 300);
    EXPECT_DOUBLE_EQ(w->x, 98);  // out of the wall by the smallest nudge, then stopped by it
}

TEST_F(MotionTest, JumpsOnlyFromTheGroundOnAFreshPress) {
    block("fxFloor2", 0, 600, 300);
    w->m.free = 0;
    motion(*w, w->m, {.jump = true});
    EXPECT_DOUBLE_EQ(w->y, 265);  // left at 35 px per step
    EXPECT_EQ(w->m.hold, 1);
    double vsp = w->m.vsp;
    motion(*w, w->m, {.jump = true});  // held while rising: four fifths of gravity
    EXPECT_DOUBLE_EQ(w->m.vsp, vsp - 1 + 5);
    for (int i = 0; i < 30 && w->m.free == 1; ++i) motion(*w, w->m, {.jump = true});
    EXPECT_EQ(w->m.free, 0);
    double y = w->y;
    motion(*w, w->m, {.jump = true});  // still the same press after landing: no new jump
    EXPECT_DOUBLE_EQ(w->y, y);
    motion(*w, w->m, {});
    motion(*w, w->m, {.jump = true});  // a fresh press
    EXPECT_LT(w->y, y);
}

// ---------------------------------------------------------------- the chicken's controls

struct ChickenTest : gt::GameTest {
    ObjPlayer* p = nullptr;
    void SetUp() override {
        gt::GameTest::SetUp();
        start("rmEagle");
        run_until([&] { return e.exists<ObjDrawer>(); });
        e.destroy_all<ObjFruitController>();  // no food to chase the beak around
        p = e.first<ObjPlayer>();
        ASSERT_NE(p, nullptr);
    }
};

TEST_F(ChickenTest, TiltSteersAndAHeldArrowAloneDoesNotWalk) {
    e.input().raw_key(eng::Key::Right, true);
    run(3);
    EXPECT_EQ(p->m.hsp, 0);  // a level device gives no speed at all
    EXPECT_DOUBLE_EQ(p->x, 400);
    e.input().raw_key(eng::Key::Right, false);
    struct Case { double tilt; double speed; };
    for (Case c : {Case{0.2, 20}, Case{0.5, 20}, Case{0.1, 10}, Case{-0.2, -20}}) {
        e.input().set_tilt(c.tilt);
        run(4);
        EXPECT_DOUBLE_EQ(p->m.hsp, c.speed) << c.tilt;
        p->x = 300;  // back onto the flat
        p->y = 575;
    }
    // the dead zone: no steering, the chicken slows by 5 per step
    e.input().set_tilt(0.2);
    run(3);
    e.input().set_tilt(0.04);
    run(1);
    EXPECT_DOUBLE_EQ(p->m.hsp, 15);
    run(1);
    EXPECT_DOUBLE_EQ(p->m.hsp, 10);
}

TEST_F(ChickenTest, WallsKeepTheChickenInTheRoom) {
    for (double tilt : {-1.0, 1.0}) {
        e.input().set_tilt(tilt);
        run(150);
        // the solid part of the chicken (a pose change after the move may add a pixel or two)
        auto box = e.bbox(*p, p->x, p->y);
        EXPECT_GE(box.l, -4) << tilt;
        EXPECT_LE(box.r, kLevelRoomWidth + 4) << tilt;
        EXPECT_EQ(p->m.free, 0) << "still on the ground";
        EXPECT_DOUBLE_EQ(p->y, 575) << "and not up the wall";
    }
}

TEST_F(ChickenTest, DuckingCapsTheSpeedAndBlocksTheJump) {
    e.input().set_tilt(0.2);
    e.input().raw_key(eng::Key::Down, true);
    e.input().raw_key(eng::Key::Up, true);
    run(4);
    EXPECT_DOUBLE_EQ(p->m.max_speed_walking, 5);
    EXPECT_DOUBLE_EQ(p->m.hsp, 5);
    EXPECT_EQ(p->m.free, 0);  // up and down together: no jump
    // with no food in the room the chicken's own position stands in: the beak opens
    EXPECT_EQ(p->sprite_index->name, "sprChickenDuckOpen");
    p->item_status = ItemStatus::HigherJumps;
    run(1);
    EXPECT_DOUBLE_EQ(p->m.max_speed_walking, 7);
    p->item_status = ItemStatus::LowerJumps;
    run(1);
    EXPECT_DOUBLE_EQ(p->m.max_speed_walking, 3);
}

TEST_F(ChickenTest, QuickJumpsTireTheChickenAndRestRecoversIt) {
    std::vector<double> takeoff;
    for (int j = 0; j < 5; ++j) {
        run_until([&] { return p->m.free == 0; }, 100);  // land first
        e.input().raw_key(eng::Key::Up, true);
        run(1);
        takeoff.push_back(-p->m.vsp + p->m.grv_speed);  // the speed it left the ground with
        e.input().raw_key(eng::Key::Up, false);
        run(1);
    }
    EXPECT_EQ(takeoff, (std::vector<double>{35, 33, 30, 27, 25}));
    EXPECT_EQ(p->current_jump, 5);
    // a release at level 5 changes nothing and does not restart the recovery
    int left = p->timer(0);
    e.input().raw_key(eng::Key::Up, true);
    run(1);
    e.input().raw_key(eng::Key::Up, false);
    run(1);
    EXPECT_EQ(p->current_jump, 5);
    EXPECT_EQ(p->timer(0), left - 2);
    // one level per 20 steps: 80 steps from the last counted release back to 1
    p->current_jump = 1;
    p->set_timer(0, 0);
    for (int i = 0; i < 4; ++i) {  // four quick releases: level 5
        e.input().raw_key(eng::Key::Up, true);
        run(1);
        e.input().raw_key(eng::Key::Up, false);
        run(1);
    }
    ASSERT_EQ(p->current_jump, 5);
    EXPECT_EQ(run_until([&] { return p->current_jump == 1; }, 200), 80);
    struct Row { int level, status; double jump; };
    for (Row r : {Row{1, 3, 45}, Row{5, 3, 35}, Row{1, 4, 25}, Row{5, 4, 15}, Row{3, 1, 30}})
        EXPECT_EQ(ObjPlayer::jump_strength(r.level, ItemStatus(r.status)), r.jump);
}

TEST_F(ChickenTest, SwipesPressTheArrowsUntilTheFingerLifts) {
    e.input().raw_touch_down(600, 400);
    run(1);
    e.input().raw_touch_move(600, 360);  // more than 25 px up
    run(1);
    EXPECT_TRUE(e.input().held(eng::Key::Up));
    e.input().raw_touch_up(600, 360);
    run(1);  // the pad lets go of the up arrow in the step the finger lifts
    EXPECT_FALSE(e.input().held(eng::Key::Up));
    EXPECT_EQ(p->current_jump, 2);  // the release counted as a jump release
}

// A jump let go by the key, by the key area or by lifting a swipe's finger tires the chicken in
// the very step of the release, whichever it was.
TEST_F(ChickenTest, EveryJumpReleaseCountsInTheStepItHappens) {
    enum Source { Key, KeyArea, Swipe };
    for (Source src : {Key, KeyArea, Swipe}) {
        SCOPED_TRACE(src == Key ? "key" : src == KeyArea ? "key area" : "swipe");
        run_until([&] { return p->current_jump == 1; }, 200);
        auto& in = e.input();
        switch (src) {  // press, and hold for a step
            case Key: in.raw_key(eng::Key::Up, true); break;
            case KeyArea: in.raw_touch_down(1200 - 100, 640 - 60); break;
            case Swipe:
                in.raw_touch_down(600, 400);
                run(1);
                in.raw_touch_move(600, 360);
                break;
        }
        run(2);
        ASSERT_TRUE(in.held(eng::Key::Up));
        ASSERT_EQ(p->current_jump, 1);
        if (src == Key) in.raw_key(eng::Key::Up, false);
        else if (src == KeyArea) in.raw_touch_up(1200 - 100, 640 - 60);
        else in.raw_touch_up(600, 360);
        run(1);
        EXPECT_FALSE(in.held(eng::Key::Up));
        EXPECT_EQ(p->current_jump, 2);
    }
}

TEST_F(ChickenTest, TheCollisionObjectFollowsTheChicken) {
    e.input().set_tilt(0.2);
    run(3);
    auto* m = e.first<ObjPlayerMask>();
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(m->x, p->x);
    EXPECT_EQ(m->sprite_index, p->sprite_index);
    p->instance_destroy();
    run(1);
    EXPECT_FALSE(e.exists<ObjPlayerMask>());
}

// ---------------------------------------------------------------- the clock and quitting

struct ClockTest : gt::GameTest {};

TEST_F(ClockTest, NinetySecondsOfTwentyStepsThenTimeUpAndTheWeighIn) {
    start("rmEagle");
    run_until([&] { return e.exists<ObjDrawer>(); });
    std::vector<std::string> shown;
    int steps = 0;
    while (!e.exists<ObjTimeUp>() && steps < 3000) {
        run(1);
        ++steps;
        for (auto& t : texts())
            if (t.rfind("Time: ", 0) == 0 && (shown.empty() || shown.back() != t)) shown.push_back(t);
    }
    EXPECT_EQ(steps, 1820);
    ASSERT_EQ(shown.size(), 91u);
    EXPECT_EQ(shown.front(), "Time: 90");
    EXPECT_EQ(shown.back(), "Time: 0");
    EXPECT_EQ(g.time, -1);
    // the field is cleared
    EXPECT_FALSE(e.exists<ObjPlayer>());
    EXPECT_FALSE(e.exists<ObjFruit>());
    EXPECT_FALSE(e.exists<ObjFruitController>());
    EXPECT_FALSE(e.exists<Opponent>());
    EXPECT_TRUE(e.exists<ObjEagleMask>());  // the eagle's mask stays behind
    int leave = run_until([&] { return e.room_name() == "rmScales"; });
    EXPECT_EQ(leave, 90);
}

TEST_F(ClockTest, HoldingBackForSixtyStepsQuitsAndAnyReleaseResets) {
    start("rmEagle");
    run_until([&] { return e.exists<ObjPlayer>(); });
    auto* back = e.first<ObjBack>();
    ASSERT_NE(back, nullptr);
    e.input().raw_key(eng::Key::Backspace, true);
    run(30);
    EXPECT_EQ(back->b_counter, 30);
    e.input().raw_key(eng::Key::Backspace, false);
    run(1);
    EXPECT_EQ(back->b_counter, 60);
    e.input().raw_key(eng::Key::Backspace, true);
    std::vector<std::string> numbers;
    int left = run_until([&] {
        for (auto& t : texts())
            if (t.rfind("Quitting level in:#", 0) == 0 && (numbers.empty() || numbers.back() != t)) numbers.push_back(t);
        canvas.clear();
        return e.room_name() == "rmLevelSelect";
    }, 100);
    EXPECT_EQ(left, 60);
    EXPECT_EQ(numbers, (std::vector<std::string>{"Quitting level in:#3 seconds", "Quitting level in:#2 seconds",
                                                 "Quitting level in:#1 seconds", "Quitting level in:#0 seconds"}));
}

TEST_F(ClockTest, HoldingThroughTimeUpLeadsToTheLevelSelect) {
    start("rmEagle");
    run_until([&] { return e.exists<ObjDrawer>(); });
    g.time = 0;
    run_until([&] { return e.exists<ObjTimeUp>(); }, 40);
    run(60);  // the banner leaves in 30 more steps
    e.input().raw_key(eng::Key::Backspace, true);
    int left = run_until([&] { return e.room_name() != "rmEagle"; }, 100);
    EXPECT_GT(left, 0);
    EXPECT_EQ(e.room_name(), "rmLevelSelect");
}

}  // namespace
