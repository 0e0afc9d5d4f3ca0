// The kangaroo level's boomerangs and the bull level's strikers, balls and stampede, played headless
// in their real rooms from the start of the match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "core/clock.h"
#include "core/hits.h"
#include "core/player.h"
#include "hazards/basics.h"
#include "hazards/outback.h"
#include "hazards/stadium.h"
#include "items/food.h"
#include "opponents/roster.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {

// Each test calls begin() first, which fills p and o, then removes whatever could disturb it and
// puts its own hazard in place. The generators are gone by then, so a test that needs one creates
// it and drives it through timer 0. p and o are not reset by without_chicken() and
// without_opponent(), so they must not be read after those calls.
struct OutbackStadium : gt::GameTest {
    ObjPlayer* p = nullptr;
    Opponent* o = nullptr;
    // Timer 0 of each generator as the match begins, kept because begin() destroys the generators
    // straight afterwards. A value of -1 means that none was found in the room.
    struct { int boomer = -1, striker = -1, stampede = -1; double targ_x = -1; int spawned = -1; } had{};

    void SetUp() override {
        gt::GameTest::SetUp();
        auto& r = eng::Registry::get();
        register_kangaroo_bull_hazards(r);
        r.link();
        for (const char* n : {"objBoomerang", "objBall", "objStampede", "objStrikerL", "objStrikerR"})
            ASSERT_TRUE(r.require(n).cpp_is != nullptr);
        ASSERT_NE(eng::kind_of<ObjBoomerang>(), nullptr) << "another kind took the name objBoomerang";
        ASSERT_NE(eng::kind_of<ObjStampede>(), nullptr) << "another kind took the name objStampede";
        ASSERT_NE(eng::kind_of<ObjBall>(), nullptr) << "another kind took the name objBall";
    }

    // The level played up to the start of the match, when the walk-on creates the clock and the
    // hazard generators; then no food or power-ups fall and the generators are noted and removed.
    void begin(const char* room, uint64_t seed = 1) {
        to_match_start(room, seed);
        // An ASSERT that fails inside to_match_start() only leaves that function, so begin() has
        // to ask for the failure and return as well; otherwise it would go on in a room that never
        // reached the match.
        if (HasFatalFailure()) return;
        if (auto* b = e.first<ObjBoomerGen>()) had.boomer = b->timer(0);
        if (auto* s = e.first<ObjStrikerController>()) had.striker = s->timer(0);
        if (auto* s = e.first<ObjStampedeGen>()) {
            had.stampede = s->timer(0);
            had.targ_x = s->targ_x;
            had.spawned = s->spawned;
        }
        clear_food();
        e.destroy_all<ObjBoomerGen>();
        e.destroy_all<ObjStrikerController>();
        e.destroy_all<ObjStampedeGen>();
        e.input().set_tilt(0);
        // run_until() gives the number of steps it took, so a result above 0 means that the
        // chicken is there and has landed (free is 0). p is fetched only after that.
        ASSERT_GT(run_until([&] { return e.exists<ObjPlayer>() && e.first<ObjPlayer>()->m.free == 0; }), 0);
        p = e.first<ObjPlayer>();
        o = e.first<Opponent>();
        ASSERT_NE(o, nullptr);
        g.player_score = g.cpu_score = 0;
        e.haptics().played.clear();
        e.haptics().stops = 0;
    }

