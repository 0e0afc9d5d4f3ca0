// The elephant level's guards and swords and the panda level's ninja, played headless in their
// real rooms from the start of the match.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "core/clock.h"
#include "core/hits.h"
#include "core/player.h"
#include "hazards/bamboo.h"
#include "hazards/palace.h"
#include "items/food.h"
#include "opponents/roster.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {

// begin() leaves the generators running here. The first guard comes after 30 steps and the first
// ninja after 60, so a short test ends before them, and a long one either waits for them or calls
// clear_room(). As begin() also does not wait for the chicken to land, tests that place a hazard
// on it call settle() first.
struct PalaceBamboo : gt::GameTest {
    ObjPlayer* p = nullptr;
    Opponent* o = nullptr;

    void SetUp() override {
        gt::GameTest::SetUp();
        auto& r = eng::Registry::get();
        register_elephant_panda_hazards(r);
        r.link();
        ASSERT_NE(eng::kind_of<ObjSword>(), nullptr) << "another kind took the name objSword";
        ASSERT_NE(eng::kind_of<ObjNinjaDash>(), nullptr) << "another kind took the name objNinjaDash";
    }

    // The level played up to the start of the match, when the walk-on creates the clock and the
    // hazard generators; no food or power-ups fall. A second call plays the room afresh.
    void begin(const char* room, uint64_t seed = 1) {
        to_match_start(room, seed);
        if (HasFatalFailure()) return;
        clear_food();
        e.input().set_tilt(0);
        p = e.first<ObjPlayer>();
        o = e.first<Opponent>();
        ASSERT_NE(p, nullptr);
        ASSERT_NE(o, nullptr);
        g.player_score = g.cpu_score = 0;
    }

    // Lets the chicken settle on the ground, still.
    void settle() {
        run(3);
        ASSERT_EQ(p->m.free, 0);
    }

    // Only the hazards under test in the room: no contestants, no generators.
    void clear_room() {
        // p and o still point at what is destroyed here, so a test must not use them afterwards.
        // The generators go too, or a new guard's swords would get among those under test.
        e.destroy_all<ObjPlayer>();
        e.destroy_all(&eng::Registry::get().require("parOpponentMask"));
        e.destroy_all<Opponent>();
        e.destroy_all<ObjGuardController>();
        e.destroy_all<ObjNinjaGen>();
        run(1);
    }

    // Only the speeds are set: gravity and turned stay as the sword was created, so a test that
    // wants it to hang still or to count as turned sets them itself.
    ObjSword* sword_at(double x, double y, double hsp, double vsp) {
        auto* s = e.create<ObjSword>(x, y);
        s->hspeed = hsp;
        s->vspeed = vsp;
        return s;
    }

    std::vector<ObjGuard*> guards() const {
        std::vector<ObjGuard*> v;
        for (auto* gd : e.all<ObjGuardL>()) v.push_back(gd);
        for (auto* gd : e.all<ObjGuardR>()) v.push_back(gd);
        return v;
    }

    int red_flashes() const { return e.count<ObjRedFlash>(); }
};

// ---------------------------------------------------------------- the guards

TEST_F(PalaceBamboo, GuardsComeThirtyStepsAfterTheMatchStartsThenEvery220To400Steps) {
    begin("rmElephant");
    ASSERT_TRUE(e.exists<ObjGuardController>());
    std::vector<long> arrivals;
    std::set<eng::Id> seen;
    const long start_step = e.step_count();
    // Gaps are at most 400 steps, so 2500 steps hold at least seven arrivals: 30, 430, and so on
    // up to 2430.
    for (int i = 0; i < 2500; ++i) {
        run(1);
        for (ObjGuard* gd : guards()) {
            if (!seen.insert(gd->id).second) continue;
            arrivals.push_back(e.step_count() - start_step);
            // created beyond its edge, one step of running done
            const GuardSide& s = gd->side();
            EXPECT_DOUBLE_EQ(gd->x, ObjGuard::enter_x(s, e.room_width()) + s.facing * ObjGuard::kRunIn);
            EXPECT_DOUBLE_EQ(gd->y, 500);
            EXPECT_DOUBLE_EQ(gd->image_xscale, s.facing);
        }
    }
    ASSERT_GE(arrivals.size(), 6u);
    EXPECT_EQ(arrivals[0], 30);
    for (size_t i = 1; i < arrivals.size(); ++i) {
        EXPECT_GE(arrivals[i] - arrivals[i - 1], 220);
        EXPECT_LE(arrivals[i] - arrivals[i - 1], 400);
    }
}

