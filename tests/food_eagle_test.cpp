// Falling food, the catch rule, the eagle's chase and whole seeded matches under the autoplayer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/clock.h"
#include "core/player.h"
#include "engine/log.h"
#include "game/autoplay.h"
#include "game/game.h"
#include "items/food.h"
#include "opponents/opponent.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {

// A time on a boundary belongs to the lower band: 60 gives 10 to 20 and 30 gives 5 to 15. A time
// outside the bands, such as -1 or 100, gets the 5 to 15 range as well.
TEST(ClockBands, BoundsFallInTheirBands) {
    eng::Random rng(5);
    struct Case { double time, lo, hi; };
    for (Case c : {Case{90, 15, 25}, Case{61, 15, 25}, Case{60, 10, 20}, Case{31, 10, 20}, Case{30, 5, 15},
                   Case{0, 5, 15}, Case{-1, 5, 15}, Case{100, 5, 15}}) {
        double lo = 1e9, hi = -1e9;
        for (int i = 0; i < 2000; ++i) {
            double v = kFoodBands.next(rng, c.time);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_GE(lo, c.lo) << c.time;
        EXPECT_LT(hi, c.hi) << c.time;
        // The draws must also come within 0.1 of both ends, so a range that is too narrow fails
        // too. With 2000 even draws over a width of 10, missing such a strip is very unlikely.
        EXPECT_LT(lo, c.lo + 0.1) << c.time;
        EXPECT_GT(hi, c.hi - 0.1) << c.time;
    }
}

struct FoodTest : gt::GameTest {
    ObjPlayer* p = nullptr;
    void begin_match() {
        start("rmEagle");
        run_until([&] { return e.exists<ObjDrawer>(); });
        p = e.first<ObjPlayer>();
    }
};

// A 3:2:1 mix of 6000 drops means 3000, 2000 and 1000. The tolerances are more than three standard
// deviations wide, the largest of which is about 39.
TEST_F(FoodTest, SpawnsAcrossTheWidthInAThreeTwoOneMix) {
    start("rmEagle");
    run_until([&] { return e.exists<ObjFruitController>(); });
    auto* spawner = e.first<ObjFruitController>();
    std::map<std::string, int> n;
    for (int i = 0; i < 6000; ++i) {
        eng::Instance* f = drop_food(*spawner);
        ASSERT_GE(f->x, 48);
        ASSERT_LT(f->x, 1200 - 48);
        EXPECT_EQ(f->y, -10);
        ++n[f->kind->name()];
        if (f->kind->name() == "objFoodFour") {
            ASSERT_GE(f->vspeed, 8);
        }
        ASSERT_GE(f->vspeed, 7);
        ASSERT_LT(f->vspeed, 11);
        f->instance_destroy();
    }
    EXPECT_NEAR(n["objFoodTwo"], 3000, 150);
    EXPECT_NEAR(n["objFoodThree"], 2000, 150);
    EXPECT_NEAR(n["objFoodFour"], 1000, 100);
}

TEST_F(FoodTest, TheFirstFoodFallsTenStepsAfterTheSpawnerAndScoresStartAtZero) {
    start("rmEagle");
    // Starting from 77 shows that the zeros come from the match start and not from fresh globals.
    g.player_score = g.cpu_score = 77;
    run_until([&] { return e.exists<ObjFruitController>(); });
    EXPECT_EQ(g.player_score, 0);
    EXPECT_EQ(g.cpu_score, 0);
    EXPECT_EQ(run_until([&] { return e.exists<ObjFruit>(); }), 10);
}

// The spawner, the opponent and its mask are removed first, so the chicken alone can catch the one
// item each case places. Since y grows downward, a dy of -40 puts the item above the chicken's
// position and 0 puts it level.
TEST_F(FoodTest, CatchesOnlyFromAboveOnceAndNotWhileHurt) {
    begin_match();
    e.destroy_all<ObjFruitController>();
    e.destroy_all<ObjFruit>();
    e.destroy_all<Opponent>();
    e.destroy_all<OpponentMask>();
    run(1);
    ASSERT_NE(p, nullptr);
    struct Case { double dy; int hurt; bool caught; };
    for (Case c : {Case{-40, 0, true}, Case{0, 0, false}, Case{-40, 1, false}}) {
        SCOPED_TRACE(c.dy);
        g.player_score = 0;
        p->hurt = c.hurt;
        auto* f = e.create<ObjFoodThree>(p->x, p->y + c.dy);
        f->vspeed = 0;
        // The id is taken before the step because a caught item must not be reached through its
        // pointer afterwards.
        const eng::Id id = f->id;
        run(1);
        EXPECT_EQ(g.player_score, c.caught ? 3 : 0);
        EXPECT_EQ(e.find(id) != nullptr, !c.caught);  // a caught item is gone in the same step
        if (c.caught) {
            ASSERT_FALSE(e.particles().made.empty());
            EXPECT_EQ(e.particles().made.back().color, eng::c_red);
            EXPECT_EQ(e.particles().made.back().kind, eng::EffectKind::Firework);
        }
        run(1);
        EXPECT_EQ(g.player_score, c.caught ? 3 : 0);  // never twice
        // An item that was not caught would otherwise still hang there in the next case.
        e.destroy_all<ObjFruit>();
    }
}

TEST_F(FoodTest, TheEaglesCatchesCountForItInBlue) {
    begin_match();
    e.destroy_all<ObjFruitController>();
    e.destroy_all<ObjFruit>();
    auto* eagle = e.first<ObjEagle>();
    ASSERT_NE(eagle, nullptr);
    run(2);
    g.cpu_score = 0;
    auto* f = e.create<ObjFoodFour>(eagle->x, eagle->y - 60);
    f->vspeed = 0;
    run(1);
    EXPECT_EQ(g.cpu_score, 4);
    EXPECT_EQ(e.particles().made.back().color, eng::c_blue);
}

TEST_F(FoodTest, FoodThatFallsOutIsLoggedAndChangesNoScore) {
    eng::Log::get().enable(true);
    eng::Log::get().clear();
    begin_match();
    e.destroy_all<ObjFruitController>();
    // At 10 a step the item goes from 700 to 750 in five steps, beyond the 740 that the seeded
    // matches below use as the limit, so six steps see it gone.
    auto* f = e.create<ObjFoodTwo>(20, 700);
    f->vspeed = 10;
    const eng::Id id = f->id;
    g.player_score = g.cpu_score = 0;
    run(6);
    EXPECT_EQ(e.find(id), nullptr);
    EXPECT_EQ(g.player_score + g.cpu_score, 0);
    auto& lines = eng::Log::get().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Food dead"), lines.end());
}

// ---------------------------------------------------------------- the eagle's chase

struct EagleTest : gt::GameTest {
    ObjEagle* eagle = nullptr;
    // Each test starts at the beginning of the match with the spawner removed, so the eagle sees
    // just the items the test places. The base SetUp has to run first because it loads the game
    // and prepares the engine.
    void SetUp() override {
        gt::GameTest::SetUp();
        start("rmEagle");
        run_until([&] { return e.exists<ObjDrawer>(); });
        e.destroy_all<ObjFruitController>();
        eagle = e.first<ObjEagle>();
        ASSERT_NE(eagle, nullptr);
    }
    // With no fall speed the item hangs where it is put, which keeps the distances in the tests
    // exact.
    ObjFood* item(double x, double y) {
        auto* f = e.create<ObjFoodTwo>(x, y);
        f->vspeed = 0;
        return f;
    }
    void settle() {  // let the first jump land
        // The result is ignored: after 100 steps the test goes on even if the eagle has not
        // landed.
        run_until([&] { return eagle->m.free == 0 && eagle->m.vsp == 0; }, 100);
    }
};

TEST_F(EagleTest, PicksTheItemFurthestFromItself) {
    settle();
    // From 800 the items are 100 and 700 away, so the one at 100 must win.
    eagle->x = 800;
    auto* near = item(900, 200);
    auto* far = item(100, 200);
    run(1);
    EXPECT_EQ(eagle->target, far->id);
    (void)near;
}

// The limit is inclusive: a distance of exactly a third sets should_jump and starts timer 1, while
// one pixel more does neither. Position, speed, key and timer are put back between the halves so
// that the first arrival does not affect the second.
TEST_F(EagleTest, ATargetExactlyAThirdOfItsWidthAwayCountsAsReached) {
    settle();
    const double third = eagle->sprite_width() / 3.0;
    eagle->x = 900;
    auto* f = item(900 + third, 100);
    eagle->target = f->id;
    eagle->move_right = 1;
    run(1);
    EXPECT_EQ(eagle->move_right, 1);  // the keys keep their values in the arrival step
    EXPECT_EQ(eagle->should_jump, 1);
    EXPECT_TRUE(eagle->timer_running(1));
    f->x = 900 + third + 1;
    eagle->x = 900;
    eagle->move_right = 0;
    eagle->m.hsp = 0;
    eagle->set_timer(1, 0);
    run(1);
    EXPECT_EQ(eagle->should_jump, 0);  // a pixel further: still walking
}

// The eagle moves before it chooses its keys, so the first step only sets move_right and the
// second one walks.
TEST_F(EagleTest, SteeringActsOneStepLate) {
    settle();
    eagle->x = 850;
    auto* f = item(1100, 100);
    eagle->target = f->id;
    eagle->move_right = 0;
    eagle->move_left = 0;
    eagle->should_jump = 0;
    double x0 = eagle->x;
    run(1);
    EXPECT_EQ(eagle->move_right, 1);
    EXPECT_DOUBLE_EQ(eagle->x, x0);  // moved with the old keys
    run(1);
    EXPECT_GT(eagle->x, x0);
}

TEST_F(EagleTest, RetargetsOnceSixtyStepsInToTheItemFurthestFromTheChicken) {
    // a fresh eagle
    e.destroy_all<Opponent>();
    // The mask outlives its eagle, so it has to be removed separately.
    e.destroy_all<OpponentMask>();
    auto* fresh = e.create<ObjEagle>(800, 575);
    auto* p = e.first<ObjPlayer>();
    auto* a = item(p->x + 50, 50);
    auto* b = item(1150, 50);
    run(2);
    // The target is forced to the item near the chicken, so the change to b can only come from the
    // retarget. The 2 steps before and the 58 after make up the sixty.
    fresh->target = a->id;
    run(58);
    EXPECT_EQ(fresh->target, b->id);
    fresh->target = a->id;
    run(100);
    EXPECT_EQ(fresh->target, a->id);  // only once
}

TEST_F(EagleTest, StandsUnderItsTargetHoldingTheJumpWithoutBouncing) {
    settle();
    eagle->x = 800;
    auto* f = item(1000, 60);  // it walks there (releasing the jump key), jumps once and waits
    eagle->target = f->id;
    eagle->set_timer(1, 0);
    int jumps = 0;
    int prev_free = eagle->m.free;
    for (int i = 0; i < 90; ++i) {
        run(1);
        // Only the change from ground to air counts, so a long flight is still one jump.
        if (prev_free == 0 && eagle->m.free == 1) ++jumps;
        prev_free = eagle->m.free;
    }
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(eagle->should_jump, 1);
}

TEST_F(EagleTest, ASecondArrivalWithinSixtyStepsWaitsForTheGuard) {
    settle();
    eagle->x = 800;
    // Clearing timer 1 lets the first arrival jump at once and start the guard that the second
    // arrival then meets.
    eagle->set_timer(1, 0);
    auto* f = item(900, 60);
    eagle->target = f->id;
    run_until([&] { return eagle->timer_running(1); }, 40);  // the first arrival jump
    f->instance_destroy();
    settle();
    auto* g2 = item(eagle->x + 100, 60);
    eagle->target = g2->id;
    run_until([&] { return eagle->move_right == 0 && eagle->move_left == 0; }, 40);
    ASSERT_TRUE(eagle->timer_running(1));
    // The steps left on the guard are the least the eagle may wait: with 30 left, a take-off at
    // step 29 fails. A jump that never comes gives -1 and fails too.
    int wait = eagle->timer(1);
    EXPECT_EQ(eagle->m.free, 0);
    int jumped = run_until([&] { return eagle->m.free == 1; }, 80);
    EXPECT_GE(jumped, wait);  // not before the guard runs out
}

TEST_F(EagleTest, TheMaskOutlivesTheEagleAndEatsNothing) {
    run(3);
    auto* mask = e.first<ObjEagleMask>();
    ASSERT_NE(mask, nullptr);
    double x = eagle->x;
    eagle->instance_destroy();
    run(2);
    ASSERT_TRUE(mask->alive());
    EXPECT_EQ(mask->sprite_index->name, "sprTracerL");
    EXPECT_DOUBLE_EQ(mask->x, x);
    g.cpu_score = 0;
    item(mask->x, mask->y - 3);
    run(2);
    EXPECT_EQ(g.cpu_score, 0);  // nobody left to credit
}

TEST_F(EagleTest, OpensItsBeakWhenFoodIsNearAbove) {
    settle();
    eagle->target = eng::kNone;
    auto* f = item(eagle->x, eagle->y - eagle->sprite_height() - 50);
    eagle->target = f->id;
    eagle->move_left = eagle->move_right = 0;
    // The item is straight overhead, which counts as an arrival. The long guard stops the jump
    // that would replace the standing sprite.
    eagle->set_timer(1, 1000);  // standing, no jump
    run(1);
    EXPECT_EQ(eagle->sprite_index->name, "sprEagleStandOpen");
}

// ---------------------------------------------------------------- whole matches

TEST(Soak, SeededEagleMatchesRunToTheWeighInWithScoresFromCatches) {
    gt::load_game();
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        Globals g;
        eng::Engine e;
        setup_engine(e, g);
        e.set_display(1200, 640);
        e.seed(seed, true);
        e.start("rmEagle");
        AutoPlayer ap;
        size_t most = 0;
        double expected_player = 0, expected_cpu = 0;
        int steps = 0;
        // The cap ends a match that never finishes, and the room check after the loop then fails.
        while (e.room_name() != "rmScales" && steps < 3000) {
            std::map<eng::Id, std::pair<int, double>> before;  // id -> points, y after the move
            // Points and the expected height are noted before the step, since a caught item cannot
            // be asked afterwards.
            for (ObjFood* f : e.all<ObjFood>()) before[f->id] = {f->points(), f->y + f->vspeed};
            double p0 = g.player_score, c0 = g.cpu_score;
            bool match_starts = !e.exists<ObjFruitController>();
            ap.drive(e);
            e.step();
            ++steps;
            most = std::max(most, e.instance_count());
            // The scores are reset in the step that brings the spawner, so their change there says
            // nothing about catches.
            if (match_starts && e.exists<ObjFruitController>()) { expected_player = expected_cpu = 0; continue; }
            if (e.exists<ObjTimeUp>() || e.room_name() == "rmScales") continue;
            int caught = 0;
            // A vanished item counts as eaten unless it fell out: a four-point item expected at
            // 300 adds 4, one expected at 745 adds nothing.
            for (auto& [id, pe] : before)
                if (!e.find(id) && pe.second <= 640 + 100) caught += pe.first;
            ASSERT_EQ((g.player_score - p0) + (g.cpu_score - c0), caught) << "step " << steps;
            expected_player += g.player_score - p0;
            expected_cpu += g.cpu_score - c0;
        }
        EXPECT_EQ(e.room_name(), "rmScales");
        // Steps after time is up were left out of the sums, so equality also shows that no score
        // changed in them.
        EXPECT_EQ(g.player_score, expected_player);
        EXPECT_EQ(g.cpu_score, expected_cpu);
        EXPECT_GT(g.player_score + g.cpu_score, 60);  // plenty was eaten
        EXPECT_LT(most, 80u);                          // nothing piles up
    }
}

TEST(Soak, TheSameSeedPlaysTheSameMatch) {
    gt::load_game();
    // Every run gets its own globals, engine and autoplayer, so the seed is the one input that
    // could differ. Just the final scores are compared.
    auto play = [](uint64_t seed) {
        Globals g;
        eng::Engine e;
        setup_engine(e, g);
        e.set_display(1200, 640);
        e.seed(seed, true);
        e.start("rmEagle");
        AutoPlayer ap;
        for (int i = 0; i < 1200; ++i) {
            ap.drive(e);
            e.step();
        }
        return std::make_pair(g.player_score, g.cpu_score);
    };
    EXPECT_EQ(play(11), play(11));
}

}  // namespace