    // The opponent's collision shape is an instance of its own, found through the parent kind
    // parOpponentMask so that one call serves both the kangaroo and the bull. It is null once
    // without_opponent() has run, so callers that dereference it need the opponent in the room.
    eng::Instance* opponent_mask() const { return e.first(&eng::Registry::get().require("parOpponentMask")); }
    void without_opponent() {
        e.destroy_all(&eng::Registry::get().require("parOpponentMask"));
        e.destroy_all<Opponent>();
    }
    void without_chicken() { e.destroy_all<ObjPlayer>(); }
    std::vector<ObjStriker*> strikers() const {
        std::vector<ObjStriker*> v;
        for (ObjStriker* s : e.all<ObjStrikerL>()) v.push_back(s);
        for (ObjStriker* s : e.all<ObjStrikerR>()) v.push_back(s);
        return v;
    }
    void without_strikers() {
        e.destroy_all<ObjStrikerL>();
        e.destroy_all<ObjStrikerR>();
    }
    // Keeps the chicken at the far side from the opponent.
    void chicken_away() {
        p->x = opponent_mask()->x > e.room_width() / 2.0 ? 150 : e.room_width() - 150.0;
        run(1);
    }
    // The middle of a contestant's shape (its position is at its feet).
    static double mid_y(const eng::Instance& i) { return i.y - i.sprite_height() / 2.0; }
    int stars(eng::Color c, eng::EffectSize s) {
        return int(std::count_if(e.particles().made.begin(), e.particles().made.end(), [&](const auto& m) {
            return m.kind == eng::EffectKind::Star && m.size == s && m.color == c;
        }));
    }
};

// the whole band is used, and nothing outside it
void expect_band(double lo, double hi, double band_lo, double band_hi) {
    // For a band of 220 to 300 the smallest draw must lie from 220 to below 246.7 and the largest
    // above 273.3 up to 300. With 30 even draws the chance of missing one of those outer thirds is
    // about 5 in a million, so callers need a good number of draws.
    EXPECT_GE(lo, band_lo);
    EXPECT_LE(hi, band_hi);
    EXPECT_LT(lo, band_lo + (band_hi - band_lo) / 3);
    EXPECT_GT(hi, band_hi - (band_hi - band_lo) / 3);
}

// ================================================================ the kangaroo level

TEST_F(OutbackStadium, KangarooBoomerangsComeByTheClockAimedAtTheChicken) {
    begin("rmKangaroo");
    EXPECT_EQ(had.boomer, 90);  // the first one 90 steps into the match
    e.destroy_all<ObjDrawer>();  // the clock stays where the test puts it
    auto* gen = e.create<ObjBoomerGen>(0, 0);
    struct Case { double time, lo, hi; };
    // Both edges are tried from each side: 60.5 still gives 250 to 265 while 60 gives 210 to 220,
    // and 30.5 still gives 210 to 220 while 30 gives 150 to 160. An edge belongs to the quicker
    // band below it.
    const Case cases[] = {
        {90, 250, 265}, {75, 250, 265}, {60.5, 250, 265},
        {60, 210, 220}, {45, 210, 220}, {30.5, 210, 220},
        {30, 150, 160}, {10, 150, 160}, {0, 150, 160},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("time " + std::to_string(k.time));
        double lo = 1e9, hi = -1;
        std::map<double, int> sides;
        for (int i = 0; i < 30; ++i) {
            // A timer of 1 goes off in the coming step, and what it holds after the step is the
            // new delay, drawn from the time set just before the step.
            gen->set_timer(0, 1);
            g.time = k.time;
            run(1);
            lo = std::min(lo, double(gen->timer(0)));
            hi = std::max(hi, double(gen->timer(0)));
            auto booms = e.all<ObjBoomerang>();
            ASSERT_EQ(booms.size(), 1u);
            ObjBoomerang* b = booms[0];
            EXPECT_EQ(b->xstart, gen->xSpawn);
            EXPECT_EQ(b->ystart, gen->ySpawn);
            EXPECT_TRUE(gen->xSpawn == -50 || gen->xSpawn == 1250) << gen->xSpawn;
            EXPECT_GE(gen->ySpawn, 0);
            EXPECT_LT(gen->ySpawn, 640 * 2.0 / 3);
            sides[gen->xSpawn]++;
            // aimed at where the chicken stood, at 22 px per step
            EXPECT_NEAR(b->startDir, eng::point_direction(b->xstart, b->ystart, p->x, p->y), 1e-9);
            EXPECT_NEAR(b->direction(), b->startDir, 1e-6);
            EXPECT_NEAR(b->speed(), 22, 1e-9);
            e.destroy_all<ObjBoomerang>();
        }
        expect_band(lo, hi, k.lo, k.hi);
        EXPECT_GT(sides[-50], 5);
        EXPECT_GT(sides[1250], 5);
    }
}

