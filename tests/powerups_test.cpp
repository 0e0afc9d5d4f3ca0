// Power-ups and the Food Frenzy in real level rooms: the spawner's rate and mix, each effect on
// both contestants, the catch rule, the one effect timer, the extra food, its banner and jingle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "core/clock.h"
#include "core/player.h"
#include "engine/platform.h"
#include "items/frenzy.h"
#include "items/items.h"
#include "items/powerups.h"
#include "opponents/opponent.h"
#include "tests/game_fixture.h"
#include "tests/fixtures.h"

using namespace grimbeak;

namespace {

constexpr const char* kJingle = "sndFoodFrenzy";

struct PowerUpTest : gt::GameTest {
    eng::SilentAudio audio;
    std::filesystem::path dir;
    ObjPlayer* p = nullptr;
    Opponent* o = nullptr;

    static void SetUpTestSuite() {
        gt::load_game();
        register_items_kinds(eng::Registry::get());  // a no-op once the game registers them itself
        eng::Registry::get().link();
    }
    void SetUp() override {
        gt::GameTest::SetUp();
        dir = fx::scratch_dir(std::string("powerups_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        g.save_dir = dir.string();
        audio.set_length(kJingle, 2.0);  // 60 steps
        e.set_audio(&audio);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Starts a match in a level room; a later call leaves the room the last one was in.
    void begin(const char* room = "rmEagle", uint64_t seed = 1) {
        e.seed(seed, true);
        if (e.step_count() == 0) {
            e.start(room);
        } else {
            e.goto_room(room);
            run(1);
        }
        ASSERT_GT(run_until([&] { return e.exists<ObjDrawer>(); }, 400), 0) << room;
        p = e.first<ObjPlayer>();
        o = e.first<Opponent>();
        ASSERT_NE(p, nullptr);
        ASSERT_NE(o, nullptr);
    }
    // Nothing falls but what the test drops; with `stop_clock` the match never ends.
    void quiet(bool stop_clock = true) {
        if (stop_clock) e.destroy_all<ObjDrawer>();
        e.destroy_all<ObjFruitController>();
        e.destroy_all<ObjPowerUps>();
        e.destroy_all<ObjFruit>();
        run(1);
    }
    eng::Instance* mask_of_chicken() const { return e.first(eng::Registry::get().find("objPlayerMask")); }
    eng::Instance* mask_of_opponent() const { return e.first<OpponentMask>(); }
    // Holds an item of `kind` just above a mask (or `dy` from its position); it is tested in the next step.
    eng::Instance* hold_over(const std::string& kind, const eng::Instance& mask, double dy = -40) {
        eng::Instance* i = e.create(&eng::Registry::get().require(kind), mask.x, mask.y + dy);
        i->x = mask.x;  // the size kinds move to the chicken on creation
        i->vspeed = 0;
        return i;
    }
    int jingles() const { return int(std::count(audio.started.begin(), audio.started.end(), kJingle)); }
    int banners() const {
        auto t = texts();
        return int(std::count(t.begin(), t.end(), "Food Frenzy!"));
    }
    // Ids of instances of T that were not there before, oldest first.
    template <class T> std::vector<eng::Id> fresh(std::set<eng::Id>& seen) const {
        std::vector<eng::Id> v;
        for (T* i : e.all<T>())
            if (seen.insert(i->id).second) v.push_back(i->id);
        return v;
    }
};

// Which values a contestant carries, whichever kind it is.
struct Values {
    ItemStatus* item_status;
    double* scl;
    eng::Instance* who;
};
Values values_of(ObjPlayer* p) { return {&p->item_status, &p->scl, p}; }
Values values_of(Opponent* o) { return {&o->item_status, &o->scl, o}; }

// ---------------------------------------------------------------- the spawner

TEST_F(PowerUpTest, FirstPowerUpAfter90To120StepsThenOneEvery300To450WhateverTheClock) {
    std::vector<int> firsts, gaps;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        begin("rmEagle", seed);
        std::set<eng::Id> seen;
        int last = 0;
        for (int s = 1; e.exists<ObjPowerUps>(); ++s) {  // until time-up removes it
            run(1);
            if (fresh<ParPowerUp>(seen).empty()) continue;
            (last == 0 ? firsts : gaps).push_back(s - last);
            last = s;
        }
    }
    ASSERT_EQ(firsts.size(), 8u);
    for (int f : firsts) {
        EXPECT_GE(f, 90);
        EXPECT_LE(f, 120);
    }
    ASSERT_GE(gaps.size(), 24u);  // about four more in each 1,820-step match
    EXPECT_GE(*std::min_element(gaps.begin(), gaps.end()), 300);
    EXPECT_LE(*std::max_element(gaps.begin(), gaps.end()), 450);
    EXPECT_LT(*std::min_element(gaps.begin(), gaps.end()), 330);  // the whole range is used
    EXPECT_GT(*std::max_element(gaps.begin(), gaps.end()), 420);
}

TEST_F(PowerUpTest, SevenKindsInEqualShareAcrossTheWidthSizeKindsOntoTheChicken) {
    begin();
    auto* spawner = e.first<ObjPowerUps>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->objNext->name(), "objSpeedUp");
    p->x = 333;
    std::map<std::string, int> n;
    for (int i = 0; i < 7000; ++i) {
        eng::Instance* it = spawner->drop();
        const std::string k = it->kind->name();
        ++n[k];
        EXPECT_EQ(spawner->objNext, it->kind);
        ASSERT_EQ(it->y, -10);
        if (k == "objSizeUp" || k == "objSizeDown") {
            ASSERT_EQ(it->x, 333) << k;
        } else {
            ASSERT_GE(it->x, 48);
            ASSERT_LT(it->x, e.room_width() - 48);
        }
        if (k == "objFoodFrenzy") {
            ASSERT_GE(it->vspeed, 11);
            ASSERT_LT(it->vspeed, 15);
        } else {
            ASSERT_GE(it->vspeed, 9);
            ASSERT_LT(it->vspeed, 11);
            ASSERT_EQ(it->image_speed, 0.5);
        }
        it->instance_destroy();
    }
    ASSERT_EQ(n.size(), 7u);
    for (const auto& [k, c] : n) EXPECT_NEAR(c, 1000, 120) << k;
}

// ---------------------------------------------------------------- effects and the catch rule

TEST_F(PowerUpTest, EachKindSetsItsValueOnTheChickenAndTheOpponentForItsTime) {
    begin();
    quiet();
    struct Row { const char* kind; int status; double scl; int steps; };
    const Row rows[] = {
        {"objSpeedUp", 1, 1, 150},  {"objSpeedDown", 2, 1, 150}, {"objJumpUp", 3, 1, 150},
        {"objJumpDown", 4, 1, 150}, {"objSizeUp", 0, 1.5, 300},  {"objSizeDown", 0, 0.75, 300},
    };
    for (bool chicken : {true, false}) {
        Values v = chicken ? values_of(p) : values_of(o);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.kind) + (chicken ? " on the chicken" : " on the eagle"));
            g.player_score = g.cpu_score = 0;
            const size_t bursts = e.particles().made.size();
            const eng::Id id = hold_over(r.kind, chicken ? *mask_of_chicken() : *mask_of_opponent())->id;
            run(1);
            ASSERT_EQ(e.find(id), nullptr);  // caught and gone
            EXPECT_EQ(int(*v.item_status), r.status);
            EXPECT_EQ(*v.scl, r.scl);
            EXPECT_EQ(v.who->timer(7), r.steps);
            ASSERT_EQ(e.particles().made.size(), bursts + 1);
            EXPECT_EQ(e.particles().made.back().color, eng::c_green);
            EXPECT_EQ(e.particles().made.back().kind, eng::EffectKind::Firework);
            EXPECT_EQ(e.particles().made.back().size, eng::EffectSize::Medium);
            EXPECT_EQ(g.player_score + g.cpu_score, 0);
            run(r.steps - 1);
            EXPECT_EQ(int(*v.item_status), r.status);
            EXPECT_EQ(*v.scl, r.scl);
            run(1);
            EXPECT_EQ(int(*v.item_status), 0);
            EXPECT_EQ(*v.scl, 1);
        }
    }
}

