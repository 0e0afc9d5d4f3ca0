// The shore's cannonballs, the desert's sandstorms and the jungle's tumbleweeds and monkey squads,
// played headless in their real rooms from the start of the match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/hits.h"
#include "core/player.h"
#include "hazards/basics.h"
#include "hazards/desert.h"
#include "hazards/jungle.h"
#include "hazards/shore.h"
#include "items/food.h"
#include "opponents/roster.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {

// Plays the three levels step by step and checks launch intervals, flight paths, hits, squad waves
// and storms against exact step counts and score changes. A test starts with begin, which brings a
// room to the start of the match, zeroes both scores and refreshes the contestant pointers and the
// step origin that since_start counts from. Most tests then remove the generators that would
// interfere, place a hazard by hand or let the generator work, and advance with run. Results are
// read from the score fields, from instances looked up by id, and from the recorded particles,
// drawing operations and haptics.
constexpr eng::Color kGrey{128, 128, 128}, kBrown{110, 84, 10}, kGreen{0, 128, 0}, kSand{255, 160, 64};

// The pointers p and o are borrowed from the engine and fetched again by begin, so they must not
// be used once a test has destroyed the contestants.
struct ShoreDesertJungle : gt::GameTest {
    ObjPlayer* p = nullptr;
    Opponent* o = nullptr;
    long match_start = 0;

    void SetUp() override {
        gt::GameTest::SetUp();
        auto& r = eng::Registry::get();
        register_shark_camel_monkey_hazards(r);
        r.link();
        ASSERT_NE(eng::kind_of<ObjCannonball>(), nullptr) << "another kind took the name objCannonball";
        ASSERT_NE(eng::kind_of<ObjTumbleweed>(), nullptr) << "another kind took the name objTumbleweed";
        ASSERT_NE(eng::kind_of<ObjMonkeySquadL>(), nullptr) << "another kind took the name objMonkeySquadL";
        ASSERT_NE(eng::kind_of<ObjMonkeySquadR>(), nullptr) << "another kind took the name objMonkeySquadR";
        ASSERT_NE(eng::kind_of<ObjSandGen>(), nullptr) << "another kind took the name objSandGen";
    }

    // The level played up to the start of the match, when the walk-on creates the clock and the
    // hazard generators; no food or power-ups fall.
    // A second call plays the room afresh.
    void begin(const char* room, uint64_t seed = 1) {
        to_match_start(room, seed);
        // A fatal assertion inside to_match_start returns from that helper alone, so the failure
        // has to be checked here before the room's objects are looked up.
        if (HasFatalFailure()) return;
        match_start = e.step_count();
        clear_food();
        e.input().set_tilt(0);
        p = e.first<ObjPlayer>();
        o = e.first<Opponent>();
        ASSERT_NE(p, nullptr);
        ASSERT_NE(o, nullptr);
        // With both scores at 0, the tests can compare a score directly with the expected change.
        g.player_score = g.cpu_score = 0;
    }

    long since_start() const { return e.step_count() - match_start; }

    // Stops the clock at a value; the generators read it for their next interval.
    void hold_clock(double t) {
        // The drawer is removed first so that the value set next stays put. Further calls find no
        // drawer and just set a new value, which is how the launcher test moves from one clock
        // band to the next.
        e.destroy_all<ObjDrawer>();
        g.time = t;
    }

    // Both contestants standing still on the ground, the opponent far to the right.
    void settle() {
        // At this distance a hazard placed on one contestant does not touch the other, so a score
        // change can be pinned on a single hit.
        o->x = 1000;
        ASSERT_GT(run_until([&] { return p->m.free == 0 && o->m.free == 0 && o->m.hsp == 0; }, 200), 0);
    }

    // A squad monkey held still with its middle at (tx, ty).
    SquadMonkey* squad_at(const eng::Kind* k, double tx, double ty) {
        auto* s = static_cast<SquadMonkey*>(e.create(k, -100, -100));
        s->ang_speed = 0;
        // The pivot is worked out backwards from the wanted position, because the monkey's step
        // recomputes x and y from pivot, distance and angle. A right-squad monkey starts at 180
        // degrees, so with a distance of 200 the pivot lies at tx + 200 and ty, and with the
        // angular speed at 0 it stays there.
        s->pivot_x = tx - eng::lengthdir_x(s->dist, s->ang);
        s->pivot_y = ty - eng::lengthdir_y(s->dist, s->ang);
        s->x = tx;
        s->y = ty;
        return s;
    }