TEST_F(OutbackStadium, KangarooBoomerangFliesStraightSpinningAndLeavesOnlyAfterCrossing) {
    begin("rmKangaroo");
    // A boomerang breaks on the kangaroo, which could end the flight early. The chicken stays,
    // because the direction is taken from its place.
    without_opponent();
    auto* b = e.create<ObjBoomerang>(-50, 100);
    const eng::Id id = b->id;
    const double dir = b->startDir;
    bool entered = false;
    int steps = 0;
    double next_x = 0, next_y = 0;
    while (e.find(id) && steps < 200) {
        // The place to come is worked out before the step, because b must not be read once the
        // boomerang is gone. When the loop ends, next_x and next_y hold the place at which it
        // left.
        next_x = b->x + b->hspeed;
        next_y = b->y + b->vspeed;
        run(1);
        ++steps;
        if (!e.find(id)) break;
        EXPECT_NEAR(b->direction(), dir, 1e-6);  // it never comes back
        EXPECT_NEAR(std::hypot(b->x - b->xstart, b->y - b->ystart), 22.0 * steps, 1e-6);
        EXPECT_NEAR(std::fmod(b->image_angle, 360.0), std::fmod(10.0 * steps, 360.0), 1e-6);
        if (b->x > 0 && b->x < e.room_width()) entered = true;
        EXPECT_LE(b->x, e.room_width() + 200 + 22);
    }
    EXPECT_TRUE(entered);
    EXPECT_FALSE(e.find(id)) << "gone once well beyond the room";
    // The limits are 200 px outside a room of 1200 by 640: -200 and 1400 across, -200 and 840
    // down.
    EXPECT_TRUE(next_x < -200 || next_x > 1400 || next_y < -200 || next_y > 840) << next_x << ", " << next_y;
    // with no chicken about it goes any way at all
    without_chicken();
    run(1);
    std::set<int> quarters;
    // startDir is settled at creation, so no step is run. 200 degrees counts as quarter 2, and
    // with 40 even draws the chance that a quarter stays empty is about 4 in 100000.
    for (int i = 0; i < 40; ++i) {
        auto* r = e.create<ObjBoomerang>(600, 300);
        EXPECT_GE(r->startDir, 0);
        EXPECT_LT(r->startDir, 360);
        quarters.insert(int(r->startDir / 90));
        r->instance_destroy();
    }
    EXPECT_EQ(quarters.size(), 4u);
}