// Caught only from above, never by a hurt chicken, always by an opponent that still exists
// (a hurt lion or panda too), never by a mask left behind; the frenzy by the same rule.
TEST_F(PowerUpTest, CatchRuleFromAboveNotWhileTheChickenIsHurtNothingForAMaskLeftBehind) {
    enum Who { Chicken, Rival, LeftBehind };
    struct Case { const char* room; Who who; double dy; int hurt; bool caught; };
    const Case cases[] = {
        {"rmEagle", Chicken, -40, 0, true},    {"rmEagle", Chicken, 0, 0, false},
        {"rmEagle", Chicken, -40, 1, false},   {"rmEagle", Rival, -40, 0, true},
        {"rmEagle", Rival, 0, 0, false},      {"rmLion", Rival, -40, 1, true},
        {"rmPanda", Rival, -40, 1, true},      {"rmEagle", LeftBehind, -40, 0, false},
    };
    for (const Case& c : cases)
        for (const char* kind : {"objJumpUp", "objFoodFrenzy"}) {
            SCOPED_TRACE(std::string(c.room) + " " + kind + " who " + std::to_string(c.who) + " dy " +
                         std::to_string(c.dy) + " hurt " + std::to_string(c.hurt));
            begin(c.room);
            quiet();
            g.play_music = 1;
            audio.started.clear();
            if (c.who == Chicken) p->hurt = c.hurt;
            else o->hurt = c.hurt;
            if (c.who == LeftBehind) {
                e.destroy(o);
                o = nullptr;
            }
            run(1);
            eng::Instance* mask = c.who == Chicken ? mask_of_chicken() : mask_of_opponent();
            ASSERT_NE(mask, nullptr);
            const size_t bursts = e.particles().made.size();
            const eng::Id id = hold_over(kind, *mask, c.dy)->id;
            run(1);
            EXPECT_EQ(e.find(id) == nullptr, c.caught);
            EXPECT_EQ(e.particles().made.size(), bursts + (c.caught ? 1 : 0));
            const int status = c.who == Chicken ? int(p->item_status) : o ? int(o->item_status) : 0;
            if (std::string(kind) == "objJumpUp") {
                EXPECT_EQ(status, c.caught ? 3 : 0);
            } else {
                EXPECT_EQ(status, 0);  // a frenzy gives its catcher nothing
                EXPECT_EQ(e.count<ObjTempFood>(), c.caught ? 3 : 0);
                EXPECT_EQ(jingles(), c.caught ? 1 : 0);
            }
        }
}