    // Gravity is left on, so the projectile still drops 0.7 in its first step; the check of where
    // the tumble starts counts on that.
    Projectile* projectile_at(const eng::Kind* k, double x, double y) {
        auto* b = static_cast<Projectile*>(e.create(k, x, y));
        b->hspeed = b->vspeed = 0;
        return b;
    }

    // The particle record accumulates, so callers take a count before the step and compare it with
    // the count after.
    int effects(eng::EffectKind kind, eng::EffectSize size, eng::Color c) {
        int n = 0;
        for (const auto& m : e.particles().made)
            if (m.kind == kind && m.size == size && m.color == c) ++n;
        return n;
    }

    std::vector<Projectile*> projectiles() const {
        std::vector<Projectile*> v;
        for (auto* b : e.all<ObjCannonball>()) v.push_back(b);
        for (auto* b : e.all<ObjTumbleweed>()) v.push_back(b);
        return v;
    }
    std::vector<SquadMonkey*> squads() const {
        std::vector<SquadMonkey*> v;
        for (auto* s : e.all<ObjMonkeySquadL>()) v.push_back(s);
        for (auto* s : e.all<ObjMonkeySquadR>()) v.push_back(s);
        return v;
    }
    // Removes both kinds of launcher so that it serves either room. Projectiles already in flight
    // would stay, so call it right after begin, before the first launch is due.
    void no_launchers() {
        e.destroy_all<ObjCannonballGen>();
        e.destroy_all<ObjTumbleGen>();
    }
};

// ---------------------------------------------------------------- the launchers

TEST_F(ShoreDesertJungle, LaunchersLobFromBeyondEitherSideByTheClock) {
    struct Case {
        const char* room;
        const eng::Kind* projectile;
        long first;
    };
    struct Band {
        double time;
        long lo, hi;  // steps between launches, inclusive
    };
    // Each clock value must fall inside the band it stands for. A clock below 0 keeps the interval
    // of the last band.
    const Band bands[] = {{75, 150, 240}, {45, 60, 90}, {15, 70, 100}, {-1, 70, 100}};
    for (const Case& c : {Case{"rmShark", eng::kind_of<ObjCannonball>(), 30},
                          Case{"rmMonkey", eng::kind_of<ObjTumbleweed>(), 200}}) {
        SCOPED_TRACE(c.room);
        begin(c.room);
        p->hurt = 1;  // nothing knocks the chicken out on the way
        std::set<eng::Id> seen;
        // Holds true for a launch from the left and false for one from the right, so a size of 2
        // means both sides were used. It gathers over the four bands, not within each.
        std::set<bool> sides;
        long last = -1;
        // Returns the projectiles not reported before: inserting an id into seen succeeds once.
        // Calling it has a side effect, so a launch it returns will not be returned again.
        auto launches = [&] {
            std::vector<Projectile*> fresh;
            for (Projectile* b : projectiles())
                if (b->is(c.projectile) && seen.insert(b->id).second) fresh.push_back(b);
            return fresh;
        };
        // the first one
        ASSERT_GT(run_until([&] { return !launches().empty() || since_start() > c.first; }), 0);
        // The wait also stops one step past the expected launch, so a late launch fails here with
        // its step number instead of running on.
        EXPECT_EQ(since_start(), c.first);
        last = since_start();
        for (const Band& band : bands) {
            SCOPED_TRACE(band.time);
            hold_clock(band.time);
            std::vector<long> gaps;
            bool skip = true;  // the launch after the change was timed by the clock before it
            // Twelve gaps take thirteen launches: the first after a clock change just sets last,
            // and the twelve that follow are measured.
            while (gaps.size() < 12) {
                run(1);
                for (Projectile* b : launches()) {
                    if (!skip) gaps.push_back(since_start() - last);
                    skip = false;
                    last = since_start();
                    const bool from_left = b->xstart < 0;
                    sides.insert(from_left);
                    // Both starting points lie 100 outside the field, which is 1200 wide.
                    EXPECT_DOUBLE_EQ(b->xstart, from_left ? -100 : 1300);
                    // The field is 640 high, so launches start at heights from 140 up to but not
                    // including 440.
                    EXPECT_GE(b->ystart, 640 - 500);
                    EXPECT_LT(b->ystart, 640 - 200);
                    // one step flown: its launch speed and direction, then gravity
                    const double v0 = b->vspeed - 0.7, spd = std::hypot(b->hspeed, v0);
                    const double dir = eng::point_direction(0, 0, b->hspeed, v0);
                    EXPECT_GE(spd, 15 - 1e-9);
                    EXPECT_LT(spd, 20 + 1e-9);
                    // Angles run anticlockwise from the right with y pointing down, so 30 to 60 is
                    // up and to the right and 120 to 150 is up and to the left. The small
                    // tolerance absorbs the rounding of rebuilding the angle from the two speeds.
                    EXPECT_GE(dir, from_left ? 30 - 1e-6 : 120 - 1e-6);
                    EXPECT_LT(dir, from_left ? 60 + 1e-6 : 150 + 1e-6);
                    EXPECT_EQ(b->rot_speed > 0, from_left) << "spins towards where it flies";
                    EXPECT_GE(std::fabs(b->rot_speed), 4);
                    EXPECT_LT(std::fabs(b->rot_speed), 7);
                    // The image angle starts at 0 and has been turned once by the time the launch
                    // is seen.
                    EXPECT_DOUBLE_EQ(b->image_angle, b->rot_speed);
                    EXPECT_DOUBLE_EQ(b->gravity, 0.7);
                }
            }
            const auto [mn, mx] = std::minmax_element(gaps.begin(), gaps.end());
            EXPECT_GE(*mn, band.lo);
            EXPECT_LE(*mx, band.hi);
            // The spread must exceed a quarter of the band in whole numbers: more than 22 steps
            // for 150 to 240, more than 7 for 60 to 90. A fixed interval would pass the two range
            // checks but fail here.
            EXPECT_GT(*mx - *mn, (band.hi - band.lo) / 4) << "the interval is drawn afresh each time";
        }
        EXPECT_EQ(sides.size(), 2u) << "launched from both sides";
    }
}