// A boomerang held on a contestant: harmless for 4 steps, armed from the 5th.
TEST_F(OutbackStadium, KangarooBoomerangHurtsOnlyAfterItsFirstFiveSteps) {
    struct Case { const char* on; double player_loss, cpu_loss; bool breaks; };
    for (const Case& k : {Case{"chicken", 5, 0, false}, Case{"kangaroo", 0, 2, true}}) {
        SCOPED_TRACE(k.on);
        begin("rmKangaroo");
        const bool on_chicken = std::string(k.on) == "chicken";
        // The contestant not under test is taken out of reach, so that a loss can come only from
        // the one the boomerang is held on. The chicken is moved aside and not destroyed, because
        // p->hurt is read in both cases.
        if (on_chicken) without_opponent();
        else chicken_away();
        auto* b = e.create<ObjBoomerang>(0, 0);
        const eng::Id id = b->id;
        // Puts the boomerang back on the middle of the target before a step and stops it, keeping
        // its direction. The target is looked up afresh each time, and nothing happens if it or
        // the boomerang is gone.
        auto hold = [&] {
            eng::Instance* target = on_chicken ? static_cast<eng::Instance*>(e.first<ObjPlayerMask>()) : opponent_mask();
            if (!target || !b->alive()) return;
            b->x = target->x;
            b->y = mid_y(*target);
            b->motion_set(b->startDir, 0);
        };
        for (int i = 1; i <= 4; ++i) {
            hold();
            run(1);
            EXPECT_EQ(b->can_hurt, 0);
            EXPECT_EQ(g.player_score, 0);
            EXPECT_EQ(g.cpu_score, 0);
            EXPECT_EQ(p->hurt, 0);
        }
        hold();
        run(1);
        EXPECT_EQ(g.player_score, -k.player_loss);
        EXPECT_EQ(g.cpu_score, -k.cpu_loss);
        EXPECT_EQ(p->hurt, on_chicken ? 1 : 0);
        EXPECT_EQ(e.find(id) == nullptr, k.breaks);
        if (!k.breaks) {
            // it flies on and takes nothing more from the chicken that is down
            hold();
            run(3);
            EXPECT_EQ(g.player_score, -k.player_loss);
        }
    }
}

TEST_F(OutbackStadium, KangarooCrocodileScuttlesLeftAlongTheGround) {
    begin("rmKangaroo");
    EXPECT_TRUE(e.exists<ObjCrocGen>());
    EXPECT_FALSE(e.exists<ObjCrocL>());  // nothing lets one out
    auto* c = e.create<ObjCrocL>(900, 0);
    EXPECT_EQ(c->y, g.spawn_y);
    run(2);
    EXPECT_DOUBLE_EQ(c->x, 900 - 34);
}

// ================================================================ the bull level: strikers

TEST_F(OutbackStadium, BullStrikerControllerSendsOneFromASideThatIsFree) {
    begin("rmBull");
    EXPECT_EQ(had.striker, 30);
    auto* c = e.create<ObjStrikerController>(0, 0);
    struct Case { const char* present; const char* sent_lo; const char* sent_hi; };
    // with both present another comes from the right
    const Case cases[] = {{"", "objStrikerL", "objStrikerR"},
                          {"objStrikerL", "objStrikerR", "objStrikerR"},
                          {"objStrikerR", "objStrikerL", "objStrikerL"},
                          {"both", "objStrikerL", "objStrikerL"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("present: ") + k.present);
        std::map<std::string, int> sent;
        int total = 0;
        double lo = 1e9, hi = -1;
        for (int i = 0; i < 30; ++i) {
            without_strikers();
            std::vector<eng::Id> before;
            const std::string pres = k.present;
            // Strikers at x 5000 are far outside the room, yet they count as present for the
            // controller. Their ids are noted so that the new one can be told from them.
            if (pres == "objStrikerL" || pres == "both") before.push_back(e.create<ObjStrikerL>(5000, 0)->id);
            if (pres == "objStrikerR" || pres == "both") before.push_back(e.create<ObjStrikerR>(5000, 0)->id);
            c->set_timer(0, 1);
            run(1);
            lo = std::min(lo, double(c->timer(0)));
            hi = std::max(hi, double(c->timer(0)));
            for (ObjStriker* s : strikers()) {
                if (std::find(before.begin(), before.end(), s->id) != before.end()) continue;
                sent[s->kind->name()]++;
                ++total;
                EXPECT_EQ(s->kind, c->left_or_right);
                const bool from_left = s->is<ObjStrikerR>();
                EXPECT_DOUBLE_EQ(s->xstart, from_left ? -100 : 1300);
                EXPECT_DOUBLE_EQ(s->ystart, 620);
            }
        }
        EXPECT_EQ(total, 30);
        EXPECT_EQ(sent[k.sent_lo] + (k.sent_lo == k.sent_hi ? 0 : sent[k.sent_hi]), 30);
        // In the first case either kind may come, about 15 times each in 30 passes if the draw is
        // even; in the other three both names are the same and the count is 30.
        EXPECT_GT(sent[k.sent_lo], 5);
        EXPECT_GT(sent[k.sent_hi], 5);
        expect_band(lo, hi, 220, 300);
    }
}