TEST_F(PalaceBamboo, TheNextGuardComesFromTheSideThatHasNone) {
    struct Case {
        bool left_there, right_there;
        const char* expected;
    };
    for (const Case& c : {Case{true, false, "objGuardR"}, Case{false, true, "objGuardL"}, Case{true, true, "objGuardL"}})
        for (int round = 0; round < 3; ++round) {
            begin("rmElephant");
            // The guards stand far outside the room, but the controller still counts them as
            // present. With both there, the case expects objGuardL.
            if (c.left_there) e.create<ObjGuardL>(2000, 500);
            if (c.right_there) e.create<ObjGuardR>(-2000, 500);
            const size_t before = guards().size();
            e.first<ObjGuardController>()->set_timer(0, 1);
            run(1);
            auto all = guards();
            ASSERT_EQ(all.size(), before + 1);
            ObjGuard* newest = all[0];
            for (ObjGuard* gd : all)
                if (gd->id > newest->id) newest = gd;
            EXPECT_EQ(newest->kind->name(), c.expected) << "left " << c.left_there << " right " << c.right_there;
        }
}

// Every guard of a match: runs in for 13 steps, throws six swords 10 steps apart from its 28th
// step, runs off at its 98th and is gone at its 108th.
TEST_F(PalaceBamboo, AGuardRunsInThrowsSixSwordsAndRunsOff) {
    begin("rmElephant", 7);
    // One guard's life, with the times counted in steps from the step in which it was first seen.
    // -1 means that the event has not happened yet, and last_thrown and last_sword hold what the
    // latest throw left, so that the next one can be noticed as a change.
    struct Track {
        long born = 0;
        int last_thrown = 0;
        eng::Id last_sword = eng::kNone;
        std::vector<long> throws;
        long stopped = -1, ran_off = -1, gone = -1;
        double stop_x = 0;
        double facing = 0;
    };
    std::map<eng::Id, Track> tracks;
    std::set<std::string> sides;
    for (int i = 0; i < 2500; ++i) {
        run(1);
        const long now = e.step_count();
        std::set<eng::Id> alive;
        for (ObjGuard* gd : guards()) {
            alive.insert(gd->id);
            auto [it, fresh] = tracks.try_emplace(gd->id);
            Track& t = it->second;
            if (fresh) {
                t.born = now;
                t.facing = gd->side().facing;
                sides.insert(gd->kind->name());
            }
            const long age = now - t.born;
            if (t.stopped < 0 && gd->hspeed == 0) {
                t.stopped = age;
                t.stop_x = gd->x;
            }
            if (t.ran_off < 0 && gd->hspeed == -t.facing * ObjGuard::kRunOff) t.ran_off = age;
            // A throw shows as a changed count. The sword is found through next_sword, which must
            // name another one than at the throw before.
            if (gd->thrown != t.last_thrown) {
                t.last_thrown = gd->thrown;
                t.throws.push_back(age);
                EXPECT_EQ(gd->image_index, 1);
                auto* s = e.find<ObjSword>(gd->next_sword);
                ASSERT_NE(s, nullptr);
                EXPECT_NE(gd->next_sword, t.last_sword);
                t.last_sword = gd->next_sword;
                // thrown from the guard's own place, as fast as it spins, up and away from the guard's side
                const double spd = std::fabs(s->rot_speed);
                EXPECT_GE(spd, 21);
                EXPECT_LT(spd, 30);
                EXPECT_EQ(s->rot_speed > 0, t.facing > 0);
                EXPECT_DOUBLE_EQ(s->x - s->hspeed, gd->x);
                EXPECT_DOUBLE_EQ(s->image_angle, s->rot_speed);
                // Gravity touches only vspeed, so the direction is worked out from hspeed: at 25
                // px, an hspeed of 12.5 gives 60 degrees. The clamp keeps a rounding error from
                // pushing the ratio past 1, where acos() gives NaN. acos() cannot tell up from
                // down, hence the separate check of vspeed.
                const double dir = std::acos(std::clamp(s->hspeed / spd, -1.0, 1.0)) * 180 / M_PI;
                const GuardSide& side = gd->side();
                EXPECT_GE(dir, side.sword_dir_lo - 1e-9);
                EXPECT_LT(dir, side.sword_dir_hi + 1e-9);
                EXPECT_LT(s->vspeed, 0);  // upward
            } else if (!t.throws.empty() && t.throws.size() < 6 && age - t.throws.back() == 5) {
                // Looked at 5 steps after a throw, half way to the next; the sixth has no next and
                // is left out.
                EXPECT_EQ(gd->image_index, 0);  // back to the ready pose before the next throw
            }
        }
        for (auto& [id, t] : tracks)
            if (t.gone < 0 && !alive.count(id)) t.gone = now - t.born;
    }
    EXPECT_EQ(sides.size(), 2u) << "guards from both sides came";
    int finished = 0;
    for (auto& [id, t] : tracks) {
        if (t.gone < 0) continue;
        ++finished;
        EXPECT_EQ(t.stopped, 13);
        // Thirteen steps of 20 px: from -100 to 160, or from 1300 to 1040.
        EXPECT_DOUBLE_EQ(t.stop_x, t.facing > 0 ? -100 + 13 * 20 : 1200 + 100 - 13 * 20);
        EXPECT_EQ(t.throws, (std::vector<long>{28, 38, 48, 58, 68, 78}));
        EXPECT_EQ(t.ran_off, 98);
        EXPECT_EQ(t.gone, 108);
    }
    // Even at the longest gaps the sixth guard comes at step 2030 and is gone by 2138, so five is
    // well within reach.
    EXPECT_GE(finished, 5);
}