TEST_F(ShoreDesertJungle, AProjectileArcsAndIsGoneOnlyWellBelowTheBottom) {
    begin("rmShark");
    // Both contestants and the opponent's mask go, so that the ball meets no target and can end
    // only by leaving the field.
    e.destroy_all<ObjPlayer>();
    e.destroy_all(&eng::Registry::get().require("parOpponentMask"));
    e.destroy_all<Opponent>();
    e.destroy_all<ObjCannonballGen>();
    auto* b = static_cast<Projectile*>(e.create(eng::kind_of<ObjCannonball>(), -100, 300));
    // The upward part of the speed is about 12, which against a gravity of 0.7 carries the ball
    // roughly 100 up, beyond the 80 asked for below.
    b->motion_set(45, 17);
    const eng::Id id = b->id;
    double top = b->y, last_y = b->y, before_last_y = b->y;
    int steps = 0;
    while (e.find(id) && steps < 300) {
        // Two positions are kept because the ball cannot be read once it is removed. When the loop
        // ends, last_y is where it lay before the removing step and before_last_y is one step
        // earlier, so the first must be past 740 and the second not yet.
        before_last_y = last_y;
        last_y = b->y;
        top = std::min(top, b->y);
        run(1);
        ++steps;
    }
    ASSERT_EQ(e.find(id), nullptr);
    EXPECT_LT(top, 300 - 80) << "a high arc";
    // removed in the step after it first lay more than 100 below the bottom edge
    EXPECT_GT(last_y, 740);
    EXPECT_LE(before_last_y, 740);
}

// ---------------------------------------------------------------- the projectiles' hits