TEST_F(OutbackStadium, BullStrikerRunsInKicksAndRunsOff) {
    begin("rmBull");
    without_chicken();
    without_opponent();
    auto* c = e.create<ObjStrikerController>(0, 0);
    // x0 is where the striker starts, dir the sign of its run-in, ball_dx the ball's offset from
    // it at the kick, and dir_lo and dir_hi bound the kick in degrees, where 90 is straight up.
    // 120 to 150 is therefore up and to the left, 30 to 60 up and to the right.
    struct Side { double x0, dir, ball_dx, dir_lo, dir_hi; };
    const std::map<std::string, Side> sides{{"objStrikerL", {1300, -1, -50, 120, 150}},
                                            {"objStrikerR", {-100, +1, 59, 30, 60}}};
    std::set<std::string> seen;
    // The side is drawn by chance, so rounds are played until both have come. With even draws, 12
    // rounds miss one side about once in 2048 times.
    for (int round = 0; round < 12 && seen.size() < 2; ++round) {
        c->set_timer(0, 1);
        run(1);  // the striker comes
        c->set_timer(0, -1);
        auto sent = strikers();
        ASSERT_EQ(sent.size(), 1u);
        ObjStriker* s = sent[0];
        const eng::Id id = s->id;
        seen.insert(s->kind->name());
        SCOPED_TRACE(s->kind->name());
        const Side& k = sides.at(s->kind->name());
        EXPECT_DOUBLE_EQ(s->xstart, k.x0);
        std::vector<double> xs;
        int ball_drawn = 0;
        for (int t = 1; t <= 47; ++t) {
            run(1);
            ASSERT_TRUE(e.find(id)) << "step " << t;
            xs.push_back(s->x);
            // The ops hold the draws of the step just run. Until the kick the ball is not an
            // ObjBall but a sprite drawn at the striker's own place, which is why it is counted
            // here.
            for (const auto& op : canvas.ops)
                if (op.name == "sprSoccer" && op.x == s->x && op.y == s->y) ++ball_drawn;
            if (t == 28) {
                // the kick: 28 steps after it came, after 13 steps of running and 15 standing
                EXPECT_EQ(s->frame(), 1);
                auto* ball = e.find<ObjBall>(s->next_sword);
                ASSERT_NE(ball, nullptr);
                EXPECT_DOUBLE_EQ(ball->xstart, s->x + k.ball_dx);
                EXPECT_DOUBLE_EQ(ball->ystart, 620 - 77);
                // kicked at rot_speed px per step; gravity has pulled it down for one step since
                EXPECT_GE(ball->rot_speed, 21);
                EXPECT_LT(ball->rot_speed, 30);
                // Gravity changes only vspeed, so the direction comes back from hspeed. A kick at
                // 25 px and 120 degrees has hspeed -12.5, and its vspeed of -21.65 reads -21.15
                // after one step.
                const double kicked_dir = std::acos(ball->hspeed / ball->rot_speed) * 180 / M_PI;
                EXPECT_GE(kicked_dir, k.dir_lo);
                EXPECT_LT(kicked_dir, k.dir_hi);
                EXPECT_NEAR(ball->vspeed, -ball->rot_speed * std::sin(kicked_dir * M_PI / 180) + 0.5, 1e-9);
            } else if (t < 28) {
                EXPECT_EQ(s->frame(), 0);
                EXPECT_EQ(s->next_sword, eng::kNone);
            }
        }
        run(1);
        EXPECT_FALSE(e.find(id)) << "gone 48 steps after it came";
        EXPECT_EQ(ball_drawn, 27);                        // at its feet until the kick
        // xs[11] is the place after 12 steps of this loop, and the step in which the striker came
        // already moved it once. Thirteen steps of 20 px bring it from 1300 to 1040, or from -100
        // to 160.
        EXPECT_DOUBLE_EQ(xs[11], k.x0 + k.dir * 260);     // ran in 13 steps at 20
        EXPECT_DOUBLE_EQ(xs[36], xs[11]);                 // still until the run-off
        // It still stands at step 37 and leaves the way it came from step 38 to step 47, so xs[46]
        // is 1390 or -190.
        EXPECT_DOUBLE_EQ(xs[46], xs[11] - k.dir * 350);   // 10 steps back at 35
        without_strikers();
        e.destroy_all<ObjBall>();
    }
    EXPECT_EQ(seen.size(), 2u);
}