// One effect timer: every catch restarts it with the new item's length, and it ends both values.
TEST_F(PowerUpTest, TheEffectTimerEndsStatusAndSizeTogether) {
    struct Case { const char* first; int gap; const char* second; int status; double scl; int ends; };
    const Case cases[] = {
        {"objSizeUp", 100, "objSpeedUp", 1, 1.5, 150},     // a size change cut short
        {"objJumpUp", 50, "objSizeDown", 3, 0.75, 300},    // higher jumps lengthened
        {"objSpeedUp", 30, "objSpeedDown", 2, 1, 150},     // replaced at once, never stacked
        {"objSpeedUp", 30, "objSpeedUp", 1, 1, 150},
    };
    begin();
    quiet();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        hold_over(c.first, *mask_of_chicken());
        run(c.gap);
        hold_over(c.second, *mask_of_chicken());
        run(1);
        EXPECT_EQ(int(p->item_status), c.status);
        EXPECT_EQ(p->scl, c.scl);
        run(c.ends - 1);
        EXPECT_EQ(int(p->item_status), c.status);
        EXPECT_EQ(p->scl, c.scl);
        run(1);
        EXPECT_EQ(int(p->item_status), 0);
        EXPECT_EQ(p->scl, 1);
    }
}

// ---------------------------------------------------------------- the Food Frenzy