TEST_F(ShoreDesertJungle, AProjectileEndsInSmokeOnItsOpponentOrTheChicken) {
    struct Case {
        const char* what;
        const char* room;
        const eng::Kind* projectile;
        bool on_chicken;
        double cpu_change, player_change;
        eng::Color smoke;
    };
    const Case cases[] = {
        {"cannonball on the shark", "rmShark", eng::kind_of<ObjCannonball>(), false, -2, 0, kGrey},
        {"tumbleweed on the monkey", "rmMonkey", eng::kind_of<ObjTumbleweed>(), false, 0, 0, kBrown},
        {"cannonball on the chicken", "rmShark", eng::kind_of<ObjCannonball>(), true, 0, -1, kGrey},
        {"tumbleweed on the chicken", "rmMonkey", eng::kind_of<ObjTumbleweed>(), true, 0, -2, kGrey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin(c.room);
        // The generators go before settle, which may run up to 200 steps, long enough for the
        // shore's first cannonball at step 30.
        no_launchers();
        e.destroy_all<ObjMonkeySquadGen>();
        settle();
        // The cast gives both arms of the conditional a common base type, so the reference binds
        // to the real contestant.
        const eng::Instance& target = c.on_chicken ? static_cast<const eng::Instance&>(*p) : *o;
        // A contestant's y is at its feet, so half the sprite height is taken off to aim at the
        // middle of the body.
        const double tx = target.x, ty = target.y - target.sprite_height() / 2.0;
        auto* b = projectile_at(c.projectile, tx, ty);
        const eng::Id id = b->id;
        const int smokes = effects(eng::EffectKind::Smoke, eng::EffectSize::Large, c.smoke);
        run(1);
        EXPECT_EQ(e.find(id), nullptr) << "gone on its first hit";
        EXPECT_EQ(g.cpu_score, c.cpu_change);
        EXPECT_EQ(g.player_score, c.player_change);
        EXPECT_EQ(effects(eng::EffectKind::Smoke, eng::EffectSize::Large, c.smoke), smokes + 1);
        EXPECT_EQ(p->hurt, c.on_chicken ? 1 : 0);
        EXPECT_EQ(p->visible, !c.on_chicken);
        EXPECT_EQ(e.count<ObjRedFlash>(), c.on_chicken ? 1 : 0);
        if (c.on_chicken) {
            auto* fly = e.first<ObjChickenFly>();
            ASSERT_NE(fly, nullptr);
            EXPECT_NEAR(fly->x, tx, 1e-6);  // the tumble starts where it struck
            // Gravity moves the projectile 0.7 down before the hit is found, and the tumble takes
            // over that position.
            EXPECT_NEAR(fly->y, ty + 0.7, 1e-6);
        }
    }
}

TEST_F(ShoreDesertJungle, AProjectileFliesOnThroughAHurtChicken) {
    for (const char* room : {"rmShark", "rmMonkey"}) {
        SCOPED_TRACE(room);
        begin(room);
        no_launchers();
        e.destroy_all<ObjMonkeySquadGen>();
        settle();
        // The flag is set by hand, so the chicken is still visible and standing where the
        // projectile passes; the flag alone has to prevent the hit.
        p->hurt = 1;
        const eng::Kind* k = std::string(room) == "rmShark" ? eng::kind_of<ObjCannonball>() : eng::kind_of<ObjTumbleweed>();
        auto* b = projectile_at(k, p->x, p->y - 40);
        run(2);
        EXPECT_TRUE(b->alive());
        EXPECT_EQ(g.player_score, 0);
        EXPECT_FALSE(e.exists<ObjRedFlash>());
    }
}

// The shark's collision shape keeps scale 1 under a size power-up, which grows only its drawing and mask.
TEST_F(ShoreDesertJungle, ACannonballHitsTheSharkItselfNotItsGrownMask) {
    struct Case {
        double height_above;  // the ball's place above the shark's feet, in shark heights
        bool hits;
    };
    // At scale 2 the mask reaches two shark heights up, so a ball at 1.5 lies within the mask but
    // above the shark's own shape, while one at 0.5 lies within both.
    for (const Case& c : {Case{1.5, false}, Case{0.5, true}}) {
        SCOPED_TRACE(c.height_above);
        begin("rmShark");
        no_launchers();
        settle();
        o->scl = 2;
        // The mask takes over the new scale during a step, so one step must pass before the ball
        // is placed.
        run(1);
        ASSERT_DOUBLE_EQ(e.first(&eng::Registry::get().require("objSharkMask"))->image_xscale, 2);
        const eng::Id b = projectile_at(eng::kind_of<ObjCannonball>(), o->x, o->y - c.height_above * o->sprite_height())->id;
        run(1);
        EXPECT_EQ(e.find(b) == nullptr, c.hits);  // by handle: a hit ball is freed
        EXPECT_EQ(g.cpu_score, c.hits ? -2 : 0);
    }
}

// ---------------------------------------------------------------- the monkey squads

TEST_F(ShoreDesertJungle, AWaveIsAWarningThenSixteenMonkeysOfOneSideFiveStepsApart) {
    // The final check for both sides depends on the waves this seed draws.
    begin("rmMonkey", 5);
    e.destroy_all<ObjTumbleGen>();
    hold_clock(50);  // no time-up takes the chicken away
    p->hurt = 1;     // nothing knocks the chicken out on the way
    const eng::Kind* marker_kind = &eng::Registry::get().require("objExclamation");
    struct Wave {
        long warned = -1;
        double mx = 0, my = 0;
        std::vector<long> sent;
        std::set<std::string> kinds;
    };
    std::vector<Wave> waves;
    std::set<eng::Id> seen;
    // From one warning to the next takes at most 90 + 16 * 5 + 250 = 420 steps, so 3000 steps
    // leave ample room for the four waves required.
    for (int i = 0; i < 3000; ++i) {
        run(1);
        // Markers are looked at before monkeys, so a wave's record exists by the time its monkeys
        // are added to it.
        for (eng::Instance* m : e.all(marker_kind))
            if (seen.insert(m->id).second) {
                waves.push_back({});
                waves.back().warned = since_start();
                waves.back().mx = m->x;
                waves.back().my = m->y;
            }
        for (SquadMonkey* s : squads())
            if (seen.insert(s->id).second) {
                ASSERT_FALSE(waves.empty()) << "a monkey before any warning";
                waves.back().sent.push_back(since_start());
                waves.back().kinds.insert(s->kind->name());
            }
    }
    ASSERT_GE(waves.size(), 4u);
    EXPECT_LE(waves[0].warned, 90);
    std::set<std::string> sides;
    // The last wave is left out: the loop may have cut it short, and there is no later warning to
    // measure its pause by.
    for (size_t w = 0; w + 1 < waves.size(); ++w) {
        SCOPED_TRACE(w);
        const Wave& v = waves[w];
        ASSERT_EQ(v.kinds.size(), 1u) << "one side per wave";
        const std::string side = *v.kinds.begin();
        sides.insert(side);
        // Right-squad monkeys begin at 180 degrees, to the left of their pivot, so their warning
        // stands at the left; the other side mirrors this.
        EXPECT_DOUBLE_EQ(v.mx, side == "objMonkeySquadR" ? 100 : 1100) << "the warning is where the swing starts";
        EXPECT_DOUBLE_EQ(v.my, 320);
        ASSERT_EQ(v.sent.size(), 16u);
        for (size_t k = 0; k < v.sent.size(); ++k) EXPECT_EQ(v.sent[k], v.warned + 90 + 5 * long(k));
        // The pause counts from 5 steps after the sixteenth monkey, when a seventeenth would have
        // been due. For a warning at step 50 that is 50 + 90 + 75 + 5 = 220, so the next warning
        // falls between 320 and 470.
        const long gap = waves[w + 1].warned - (v.sent.back() + 5);
        EXPECT_GE(gap, 100);
        EXPECT_LE(gap, 250);
    }
    EXPECT_EQ(sides.size(), 2u);
}

TEST_F(ShoreDesertJungle, WithoutAChickenAWaveStartsWithAMonkeyInsteadOfAWarning) {
    begin("rmMonkey");
    e.destroy_all<ObjTumbleGen>();
    e.destroy_all<ObjPlayer>();
    auto* gen = e.first<ObjMonkeySquadGen>();
    ASSERT_NE(gen, nullptr);
    // Timer 0 starts a wave, so setting it to 1 brings the wave on in the next step.
    gen->set_timer(0, 1);
    run(1);
    EXPECT_FALSE(e.exists(&eng::Registry::get().require("objExclamation")));
    ASSERT_EQ(squads().size(), 1u);
    EXPECT_EQ(squads()[0]->kind, gen->left_or_right);
    // The other monkeys still wait the same 90 steps that follow a warning.
    EXPECT_EQ(gen->timer(1), 90);
}

TEST_F(ShoreDesertJungle, ASquadMonkeySwingsThroughTheBottomAndIsGoneOutsideAtTheEndOfItsSwing) {
    struct Case {
        const eng::Kind* kind;
        double start, turn, end;
    };
    // The bottom of the circle is at 270 degrees, which is also -90. One kind turns up from 180
    // through 270 to 370, the other down from 0 through -90 to -190.
    for (const Case& c : {Case{eng::kind_of<ObjMonkeySquadR>(), 180, +1, 370},
                          Case{eng::kind_of<ObjMonkeySquadL>(), 0, -1, -190}}) {
        SCOPED_TRACE(c.kind->name());
        begin("rmMonkey");
        e.destroy_all<ObjPlayer>();
        e.destroy_all(&eng::Registry::get().require("parOpponentMask"));
        e.destroy_all<Opponent>();
        e.destroy_all<ObjMonkeySquadGen>();
        e.destroy_all<ObjTumbleGen>();
        auto* s = static_cast<SquadMonkey*>(e.create(c.kind, -100, -100));
        const eng::Id id = s->id;
        EXPECT_GE(s->pivot_x, 400);
        EXPECT_LT(s->pivot_x, 800);
        EXPECT_GE(s->pivot_y, -100);
        EXPECT_LT(s->pivot_y, 0);
        EXPECT_GE(s->dist, s->sprite_width() + 50);
        EXPECT_LT(s->dist, 350);
        EXPECT_GE(s->ang_speed, 4);
        EXPECT_LT(s->ang_speed, 6);
        double lowest = -1000, last_ang = c.start;
        int steps = 0;
        bool rope_checked = false;
        // kept for after the monkey is gone (and freed)
        const double pivot_y = s->pivot_y, swing_dist = s->dist, swing_speed = s->ang_speed;
        while (e.find(id) && steps < 200) {
            run(1);
            ++steps;
            if (!e.find(id)) break;
            // The angle grows linearly: at a speed of 5, four steps bring one side from 180 to 200
            // and the other from 0 to -20.
            EXPECT_NEAR(s->ang, c.start + c.turn * s->ang_speed * steps, 1e-9);
            EXPECT_NEAR(s->x, s->pivot_x + s->dist * std::cos(s->ang * M_PI / 180), 1e-9);
            EXPECT_NEAR(s->y, s->pivot_y - s->dist * std::sin(s->ang * M_PI / 180), 1e-9);
            EXPECT_DOUBLE_EQ(s->image_angle, s->ang);
            lowest = std::max(lowest, s->y);
            last_ang = s->ang;
            // The rope is checked once, in the first step that finds the monkey below the top
            // edge.
            if (!rope_checked && s->y > 0) {
                // a rope of one sprite per pixel from the monkey to the pivot, under the monkey
                rope_checked = true;
                long ropes = 0, first_rope = -1, monkey = -1;
                for (size_t i = 0; i < canvas.ops.size(); ++i) {
                    const auto& op = canvas.ops[i];
                    if (op.kind != eng::RecordingCanvas::Op::Sprite) continue;
                    if (op.name == "sprRope") {
                        if (first_rope < 0) {
                            first_rope = long(i);
                            EXPECT_DOUBLE_EQ(op.x, s->x);
                            EXPECT_DOUBLE_EQ(op.y, s->y);
                        }
                        ++ropes;
                    } else if (op.name == s->sprite_index->name) {
                        monkey = long(i);
                        EXPECT_DOUBLE_EQ(op.angle, s->ang);
                    }
                }
                // One sprite for each whole pixel plus one for a remaining fraction: a distance of
                // 300.4 needs 301.
                EXPECT_EQ(ropes, long(std::ceil(s->dist)));
                EXPECT_GE(monkey, 0);
                // Operations are recorded in drawing order, so a lower index means drawn earlier
                // and therefore underneath.
                EXPECT_LT(first_rope, monkey);
            }
        }
        ASSERT_EQ(e.find(id), nullptr) << "still swinging after 200 steps";
        EXPECT_TRUE(rope_checked);
        // With steps under 6 degrees the nearest position is within 3 degrees of the bottom, which
        // at a distance of 350 is less than 1 above it; the allowance of 5 covers that.
        EXPECT_GT(lowest, pivot_y + swing_dist - 5) << "swung through the bottom";
        const double gone_ang = last_ang + c.turn * swing_speed;
        // Multiplying by turn flips the signs for the side that swings downwards in angle, so one
        // comparison serves both: -192 against -190 becomes 192 against 190.
        EXPECT_GT(c.turn * gone_ang, c.turn * c.end) << "gone only past the end of its swing";
        EXPECT_LE(c.turn * last_ang, c.turn * c.end + swing_speed * 30) << "and soon after";
    }
}

// Only the second and later members of a side hurt; ducking spares the chicken.
TEST_F(ShoreDesertJungle, TheSquadKnocksOutTheChickenOnlyInNumbers) {
    struct Case {
        int members;
        bool duck;
        double loss;
    };
    for (const Case& c : {Case{1, false, 0}, Case{2, false, 5}, Case{2, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.members << " duck " << c.duck);
        begin("rmMonkey");
        e.destroy_all<ObjMonkeySquadGen>();
        e.destroy_all<ObjTumbleGen>();
        settle();
        if (c.duck) {
            e.input().raw_key(eng::Key::Down, true);
            // A name starting with the duck prefix shows that the pose has taken effect; placing
            // the monkeys before that would hit a chicken still standing.
            ASSERT_GT(run_until([&] { return p->sprite_index->name.rfind("sprChickenDuck", 0) == 0; }, 10), 0);
        }
        for (int i = 0; i < c.members; ++i) squad_at(eng::kind_of<ObjMonkeySquadR>(), p->x, p->y - 30);
        run(1);
        EXPECT_EQ(g.player_score, -c.loss);
        EXPECT_EQ(p->hurt, c.loss > 0 ? 1 : 0);
        // The key is released so that it cannot carry over into a following case.
        e.input().raw_key(eng::Key::Down, false);
    }
}

TEST_F(ShoreDesertJungle, TheSquadCostsTheMonkeyAPointPerMemberOnlyInPairsAndNotWhileItCrouches) {
    struct Case {
        const char* what;
        int left, right;   // members of each side placed on the monkey
        double cpu_change;
        int left_after, right_after;
    };
    // The count that matters is of one side, not of both together, which is why one monkey from
    // each side costs nothing.
    const Case cases[] = {
        {"a lone member", 1, 0, 0, 1, 0},
        {"one of each side", 1, 1, 0, 1, 1},
        {"a pair: the first touch removes one, the other is then alone", 2, 0, -1, 1, 0},
        {"three: the monkey crouches", 0, 3, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin("rmMonkey");
        e.destroy_all<ObjMonkeySquadGen>();
        e.destroy_all<ObjTumbleGen>();
        settle();
        const double tx = o->x, ty = o->y - 50;
        for (int i = 0; i < c.left; ++i) squad_at(eng::kind_of<ObjMonkeySquadL>(), tx, ty);
        for (int i = 0; i < c.right; ++i) squad_at(eng::kind_of<ObjMonkeySquadR>(), tx, ty);
        const int puffs = effects(eng::EffectKind::Ellipse, eng::EffectSize::Medium, kGreen);
        run(1);
        EXPECT_EQ(g.cpu_score, c.cpu_change);
        EXPECT_EQ(e.count<ObjMonkeySquadL>(), c.left_after);
        EXPECT_EQ(e.count<ObjMonkeySquadR>(), c.right_after);
        // The change is 0 or negative, so subtracting it adds one green puff for each point lost.
        EXPECT_EQ(effects(eng::EffectKind::Ellipse, eng::EffectSize::Medium, kGreen), puffs - int(c.cpu_change));
        // A few more steps show that monkeys still touching the opponent do not charge it again.
        run(3);
        EXPECT_EQ(g.cpu_score, c.cpu_change) << "the members left behind cost nothing more";
        EXPECT_EQ(g.player_score, 0);
    }
}

// ---------------------------------------------------------------- the sandstorm

TEST_F(ShoreDesertJungle, AStormFollowsItsWarningWithTwentyRoundsOfSandUnderAnOrangeCover) {
    begin("rmCamel", 3);
    hold_clock(50);  // no time-up takes the contestants away
    ASSERT_EQ(e.count<ObjSandGen>(), 1);
    const eng::Kind* marker_kind = &eng::Registry::get().require("objExclamation");
    struct Storm {
        long warned = -1, began = -1, ended = -1;
        std::vector<long> rounds;
        std::vector<int> bursts;
    };
    std::vector<Storm> storms;
    std::set<eng::Id> seen;
    double spawned_before = 0;
    const size_t haptics_before = e.haptics().played.size();
    // The first warning comes by step 300, a storm ends 290 steps after its warning and the next
    // warning follows within 300, so the third storm is over by step 1770 at the latest.
    for (int i = 0; i < 2200; ++i) {
        // Read before the step, because the chicken may move in the same step that places the
        // marker.
        const double chicken_x = p->x;
        const size_t made_before = e.particles().made.size();
        run(1);
        for (eng::Instance* m : e.all(marker_kind))
            if (seen.insert(m->id).second) {
                storms.push_back({});
                storms.back().warned = since_start();
                EXPECT_DOUBLE_EQ(m->x, chicken_x) << "above the chicken";
                EXPECT_DOUBLE_EQ(m->y, 320);
            }
        int bursts = 0;
        for (size_t k = made_before; k < e.particles().made.size(); ++k) {
            const auto& m = e.particles().made[k];
            if (m.kind != eng::EffectKind::Explosion) continue;
            EXPECT_EQ(m.size, eng::EffectSize::Large);
            EXPECT_EQ(m.color, kSand);
            EXPECT_TRUE(m.above);
            EXPECT_GE(m.x, 0);
            EXPECT_LT(m.x, 1200);
            EXPECT_GE(m.y, 0);
            EXPECT_LT(m.y, 640);
            ++bursts;
        }
        EXPECT_EQ(e.count<ObjSand>(), 0) << "a sand burst lasts one step";
        // The generator's counter tells the phases apart: it goes up by one with each round, from
        // 1 to 20, and falls back to 0 when the storm ends. A step without a change must bring no
        // bursts.
        if (g.spawned != spawned_before) {
            ASSERT_FALSE(storms.empty());
            Storm& s = storms.back();
            if (g.spawned == 0) {
                s.ended = since_start();
            } else {
                if (g.spawned == 1) s.began = since_start();
                s.rounds.push_back(since_start());
                s.bursts.push_back(bursts);
                EXPECT_EQ(g.spawned, double(s.rounds.size()));
            }
            spawned_before = g.spawned;
        } else {
            EXPECT_EQ(bursts, 0);
        }
        // the cover lies over the field exactly while sand falls
        bool cover = false;
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Rect && op.color == kSand) {
                cover = true;
                EXPECT_DOUBLE_EQ(op.alpha, 0.9);
                EXPECT_DOUBLE_EQ(op.x, 0);
                EXPECT_DOUBLE_EQ(op.y, 0);
                EXPECT_DOUBLE_EQ(op.x2, 1200);
                EXPECT_DOUBLE_EQ(op.y2, 640);
            }
        EXPECT_EQ(cover, g.spawned != 0) << "at " << since_start();
        if (g.spawned != 0) {
            EXPECT_DOUBLE_EQ(o->maximum_speed, 12) << "the camel toils through the sand";
        }
    }
    ASSERT_GE(storms.size(), 3u);
    EXPECT_GE(storms[0].warned, 200);
    EXPECT_LE(storms[0].warned, 300);
    int full = 0;
    for (size_t i = 0; i < storms.size(); ++i) {
        SCOPED_TRACE(i);
        const Storm& s = storms[i];
        // A storm still to come or under way when the loop ends has no recorded end and is not
        // judged.
        if (s.ended < 0) continue;
        ++full;
        EXPECT_EQ(s.began, s.warned + 90);
        ASSERT_EQ(s.rounds.size(), 20u);
        for (size_t r = 0; r < s.rounds.size(); ++r) {
            EXPECT_EQ(s.rounds[r], s.began + 10 * long(r));
            EXPECT_EQ(s.bursts[r], 5);
        }
        // The twentieth round falls at 190 steps and the storm lasts one more interval of 10.
        EXPECT_EQ(s.ended - s.began, 200);
        if (i + 1 < storms.size()) {
            EXPECT_GE(storms[i + 1].warned - s.ended, 200);
            EXPECT_LE(storms[i + 1].warned - s.ended, 300);
        }
    }
    EXPECT_GE(full, 3);
    const auto& played = e.haptics().played;
    // Five bursts in each of twenty rounds give 100 effects per storm. The equality holds only if
    // the run does not stop in the middle of a storm, so a change of seed or run length can upset
    // it.
    EXPECT_EQ(std::count(played.begin() + long(haptics_before), played.end(), ObjSand::kHaptic), 100 * full);
}

TEST_F(ShoreDesertJungle, ASecondSandGeneratorLeavesTheStormUnderWayAlone) {
    begin("rmCamel");
    auto* gen = e.first<ObjSandGen>();
    // Timer 1 starts the sand itself, so the wait for a warning is skipped.
    gen->set_timer(1, 1);
    ASSERT_GT(run_until([&] { return g.spawned == 3; }, 200), 0);
    e.create<ObjSandGen>(0, 0);
    // The newcomer must be gone at once without resetting the shared round counter.
    EXPECT_EQ(e.count<ObjSandGen>(), 1);
    EXPECT_EQ(g.spawned, 3);
    // The wait above stopped in the very step of the third round, so ten more steps reach exactly
    // the fourth.
    run(10);
    EXPECT_EQ(g.spawned, 4);
}

}  // namespace