// ---------------------------------------------------------------- the sword

TEST_F(PalaceBamboo, ASwordSpinsFallsAndIsRemovedOnlyPastTheSidesOrTheBottom) {
    begin("rmElephant");
    clear_room();
    struct Case {
        double x, y, dir;
        const char* leaves_by;
    };
    // 90 degrees is straight up, so the first sword leaves through the top, which does not remove
    // it, and must fall back past the bottom; the others leave at a shallow angle by the sides.
    for (const Case& c : {Case{600, 300, 90, "bottom"}, Case{1100, 300, 10, "right"}, Case{100, 300, 170, "left"}}) {
        auto* s = e.create<ObjSword>(c.x, c.y);
        s->motion_set(c.dir, 25);
        s->rot_speed = -7;
        const eng::Id id = s->id;
        double min_y = s->y, last_x = s->x, last_y = s->y, vsp = s->vspeed;
        int steps = 0;
        while (e.find(id) && steps < 400) {
            // The sword is found again by its id in each round and its place is noted before the
            // step, because nothing can be read from it once it is removed.
            s = e.find<ObjSword>(id);
            last_x = s->x;
            last_y = s->y;
            min_y = std::min(min_y, s->y);
            EXPECT_NEAR(s->vspeed, vsp, 1e-9);
            EXPECT_DOUBLE_EQ(s->image_angle, -7.0 * steps);
            // turned becomes 1 with the tenth step; until then the sword spares the elephant, as a
            // later test shows.
            EXPECT_EQ(s->turned, steps >= 10 ? 1 : 0) << steps;
            run(1);
            ++steps;
            vsp += 0.5;
        }
        ASSERT_EQ(e.find(id), nullptr) << c.leaves_by;
        // The last place seen must itself lie past a limit, 100 px outside a room of 1200 by 640,
        // so the sword must have crossed before it is removed.
        const bool past_side = last_x < -100 || last_x > 1300;
        const bool past_bottom = last_y > 740;
        EXPECT_TRUE(past_side || past_bottom) << c.leaves_by << " removed early at " << last_x << ", " << last_y;
        if (std::string(c.leaves_by) == "bottom") {
            EXPECT_LT(min_y, -100) << "flew high above the top and came back";
            // vsp has had one more 0.5 added than the last place saw, so vsp - 0.5 is the speed
            // that led to last_y. Taking it off gives the place one step earlier, which must still
            // be inside the limit: 745 reached at 15 px a step comes from 730.
            EXPECT_LE(last_y - (vsp - 0.5), 740) << "removed in the first step below";
        } else {
            EXPECT_FALSE(past_bottom);
        }
    }
}