// ================================================================ the bull level: the ball

TEST_F(OutbackStadium, BullBallFliesAParabolaAndIsGoneBeyondTheEdges) {
    begin("rmBull");
    without_chicken();
    without_opponent();
    // Straight up at 20 px a step, losing 0.5 each step, it rises for about 40 steps and is back
    // at its starting height after about 80.
    auto* b = e.create<ObjBall>(600, 500);
    b->motion_set(90, 20);
    b->rot_speed = 20;
    const eng::Id id = b->id;
    double top = 500;
    int t = 0;
    while (e.find(id) && t < 300) {
        run(1);
        ++t;
        if (!e.find(id)) break;
        top = std::min(top, b->y);
        EXPECT_DOUBLE_EQ(b->image_angle, 20.0 * t);
    }
    EXPECT_LT(top, 500 - 350);      // up about 400 px ...
    EXPECT_GT(t, 80);               // ... and back down past the bottom
    EXPECT_FALSE(e.find(id));
    auto* side = e.create<ObjBall>(1250, 300);
    side->hspeed = 30;
    const eng::Id side_id = side->id;
    run(3);
    EXPECT_FALSE(e.find(side_id));  // read by handle: the ball is freed once swept
}

// The ball held on the bull's collision shape, then on the chicken's: it hits one at most.
TEST_F(OutbackStadium, BullBallHitsTheBullAfterFiveStepsAndThenNobodyElse) {
    begin("rmBull");
    chicken_away();
    auto* b = e.create<ObjBall>(0, 0);
    b->rot_speed = 25;
    // Place, speed and gravity are all set again before each step, so the ball neither drifts off
    // the target nor changes speed, and the bounce can be checked against a known 8 and -6.
    auto hold_on = [&](eng::Instance& target) {
        b->x = target.x;
        b->y = mid_y(target);
        b->gravity = 0;
        b->hspeed = 8;
        b->vspeed = -6;
    };
    for (int i = 1; i <= 4; ++i) {
        hold_on(*opponent_mask());
        run(1);
        EXPECT_EQ(g.cpu_score, 0) << "step " << i;
        EXPECT_EQ(b->can_hit, 1);
    }
    hold_on(*opponent_mask());
    // Gravity is on again for the step of the hit, and vspeed still comes out as exactly 15: the
    // bounce sets it, whatever it was before, while hspeed turns round at half its size, from 8 to
    // -4.
    b->gravity = 0.5;
    const double angle = b->image_angle;
    run(1);
    EXPECT_EQ(g.cpu_score, -4);
    EXPECT_EQ(b->can_hit, 0);
    EXPECT_DOUBLE_EQ(b->hspeed, -4);
    EXPECT_DOUBLE_EQ(b->vspeed, 15);
    EXPECT_EQ(stars({0, 0, 128}, eng::EffectSize::Medium), 6);
    for (const auto& m : e.particles().made)
        if (m.color == eng::Color{0, 0, 128}) {
            EXPECT_LT(std::fabs(m.x - b->x), 15.0 + 1e-9);
            EXPECT_LT(std::fabs(m.y - b->y), 15.0 + 1e-9);
        }
    run(1);
    EXPECT_DOUBLE_EQ(b->image_angle, angle + 25);  // the spin of the hit step only, then none
    // the bounced ball cannot hurt the chicken, nor the bull again
    hold_on(*e.first<ObjPlayerMask>());
    run(1);
    hold_on(*opponent_mask());
    run(1);
    EXPECT_EQ(g.player_score, 0);
    EXPECT_EQ(p->hurt, 0);
    EXPECT_EQ(g.cpu_score, -4);
}