TEST_F(PowerUpTest, FrenzyDropsExtraFoodFromTenStepsOnForThreeHundredSteps) {
    begin();
    quiet();
    hold_over("objFoodFrenzy", *mask_of_chicken());
    run(1);
    ASSERT_EQ(e.count<ObjTempFood>(), 3);
    EXPECT_EQ(int(p->item_status), 0);
    EXPECT_EQ(p->scl, 1);
    EXPECT_EQ(g.player_score, 0);
    std::set<eng::Id> seen;
    std::vector<int> made_at;
    for (int s = 1; s <= 310; ++s) {
        run(1);
        for (size_t k = fresh<ObjFood>(seen).size(); k > 0; --k) made_at.push_back(s);
        EXPECT_EQ(e.count<ObjTempFood>(), s < 300 ? 3 : 0) << s;
    }
    ASSERT_GE(made_at.size(), 3u);
    EXPECT_EQ(made_at[0], 10);
    EXPECT_EQ(made_at[2], 10);  // one from each spawner
    EXPECT_LE(made_at.back(), 300);
    // one food per 15 to 25 steps from each spawner while the clock is above 60
    EXPECT_GE(made_at.size(), 3u * (1 + 290 / 25));
    EXPECT_LE(made_at.size(), 3u * (1 + 290 / 15 + 1));
}

TEST_F(PowerUpTest, FrenzyBannerFlashesThroughEightColoursEveryThirtySteps) {
    begin();
    quiet();
    hold_over("objFoodFrenzy", *mask_of_opponent());
    run(1);
    ASSERT_EQ(e.count<ObjTempFood>(), 3);
    for (int k = 0; k < 280; ++k) {
        const eng::Color want = ObjTempFood::kColourCycle[size_t(k / 30 % 8)];
        int letters = 0;
        for (const auto& op : canvas.ops) {
            if (op.kind != eng::RecordingCanvas::Op::Text || op.name != "Food Frenzy!") continue;
            ASSERT_EQ(op.font, "fntTimer");
            ASSERT_EQ(op.xscale, 2);
            if (op.color == eng::c_black) continue;  // the rim
            ++letters;
            ASSERT_EQ(op.color, want) << "step " << k;
            ASSERT_EQ(op.x, e.room_width() / 2.0);
            ASSERT_EQ(op.y, 100);
        }
        ASSERT_EQ(letters, 3) << "step " << k;  // three banners on top of each other
        run(1);
    }
}

// At time-up the banner goes by the next drawing and no extra food appears, even from a
// spawner whose timer fires in the step in which the time-up banner is created.
TEST_F(PowerUpTest, TimeUpEndsTheFrenzyAndNothingMoreFalls) {
    for (bool same_step : {false, true}) {
        SCOPED_TRACE(same_step ? "food due in the time-up step" : "food not due");
        begin();
        quiet(false);
        hold_over("objFoodFrenzy", *mask_of_chicken());
        run(25);
        ASSERT_EQ(e.count<ObjTempFood>(), 3);
        g.time = 0;
        e.first<ObjDrawer>()->set_timer(0, 1);
        if (same_step)
            for (ObjTempFood* t : e.all<ObjTempFood>()) t->set_timer(0, 1);
        run(1);
        ASSERT_TRUE(e.exists<ObjTimeUp>());
        EXPECT_FALSE(e.exists<ObjFruit>());
        EXPECT_EQ(e.count<ObjTempFood>(), 0);
        std::set<eng::Id> seen;
        for (int s = 0; s < 60; ++s) {
            run(1);
            ASSERT_EQ(banners(), 0) << s;
            ASSERT_TRUE(fresh<ObjFruit>(seen).empty()) << s;
        }
    }
}

TEST_F(PowerUpTest, JingleOnlyWithMusicOnAndNotRestartedWhilePlaying) {
    struct Case { double music; int second_after; int jingles; };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {1, 20, 1}, {1, 80, 2}};  // 0: a single frenzy
    for (const Case& c : cases) {
        SCOPED_TRACE("music " + std::to_string(int(c.music)) + " second " + std::to_string(c.second_after));
        begin();
        quiet();
        g.play_music = c.music;
        run(1);
        audio.started.clear();
        hold_over("objFoodFrenzy", *mask_of_chicken());
        run(1);
        if (c.second_after > 0) {
            run(c.second_after - 1);
            hold_over("objFoodFrenzy", *mask_of_chicken());
            run(1);
            EXPECT_EQ(e.count<ObjTempFood>(), c.second_after < 300 ? 6 : 3);  // frenzies add up
        }
        EXPECT_EQ(jingles(), c.jingles);
    }
}

}  // namespace