TEST_F(PalaceBamboo, ASwordKnocksOutTheChickenDuckingOrNot) {
    for (bool duck : {false, true}) {
        begin("rmElephant");
        settle();
        if (duck) {
            e.input().raw_key(eng::Key::Down, true);
            // rfind(name, 0) == 0 asks whether the name starts with that text. The sword may come
            // only once the duck is shown, or the case would test a standing chicken.
            ASSERT_GT(run_until([&] { return p->sprite_index->name.rfind("sprChickenDuck", 0) == 0; }, 10), 0);
        }
        auto* s = sword_at(p->x, p->y - 30, 8, 0);
        run(1);
        EXPECT_EQ(g.player_score, -3) << "duck " << duck;
        EXPECT_EQ(p->hurt, 1);
        EXPECT_FALSE(p->visible);
        EXPECT_EQ(red_flashes(), 1);
        auto* fly = e.first<ObjChickenFly>();
        ASSERT_NE(fly, nullptr);
        EXPECT_DOUBLE_EQ(fly->x, s->x);  // the tumble starts where the sword struck
        EXPECT_DOUBLE_EQ(fly->y, s->y);
        EXPECT_EQ(s->can_hit, 0);
        EXPECT_DOUBLE_EQ(s->hspeed, -4);  // bounced back at half speed
        EXPECT_DOUBLE_EQ(s->vspeed, 15);
        const double angle = s->image_angle;
        run(1);
        EXPECT_EQ(g.player_score, -3);
        EXPECT_DOUBLE_EQ(s->image_angle, angle) << "a spent sword stops spinning";
        e.input().raw_key(eng::Key::Down, false);
    }
}

TEST_F(PalaceBamboo, ASwordPassesAHurtChicken) {
    begin("rmElephant");
    settle();
    p->hurt = 1;
    auto* s = sword_at(p->x, p->y - 30, 8, 0);
    run(1);
    EXPECT_EQ(g.player_score, 0);
    EXPECT_EQ(s->can_hit, 1);
    EXPECT_DOUBLE_EQ(s->hspeed, 8);
}

TEST_F(PalaceBamboo, ASwordCostsTheElephantAPointUnlessFreshOrCrouchedUnder) {
    struct Case {
        const char* name;
        int turned;
        bool crouch_first;
        double cpu;
    };
    for (const Case& c : {Case{"turned sword", 1, false, -1}, Case{"fresh sword", 0, false, 0},
                          Case{"crouching elephant", 1, true, 0}}) {
        begin("rmElephant");
        run(2);
        if (c.crouch_first) {
            // A sword hanging 150 px to the side and 200 px above makes the elephant crouch
            // without touching it. It is taken away again before the sword under test is made, so
            // only one can score.
            auto* near = sword_at(o->x + 150, o->y - 200, 0, 0);
            near->gravity = 0;
            ASSERT_GT(run_until([&] { return o->sprite_index->name.rfind("sprElephantCrouch", 0) == 0; }, 5), 0);
            near->instance_destroy();
        }
        auto* s = sword_at(o->x, o->y - 50, 10, 0);
        s->gravity = 0;
        // Set by hand instead of waiting for ten steps of flight, which would carry the sword away
        // from the elephant.
        s->turned = c.turned;
        e.particles().made.clear();
        run(1);
        EXPECT_EQ(g.cpu_score, c.cpu) << c.name;
        if (c.cpu < 0) {
            EXPECT_EQ(s->can_hit, 0);
            EXPECT_DOUBLE_EQ(s->hspeed, -5);
            EXPECT_DOUBLE_EQ(s->vspeed, 15);
            int stars = 0;
            for (const auto& m : e.particles().made)
                if (m.kind == eng::EffectKind::Star && m.color == eng::Color{0, 255, 255} &&
                    m.size == eng::EffectSize::Medium && std::fabs(m.x - s->x) <= 15 && std::fabs(m.y - s->y) <= 15)
                    ++stars;
            EXPECT_EQ(stars, 6);
        } else {
            EXPECT_EQ(s->can_hit, 1) << c.name;
        }
    }
}