TEST_F(OutbackStadium, BullBallKnocksTheChickenOutAtOnceAndThenSparesTheBull) {
    begin("rmBull");
    chicken_away();
    auto* mask = e.first<ObjPlayerMask>();
    // The ball strikes the chicken in its very first step; the wait of 5 steps holds for the bull,
    // not for the chicken.
    auto* b = e.create<ObjBall>(mask->x, mid_y(*mask));
    b->hspeed = -12;
    b->vspeed = 2;
    b->gravity = 0;
    run(1);
    EXPECT_EQ(g.player_score, -2);
    EXPECT_EQ(p->hurt, 1);
    EXPECT_FALSE(p->visible);
    EXPECT_TRUE(e.exists<ObjRedFlash>());
    auto* fly = e.first<ObjChickenFly>();
    ASSERT_NE(fly, nullptr);
    EXPECT_DOUBLE_EQ(fly->x, b->x);  // tumbles from where the ball hit it
    EXPECT_DOUBLE_EQ(fly->y, b->y);
    EXPECT_EQ(b->can_hit, 0);
    EXPECT_DOUBLE_EQ(b->hspeed, 6);
    EXPECT_DOUBLE_EQ(b->vspeed, 15);
    // Without this wait the bull would be spared by the ball's age, and the check would say
    // nothing about can_hit.
    run(10);  // past its first 5 steps
    b->x = opponent_mask()->x;
    b->y = mid_y(*opponent_mask());
    b->vspeed = 0;
    run(1);
    EXPECT_EQ(g.cpu_score, 0);
    // a second ball finds the chicken down already and flies on untouched
    auto* mask2 = e.first<ObjPlayerMask>();
    ASSERT_NE(mask2, nullptr);
    auto* b2 = e.create<ObjBall>(mask2->x, mid_y(*mask2));
    b2->gravity = 0;
    run(1);
    EXPECT_EQ(g.player_score, -2);
    EXPECT_EQ(b2->can_hit, 1);
}

// ================================================================ the bull level: the stampede