TEST_F(PalaceBamboo, ASwordHitsOnlyOnce) {
    // first the elephant, then the chicken
    begin("rmElephant");
    settle();
    auto* s = sword_at(o->x, o->y - 50, 10, 0);
    s->turned = 1;
    run(1);
    ASSERT_EQ(g.cpu_score, -1);
    s->x = p->x;
    s->y = p->y - 30;
    run(1);
    EXPECT_EQ(g.player_score, 0);
    EXPECT_EQ(p->hurt, 0);
    // first the chicken, then the elephant
    auto* first = s;
    s = sword_at(p->x, p->y - 30, 8, 0);
    run(1);
    ASSERT_EQ(g.player_score, -3);
    ASSERT_EQ(s->can_hit, 0);
    first->instance_destroy();
    s->x = 600;  // parked high above the room, far from the elephant, until it stands up again
    s->y = -400;
    s->hspeed = s->vspeed = s->gravity = 0;
    // A crouching elephant is spared anyway, so the sword has to wait until it stands. For the
    // same reason turned is set to 1 by hand: can_hit alone must be what saves the elephant.
    ASSERT_GT(run_until([&] { return o->sprite_index->name.rfind("sprElephantCrouch", 0) != 0; }, 10), 0);
    s->turned = 1;
    s->x = o->x;
    s->y = o->y - 50;
    run(1);
    EXPECT_EQ(g.cpu_score, -1);
}

// ---------------------------------------------------------------- the ninja

TEST_F(PalaceBamboo, TheNinjaChargesSixtyStepsInThenEvery300WithTenRoundsOfSparks) {
    begin("rmPanda");
    ASSERT_TRUE(e.exists<ObjNinjaGen>());
    ASSERT_EQ(run_until([&] { return e.exists<ObjNinjaCharge>(); }, 100), 60);
    auto* ch = e.first<ObjNinjaCharge>();
    EXPECT_DOUBLE_EQ(ch->x, 600);
    EXPECT_DOUBLE_EQ(ch->y, 640);
    const eng::Id id = ch->id;
    const double w = ch->sprite_width();
    // sparks: created at its feet, spread over two thirds of its width, rising, fading out
    std::map<eng::Id, long> born;
    std::vector<long> lives;
    std::set<eng::Id> alive_before;
    int steps = 0;
    // The charge and the dash are one instance that changes its kind, so the id stays valid. The
    // loop ends when it is no longer an ObjNinjaCharge, and the same id is then found as an
    // ObjNinjaDash.
    while (e.find<ObjNinjaCharge>(id) && steps < 200) {
        run(1);
        ++steps;
        std::set<eng::Id> alive;
        for (ObjCharge* sp : e.all<ObjCharge>()) {
            alive.insert(sp->id);
            if (born.count(sp->id)) continue;
            born[sp->id] = steps;
            EXPECT_GE(sp->x, 600 - w / 3);
            EXPECT_LT(sp->x, 600 + w / 3);
            EXPECT_GE(sp->vspeed, -7);
            EXPECT_LT(sp->vspeed, -3);
            // A spark is first seen after one step of rising and one draw, so it is one vspeed
            // above 640 and one rate below full alpha.
            EXPECT_DOUBLE_EQ(sp->y, 640 + sp->vspeed);
            EXPECT_GE(sp->rate, 0.05);
            EXPECT_LT(sp->rate, 0.08);
            EXPECT_DOUBLE_EQ(sp->alph, 1 - sp->rate);  // drawn once
            EXPECT_EQ(sp->image_speed, 0);
        }
        for (eng::Id gone : alive_before)
            if (!alive.count(gone)) lives.push_back(steps - born[gone]);
        alive_before = alive;
    }
    EXPECT_EQ(steps, 90) << "charges for 90 steps";
    ASSERT_NE(e.find<ObjNinjaDash>(id), nullptr) << "the charge turned into the dash";
    EXPECT_EQ(born.size(), 100u);
    std::map<long, int> per_round;
    for (auto& [sid, at] : born) per_round[at]++;
    EXPECT_EQ(per_round, (std::map<long, int>{{5, 10}, {10, 10}, {15, 10}, {20, 10}, {25, 10},
                                              {30, 10}, {35, 10}, {40, 10}, {45, 10}, {50, 10}}));
    ASSERT_FALSE(lives.empty());
    for (long l : lives) {  // drawn in its first step and in each one after, up to the one that removes it
        // Alpha falls from 1 by rate at each draw: at 0.08 that is 12.5, so at least 13 draws, and
        // at 0.05 it is 20, with one more allowed for the end.
        EXPECT_GE(l + 1, 13);
        EXPECT_LE(l + 1, 21);
    }
    // the next charge 300 steps after the first
    EXPECT_EQ(run_until([&] { return e.exists<ObjNinjaCharge>(); }, 400), 300 - 90);
}

TEST_F(PalaceBamboo, TheDashWaitsThenFliesUpWithAfterImagesLaggingBehind) {
    begin("rmPanda");
    ASSERT_GT(run_until([&] { return e.exists<ObjNinjaDash>(); }, 200), 0);
    auto* d = e.first<ObjNinjaDash>();
    const double x0 = d->x, y0 = d->y;
    EXPECT_GE(d->heading, 45);
    EXPECT_LT(d->heading, 135);
    auto images = [&] {
        // The canvas holds one step's draws, and the ninja and its three after-images share one
        // sprite, so alpha is what tells them apart.
        std::vector<eng::RecordingCanvas::Op> v;
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Sprite && op.name == "sprNinja") v.push_back(op);
        return v;
    };
    for (int i = 1; i < 10; ++i) {
        run(1);
        EXPECT_DOUBLE_EQ(d->x, x0);
        EXPECT_DOUBLE_EQ(d->y, y0);
        auto v = images();
        ASSERT_EQ(v.size(), 4u);
        std::multiset<double> alphas;
        for (const auto& op : v) {
            EXPECT_DOUBLE_EQ(op.x, x0);  // before it moves, all four images lie on one spot
            EXPECT_DOUBLE_EQ(op.y, y0);
            EXPECT_DOUBLE_EQ(op.xscale, d->facing);
            alphas.insert(op.alpha);
        }
        EXPECT_EQ(alphas, (std::multiset<double>{0.25, 0.5, 0.75, 1}));
    }
    // moving: the after-images are its places 0-5, 5-10 and 10-15 steps ago
    std::vector<std::pair<double, double>> path;
    // Twenty steps at 30 px make a path long enough for the oldest image, at most 15 steps back,
    // and stay short of the room's edge, so that no wrap breaks it.
    for (int i = 0; i < 20; ++i) {
        run(1);
        path.emplace_back(d->x, d->y);
        ASSERT_EQ(d->counter, 0);
        EXPECT_NEAR(d->speed(), 30, 1e-9);
        EXPECT_NEAR(d->direction(), d->heading, 1e-9);
    }
    auto lag_of = [&](double px, double py) {
        // Searches from the newest place back and gives how many steps ago it was: index 16 of 20
        // gives 19 - 16 = 3. -1 means the point was never on the path. Exact comparison works only
        // if the after-images take over places the dash really had.
        for (size_t k = path.size(); k-- > 0;)
            if (path[k].first == px && path[k].second == py) return long(path.size() - 1 - k);
        return -1L;
    };
    const long l1 = lag_of(d->x1, d->y1), l2 = lag_of(d->x2, d->y2), l3 = lag_of(d->x3, d->y3);
    EXPECT_GE(l1, 0);
    EXPECT_LE(l1, 5);
    EXPECT_EQ(l2 - l1, 5);
    EXPECT_EQ(l3 - l2, 5);
}