TEST_F(OutbackStadium, BullStampedeWarnsThenSendsSevenBullsDownOneLane) {
    begin("rmBull");
    EXPECT_GE(had.stampede, 1);
    EXPECT_LE(had.stampede, 90);
    EXPECT_EQ(had.targ_x, 0);
    EXPECT_EQ(had.spawned, 0);
    without_chicken();
    without_opponent();
    auto* gen = e.create<ObjStampedeGen>(0, 0);
    for (int wave = 0; wave < 2; ++wave) {
        SCOPED_TRACE("wave " + std::to_string(wave));
        gen->set_timer(0, 1);
        run(1);
        const double lane = gen->targ_x;
        EXPECT_GE(lane, 522);
        EXPECT_LT(lane, 662);
        auto* mark = e.first<ObjExclamation>();
        ASSERT_NE(mark, nullptr);
        EXPECT_DOUBLE_EQ(mark->x, lane);
        EXPECT_DOUBLE_EQ(mark->y, 320);
        std::set<eng::Id> seen;
        std::vector<int> born;
        int haptic_steps = 0, rumble_steps = 0;
        // Timer 0 stays below 0 while a wave is being sent and gets its next delay with the last
        // bull, which ends the loop. 600 is only a guard against a wave that never ends.
        for (int t = 1; t <= 600 && gen->timer(0) < 0; ++t) {
            e.haptics().played.clear();
            run(1);
            for (ObjStampede* s : e.all<ObjStampede>())
                if (seen.insert(s->id).second) {
                    born.push_back(t);
                    EXPECT_GE(s->x, lane - 20);
                    EXPECT_LT(s->x, lane + 20);
                    EXPECT_DOUBLE_EQ(s->ystart, 32);
                }
            if (std::count(e.haptics().played.begin(), e.haptics().played.end(), 120) > 0) ++haptic_steps;
            if (e.exists<ObjRumble>()) ++rumble_steps;
            // The step that sends the seventh bull also puts spawned back to 0, so the count is
            // compared only while the wave goes on.
            if (gen->timer(0) < 0) {
                EXPECT_EQ(gen->spawned, int(born.size())) << "step " << t;
            }
        }
        EXPECT_EQ(born, (std::vector<int>{90, 100, 110, 120, 130, 140, 150}));
        EXPECT_EQ(gen->spawned, 0);
        EXPECT_GE(gen->timer(0), 400);  // the next warning
        EXPECT_LE(gen->timer(0), 500);
        EXPECT_GT(haptic_steps, 50);
        EXPECT_GT(rumble_steps, 50);
        // the wave thunders on: the buzzing stops as its last bull leaves, not before
        const int stops = e.haptics().stops;
        // A bull lasts 71 steps, so when the seventh comes 60 steps after the first, all seven are
        // still in the room.
        ASSERT_GT(run_until([&] { return e.count<ObjStampede>() == 1; }), 0);
        EXPECT_EQ(e.haptics().stops, stops);
        ASSERT_GT(run_until([&] { return !e.exists<ObjStampede>(); }), 0);
        EXPECT_EQ(e.haptics().stops, stops + 1);
        e.destroy_all<ObjExclamation>();
        gen->set_timer(0, -1);
    }
}

TEST_F(OutbackStadium, BullStampedeGrowsAsItComesAndKnocksOutOnlyLowAndNear) {
    begin("rmBull");
    without_opponent();
    auto* s = e.create<ObjStampede>(p->x, 32);
    const eng::Id id = s->id;
    EXPECT_DOUBLE_EQ(s->image_xscale, 0.2);
    int t = 0;
    int hurt_at = -1;
    while (e.find(id) && t < 100) {
        run(1);
        ++t;
        if (!e.find(id)) break;
        EXPECT_DOUBLE_EQ(s->y, 32 + 10.0 * t);
        EXPECT_NEAR(s->image_xscale, 0.2 + 0.018 * t, 1e-9);
        EXPECT_DOUBLE_EQ(s->image_yscale, s->image_xscale);
        if (hurt_at < 0 && p->hurt == 1) hurt_at = t;
    }
    // After 70 steps it is at 732 and still there; step 71 takes it to 742, past 740.
    EXPECT_EQ(t, 71);  // gone once below 740
    // it knocks the chicken out as soon as it is low enough (y 472; the chicken's collision object
    // looks before the bull moves on), at no cost in weight
    EXPECT_EQ(hurt_at, 45);
    EXPECT_EQ(g.player_score, 0);
    EXPECT_EQ(g.cpu_score, 0);
}

TEST_F(OutbackStadium, BullStampedeIgnoresTheBullAndAChickenOutOfItsLane) {
    begin("rmBull");
    // the bull stands where the bulls come down; the chicken well off to the side
    o->x = 600;
    p->x = 200;
    run(1);
    const eng::Id s = e.create<ObjStampede>(600, 32)->id;
    ASSERT_GT(run_until([&] { return e.find(s) == nullptr; }, 100), 0);
    EXPECT_EQ(p->hurt, 0);
    EXPECT_EQ(g.cpu_score, 0);
    EXPECT_EQ(g.player_score, 0);
}

}  // namespace