TEST_F(PalaceBamboo, TheDashWrapsTowardsTheChickenFourTimesAndGoesOnItsFifthExit) {
    begin("rmPanda");
    settle();
    p->hurt = 1;  // not knocked out on the way, so the chicken stays put
    o->hurt = 1;
    ASSERT_GT(run_until([&] { return e.exists<ObjNinjaDash>(); }, 200), 0);
    auto* d = e.first<ObjNinjaDash>();
    const eng::Id id = d->id;
    const eng::Sprite* mask_l = eng::SpriteStore::get().find("sprNinjaMaskL");
    const eng::Sprite* mask_r = eng::SpriteStore::get().find("sprNinjaMaskR");
    int wraps = 0, last = 0;
    for (int i = 0; i < 400 && e.find(id); ++i) {
        run(1);
        if (!e.find(id)) break;
        if (d->counter == last) continue;
        ASSERT_EQ(d->counter, last + 1);
        last = d->counter;
        ++wraps;
        // back inside the room, aimed at the chicken
        EXPECT_GE(d->x, 0);
        EXPECT_LT(d->x, 1200);
        EXPECT_GE(d->y, 0);
        EXPECT_LT(d->y, 640);
        EXPECT_NEAR(d->heading, eng::point_direction(d->x, d->y, p->x, p->y), 1e-9);
        EXPECT_NEAR(d->direction(), d->heading, 1e-6);
        // Above 90 and up to 270 degrees the ninja faces left: 200 gives -1, while exactly 90
        // gives 1. The mask has to follow, or the collision shape would point the other way from
        // the sprite.
        const int facing = d->heading > 90 && d->heading <= 270 ? -1 : 1;
        EXPECT_EQ(d->facing, facing);
        EXPECT_EQ(d->mask_index, facing < 0 ? mask_l : mask_r);
    }
    // The fifth exit removes it instead of wrapping, so the counter was seen to change four times.
    EXPECT_EQ(e.find(id), nullptr);
    EXPECT_EQ(wraps, 4);
}

TEST_F(PalaceBamboo, TheDashKnocksOutTheChickenAndDashesOn) {
    for (int hurt : {0, 1}) {
        begin("rmPanda");
        settle();
        p->hurt = hurt;
        // A new dash waits before it flies, and it hits in that wait too: this loss comes in its
        // first step.
        auto* d = e.create<ObjNinjaDash>(p->x, p->y - 40);
        run(1);
        if (hurt == 0) {
            EXPECT_EQ(g.player_score, -5);
            EXPECT_EQ(p->hurt, 1);
            EXPECT_FALSE(p->visible);
            EXPECT_EQ(red_flashes(), 1);
            auto* fly = e.first<ObjChickenFly>();
            ASSERT_NE(fly, nullptr);
            EXPECT_DOUBLE_EQ(fly->x, d->x);
            EXPECT_DOUBLE_EQ(fly->y, d->y);
        } else {
            EXPECT_EQ(g.player_score, 0) << "a hurt chicken is passed";
            EXPECT_TRUE(p->visible);
            EXPECT_FALSE(e.exists<ObjChickenFly>());
        }
        EXPECT_TRUE(d->alive());
        run(12);
        EXPECT_TRUE(d->alive());
        EXPECT_NEAR(d->speed(), 30, 1e-9) << "dashes on";
        EXPECT_EQ(g.player_score, hurt == 0 ? -5 : 0);
    }
}

TEST_F(PalaceBamboo, TheDashHurtsThePandaOnceUntilItRecovers) {
    begin("rmPanda");
    run(2);
    ASSERT_TRUE(o->is<ObjPanda>());
    auto* d = e.create<ObjNinjaDash>(o->x, o->y - 60);
    auto keep_on_panda = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            // The after-image places are set along with the dash itself, so that no part of it
            // lies elsewhere, and the speed is cleared so that it does not leave the panda.
            d->x = d->x1 = d->x2 = d->x3 = o->x;
            d->y = d->y1 = d->y2 = d->y3 = o->y - 60;
            d->hspeed = d->vspeed = 0;
            run(1);
        }
    };
    keep_on_panda(1);
    EXPECT_EQ(g.cpu_score, -1);
    EXPECT_EQ(o->hurt, 1);
    EXPECT_EQ(o->timer(2), 60);
    // The hit set timer 2 to 60, and 59 more steps leave it at 1, the last step in which the panda
    // is still hurt.
    keep_on_panda(59);
    EXPECT_EQ(g.cpu_score, -1) << "a hurt panda is passed";
    EXPECT_EQ(o->hurt, 1);
    keep_on_panda(1);  // its timer 2 ends the hurt, and the dash still touches it
    EXPECT_EQ(g.cpu_score, -2);
    EXPECT_EQ(o->hurt, 1);
}

}  // namespace
