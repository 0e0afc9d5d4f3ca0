// The lion level's three gods, played headless in the real Colosseum from the start of the match:
// their turns by the clock, Hades' meteors, Poseidon's geysers, Zeus' lightning and the
// electrified ground, and what each costs the chicken and the lion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "core/clock.h"
#include "core/hits.h"
#include "core/player.h"
#include "engine/log.h"
#include "hazards/colosseum.h"
#include "items/food.h"
#include "opponents/roster.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {

struct LionLevel : gt::GameTest {
    ObjPlayer* p = nullptr;
    ObjLion* lion = nullptr;

    void SetUp() override {
        gt::GameTest::SetUp();
        auto& r = eng::Registry::get();
        register_lion_hazards(r);
        r.link();
        for (const eng::Kind* k : {eng::kind_of<ObjGeyser>(), eng::kind_of<ObjMeteor>(),
                                   eng::kind_of<ObjGroundLightning>(), eng::kind_of<ObjLightning>()})
            ASSERT_NE(k, nullptr) << "another kind took the name of one of the gods' hazards";
    }

    // The lion level up to the start of the match, when the walk-on brings the clock and the act
    // generator; no food or power-ups fall. A second call plays the room afresh.
    void begin(uint64_t seed = 1) {
        to_match_start("rmLion", seed);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(e.exists<ObjRomeGen>());
        clear_food();
        e.input().set_tilt(0);
        p = e.first<ObjPlayer>();
        lion = e.first<ObjLion>();
        ASSERT_NE(p, nullptr);
        ASSERT_NE(lion, nullptr);
        g.player_score = g.cpu_score = 0;
    }

    // The hazards the test sends itself, on a chicken at rest on the ground and a lion far away.
    void quiet() {
        e.destroy_all<ObjRomeGen>();
        run(3);
        ASSERT_EQ(p->m.free, 0);
        park_lion(p->x < 600 ? 1100 : 100);
        g.player_score = g.cpu_score = 0;
    }
    // Holds the lion in place on the ground at x.
    void park_lion(double x) {
        lion->x = x;
        lion->hspeed = lion->vspeed = 0;
        lion->m.hsp = lion->m.vsp = 0;
        lion->m.max_speed_walking = 0;
    }

    template <class T> int count() const { return e.count<T>(); }
    std::vector<eng::RecordingCanvas::Op> rects() const {
        std::vector<eng::RecordingCanvas::Op> v;
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Rect) v.push_back(op);
        return v;
    }
};

// ---------------------------------------------------------------- the acts

TEST_F(LionLevel, TheGodsComeInTurnByTheClockEachWithItsFlash) {
    begin(5);
    e.destroy_all<ObjPlayer>();  // nothing is knocked about; the gods' timings stay the same
    struct Seen { long come = -1, go = -1; double clock_come = 0, clock_go = 0; eng::Color flash; };
    std::map<std::string, Seen> seen;
    std::set<eng::Id> meteors, geysers;
    int together = 0;
    for (int s = 1; s <= 1750; ++s) {
        run(1);
        int present = 0;
        for (const GodAct& act : god_acts()) {
            const bool here = e.exists(&eng::Registry::get().require(act.god));
            present += here ? 1 : 0;
            Seen& w = seen[act.god];
            if (here && w.come < 0) {
                w.come = s;
                w.clock_come = g.time;
                // the flash came with the god and fills the room in its colour
                ASSERT_TRUE(e.exists(&eng::Registry::get().require(act.flash))) << act.god;
                const auto r = rects();
                const auto f = std::find_if(r.begin(), r.end(), [](const auto& op) {
                    return std::fabs(op.alpha - 0.95) < 1e-9 && op.x == 0 && op.y == 0 && op.x2 == 1200 && op.y2 == 640;
                });
                ASSERT_NE(f, r.end()) << act.god;
                w.flash = f->color;
            }
            if (!here && w.come >= 0 && w.go < 0) {
                w.go = s;
                w.clock_go = g.time;
            }
        }
        together = std::max(together, present);
        for (auto* m : e.all<ObjMeteor>()) meteors.insert(m->id);
        for (auto* gy : e.all<ObjGeyser>()) geysers.insert(gy->id);
        if (s == 1720) {
            EXPECT_FALSE(e.exists<GodFlash>());  // each flash faded within 20 steps
            EXPECT_EQ(e.first<ObjRomeGen>()->created, 3);
        }
    }
    struct Row { const char* god; long come, go; double clock_come, clock_go; eng::Color flash; };
    const Row rows[] = {
        {"objHades", 300, 700, 75, 55, {128, 0, 0}},
        {"objPoseidon", 780, 1180, 51, 31, {0, 0, 128}},
        {"objZeus", 1260, 1660, 27, 7, {255, 255, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.god);
        const Seen& w = seen[r.god];
        EXPECT_EQ(w.come, r.come);
        EXPECT_EQ(w.go, r.go);
        EXPECT_EQ(w.clock_come, r.clock_come);
        EXPECT_EQ(w.clock_go, r.clock_go);
        EXPECT_EQ(w.flash, r.flash);
    }
    EXPECT_EQ(together, 1);
    EXPECT_EQ(meteors.size(), 10u);
    EXPECT_EQ(geysers.size(), 12u);  // four triples
    EXPECT_FALSE(e.exists<God>());   // after the third god nothing more comes
}

TEST_F(LionLevel, AGodHangsAtTheTopCentreSeeThrough) {
    begin();
    quiet();
    e.create<ObjPoseidon>(200, 300);
    run(1);
    const auto it = std::find_if(canvas.ops.begin(), canvas.ops.end(),
                                 [](const auto& op) { return op.name == "sprPoseidon"; });
    ASSERT_NE(it, canvas.ops.end());
    EXPECT_EQ(it->x, 600);
    EXPECT_EQ(it->y, 0);
    EXPECT_NEAR(it->alpha, 0.8, 1e-9);
}

// ---------------------------------------------------------------- Hades

TEST_F(LionLevel, EachMeteorFallsOnItsSpotFifteenStepsAfterAShortMarker) {
    begin();
    quiet();
    eng::Log::get().enable(true);
    eng::Log::get().clear();
    auto* h = e.create<ObjHades>(600, 320);
    std::vector<int> marker_steps, meteor_steps;
    std::vector<double> marker_x, meteor_x;
    std::set<eng::Id> meteor_ids;
    const eng::Kind* marker = eng::Registry::get().find("objExclamation");
    for (int s = 1; s <= 200; ++s) {
        run(1);
        if (marker)
            for (eng::Instance* m : e.all(marker)) {
                marker_steps.push_back(s);
                EXPECT_EQ(m->y, 320);
                if (marker_x.empty() || marker_x.back() != m->x) marker_x.push_back(m->x);
            }
        for (auto* m : e.all<ObjMeteor>())
            if (meteor_ids.insert(m->id).second) {
                meteor_steps.push_back(s);
                meteor_x.push_back(m->x);
                EXPECT_EQ(m->y, -100 + m->vspeed);  // made at y -100, moved once
                EXPECT_GE(m->vspeed, 30);
                EXPECT_LT(m->vspeed, 35);
            }
        ASSERT_TRUE(h->alive());
    }
    // one every 35 steps, the first 55 steps after Hades came
    ASSERT_GE(meteor_steps.size(), 5u);
    for (size_t i = 0; i < meteor_steps.size(); ++i) EXPECT_EQ(meteor_steps[i], 55 + 35 * int(i));
    for (double mx : meteor_x) {
        EXPECT_GE(mx, 64);
        EXPECT_LT(mx, 1200 - 64);
    }
    if (marker) {
        // each marker shows 10 steps and is gone 5 steps before its meteor, at the meteor's x
        ASSERT_GE(marker_steps.size(), 10 * meteor_steps.size());
        for (size_t i = 0; i < meteor_steps.size(); ++i) {
            const int first = meteor_steps[i] - 15;
            for (int s = first; s < first + 10; ++s)
                EXPECT_EQ(std::count(marker_steps.begin(), marker_steps.end(), s), 1) << "step " << s;
            EXPECT_EQ(std::count(marker_steps.begin(), marker_steps.end(), first + 10), 0);
            EXPECT_EQ(marker_x[i], meteor_x[i]);
        }
    }
    // the debug log names every spot and every meteor
    const auto& lines = eng::Log::get().lines();
    const auto says = [&](const char* prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(says("Meteor says: "), long(meteor_steps.size()));
    EXPECT_GE(says("Hades says: "), long(meteor_steps.size()));
    eng::Log::get().enable(false);
}

TEST_F(LionLevel, AMeteorTrailsEmbersThatFadeAndIsGoneBelowTheRoom) {
    begin();
    quiet();
    e.destroy_all<ObjPlayer>();
    auto* m = e.create<ObjMeteor>(600, 0);
    const eng::Id id = m->id;
    const double width = m->sprite_width();
    run(1);
    const auto embers = e.all<ObjEmber>();
    ASSERT_EQ(embers.size(), 25u);
    double sum = 0;
    for (auto* em : embers) {
        EXPECT_EQ(em->y, -100 - 172);
        sum += em->x;
        EXPECT_LT(std::fabs(em->x - 600), 6 * width / 8.0);
    }
    EXPECT_NEAR(sum / 25, 600, 3 * width / 8.0 / 5);
    // an ember fades 0.08 a step and lasts as long as its flicker
    const eng::Id first = embers.front()->id;
    const int life = embers.front()->sprite_index->frames();
    run(1);
    EXPECT_NEAR(e.find<ObjEmber>(first)->image_alpha, 0.92, 1e-9);
    run(life - 3);
    EXPECT_NE(e.find(first), nullptr);
    run(1);
    EXPECT_EQ(e.find(first), nullptr);
    // the plume stays bounded: 25 new ones a step, each for `life` steps
    EXPECT_LE(count<ObjEmber>(), 25 * (life + 1));
    double last_y = m->y;
    ASSERT_GT(run_until([&] {
                  if (auto* still = e.find<ObjMeteor>(id)) last_y = still->y;
                  return e.find(id) == nullptr;
              }, 60), 0);
    // gone in the first step it starts below 100 under the bottom edge
    EXPECT_GT(last_y, 640 + 100);
    EXPECT_LE(last_y - 35, 640 + 100);
    run(life + 1);
    EXPECT_EQ(count<ObjEmber>(), 0);
}

TEST_F(LionLevel, RandomGaussHasTheMeanAndSpreadAskedFor) {
    eng::Random rng(7);
    const int n = 20000;
    double sum = 0, sq = 0;
    int within_one = 0;
    for (int i = 0; i < n; ++i) {
        const double v = random_gauss(rng, 10, 4);
        sum += v;
        sq += (v - 10) * (v - 10);
        within_one += std::fabs(v - 10) < 4 ? 1 : 0;
    }
    EXPECT_NEAR(sum / n, 10, 0.1);
    EXPECT_NEAR(std::sqrt(sq / n), 4, 0.1);
    EXPECT_NEAR(double(within_one) / n, 0.683, 0.02);
}

// ---------------------------------------------------------------- Poseidon

TEST_F(LionLevel, PoseidonsGeysersMarchInTriplesUnderTheRain) {
    begin();
    quiet();
    e.destroy_all<ObjPlayer>();
    auto* pos = e.create<ObjPoseidon>(600, 320);
    struct Made { int step; double x; };
    std::vector<Made> made;
    std::vector<double> spots{pos->x_star};
    std::vector<int> choices{pos->choice};
    std::set<eng::Id> ids;
    const size_t rain_before = e.particles().made.size();
    for (int s = 1; s <= 200; ++s) {
        run(1);
        for (auto* gy : e.all<ObjGeyser>())
            if (ids.insert(gy->id).second) {
                made.push_back({s, gy->x});
                EXPECT_EQ(gy->y, 640 - 30);  // from the bottom edge, risen once
            }
        if (spots.back() != pos->x_star) {
            spots.push_back(pos->x_star);
            choices.push_back(pos->choice);
        }
    }
    ASSERT_GE(made.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const size_t triple = i / 3, k = i % 3;
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i].step, 40 + 90 * int(triple) + 15 * int(k));
        EXPECT_DOUBLE_EQ(made[i].x, spots[triple] + choices[triple] * 120.0 * double(k));
    }
    for (double xs : spots) {
        EXPECT_GE(xs, 32);
        EXPECT_LT(xs, 1200 - 32);
    }
    // five large blue rain effects every 5 steps, from the first step on
    int rain = 0;
    for (size_t i = rain_before; i < e.particles().made.size(); ++i) {
        const auto& m = e.particles().made[i];
        if (m.kind == eng::EffectKind::Rain) {
            ++rain;
            EXPECT_EQ(m.size, eng::EffectSize::Large);
            EXPECT_EQ(m.color, eng::c_blue);
        }
    }
    EXPECT_EQ(rain, 5 * 40);
}

TEST_F(LionLevel, AGeyserRises330PixelsAndFallsBackOutOfTheRoom) {
    begin();
    quiet();
    e.destroy_all<ObjPlayer>();
    e.create<ObjPoseidon>(600, 320);
    ASSERT_GT(run_until([&] { return e.exists<ObjGeyser>(); }, 100), 0);
    auto* gy = e.first<ObjGeyser>();
    const eng::Id id = gy->id;
    std::vector<double> ys{gy->y};
    while (e.find(id) && ys.size() < 100) {
        run(1);
        if (e.find(id)) ys.push_back(gy->y);
    }
    // 11 steps up at 30 px a step from the bottom edge, then down at 30 until 20 px below it
    ASSERT_EQ(ys.size(), 22u);
    EXPECT_EQ(ys[0], 640 - 30);
    EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), 640 - 330);
    EXPECT_EQ(ys[10], 640 - 330);
    EXPECT_EQ(ys[11], 640 - 300);
    EXPECT_EQ(ys.back(), 640);  // the next step takes it past 20 below the edge, and it is gone
}

// ---------------------------------------------------------------- the hits

TEST_F(LionLevel, MeteorsAndGeysersKnockTheChickenOutAndHurtTheLion) {
    struct Case { const char* kind; double chicken_cost; };
    const Case cases[] = {{"objMeteor", 5}, {"objGeyser", 7}, {"objLightning", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        begin();
        quiet();
        // on the chicken
        eng::Instance* h = e.create(&eng::Registry::get().require(c.kind), p->x, p->y - 40);
        h->x = p->x;
        h->y = p->y - 40;
        h->hspeed = h->vspeed = 0;
        run(1);
        EXPECT_EQ(p->hurt, 1);
        EXPECT_EQ(g.player_score, -c.chicken_cost);
        EXPECT_TRUE(e.exists<ObjChickenFly>());
        EXPECT_NE(e.find(h->id), nullptr);  // it carries on through
        EXPECT_EQ(g.cpu_score, 0);
    }
    // on the lion itself: meteors, geysers and thrown bolts, but not Zeus' lightning
    struct LionCase { const char* kind; bool hurts; };
    const LionCase lion_cases[] = {{"objMeteor", true}, {"objGeyser", true}, {"objBolt", true}, {"objLightning", false}};
    for (const LionCase& c : lion_cases) {
        SCOPED_TRACE(c.kind);
        begin();
        quiet();
        park_lion(600);
        p->x = 100;
        run(2);
        eng::Instance* h = e.create(&eng::Registry::get().require(c.kind), 0, 0);
        const auto hold = [&] {
            h->x = lion->x;
            h->y = lion->y - 50;
            h->hspeed = h->vspeed = 0;
            h->set_timer(0, -1);
        };
        hold();
        run(1);
        EXPECT_EQ(lion->hurt, c.hurts ? 1 : 0);
        EXPECT_EQ(g.cpu_score, c.hurts ? -1 : 0);
        if (!c.hurts) continue;
        // further contacts while hurt cost nothing; 60 steps after the hit it can be hit again
        for (int s = 2; s <= 60; ++s) {
            hold();
            run(1);
            ASSERT_EQ(lion->hurt, 1) << "step " << s;
            ASSERT_EQ(g.cpu_score, -1) << "step " << s;
        }
        hold();
        run(1);
        EXPECT_EQ(g.cpu_score, -2);
        EXPECT_EQ(lion->timer(2), 60);
    }
}

TEST_F(LionLevel, AMeteorAndAGeyserInOneStepCostTheLionOnePoint) {
    begin();
    quiet();
    park_lion(600);
    p->x = 100;
    run(2);
    for (const char* kind : {"objMeteor", "objGeyser"}) {
        eng::Instance* h = e.create(&eng::Registry::get().require(kind), 0, 0);
        h->x = lion->x;
        h->y = lion->y - 50;
        h->hspeed = h->vspeed = 0;
    }
    run(1);
    EXPECT_EQ(lion->hurt, 1);
    EXPECT_EQ(g.cpu_score, -1);
}

// ---------------------------------------------------------------- Zeus

TEST_F(LionLevel, LightningFallsWhereTheChickenStoodAndElectrifiesTheGround) {
    begin();
    quiet();
    const double stood = p->x;
    auto* l = e.create<ObjLightning>(900, -100);
    EXPECT_EQ(l->x, stood);
    EXPECT_EQ(l->target_x, stood);
    const eng::Id id = l->id;
    double last_y = l->y;
    // the chicken runs off; the bolt keeps to the x it was thrown at
    e.input().set_tilt(stood < 600 ? 0.3 : -0.3);
    int steps = 0;
    while (e.find(id) && steps < 100) {
        const double before = l->y;
        run(1);
        ++steps;
        if (!e.find(id)) break;
        EXPECT_EQ(l->x, stood);
        EXPECT_DOUBLE_EQ(l->y - before, 25);
        last_y = l->y;
        EXPECT_NEAR(l->image_angle, 0, 1e-9);  // its look points down, the way it goes
        if (steps >= 5) {
            EXPECT_LT(l->depth, -100);  // in front of everything from now on
        }
    }
    ASSERT_FALSE(e.find(id));
    EXPECT_GT(last_y + 25, 640);  // gone below the bottom edge
    EXPECT_GT(std::fabs(p->x - stood), 100);
    EXPECT_EQ(g.player_score, 0);  // it missed
    // the ground warning stands at the chicken's x as it is now
    auto* warn = e.first<ObjExclamationLight>();
    ASSERT_NE(warn, nullptr);
    EXPECT_EQ(warn->x, p->x);
    EXPECT_EQ(warn->y, 320);
    e.input().set_tilt(0);
    run(9);
    EXPECT_EQ(count<ObjGroundLightning>(), 0);
    EXPECT_EQ(p->hurt, 0);
    run(1);
    // fifteen flickering lines about the ground line for 10 steps, the standing chicken knocked out
    EXPECT_EQ(count<ObjGroundLightning>(), 15);
    EXPECT_FALSE(e.exists<ObjExclamationLight>());
    auto* gl = e.first<ObjGroundLightning>();
    for (int i = 0; i <= 20; ++i) {
        EXPECT_NEAR(gl->xstar[size_t(i)], i * 120.0, 20);
        EXPECT_GE(gl->amp[size_t(i)], 10);
        EXPECT_LT(gl->amp[size_t(i)], 24);
    }
    run(1);
    EXPECT_EQ(p->hurt, 1);
    EXPECT_EQ(g.player_score, -1);
    for (int i = 0; i <= 20; ++i)
        EXPECT_NEAR(gl->ystar[size_t(i)], kGroundLine + gl->amp[size_t(i)] * std::sin(gl->period[size_t(i)] * gl->t),
                    1e-9);
    size_t yellow = 0;
    for (const auto& op : canvas.ops)
        if (op.kind == eng::RecordingCanvas::Op::Line && op.color == eng::Color{255, 255, 0} && op.alpha == 1) ++yellow;
    EXPECT_EQ(yellow, 15u * 20u);
    run(8);
    EXPECT_EQ(count<ObjGroundLightning>(), 15);
    run(1);
    EXPECT_EQ(count<ObjGroundLightning>(), 0);
}

TEST_F(LionLevel, AJumpingChickenIsSafeFromTheElectrifiedGround) {
    begin();
    quiet();
    e.input().raw_key(eng::Key::Up, true);
    run(2);
    ASSERT_EQ(p->m.free, 1);
    for (int i = 0; i < 15; ++i) e.create<ObjGroundLightning>(p->x, 320);
    int air = 0;
    while (count<ObjGroundLightning>() > 0 && p->m.free == 1) {
        EXPECT_EQ(p->hurt, 0);
        EXPECT_EQ(g.player_score, 0);
        run(1);
        ++air;
    }
    EXPECT_GT(air, 5);
    // landing on the live ground knocks it out in the very step it lands
    if (count<ObjGroundLightning>() > 0) {
        EXPECT_EQ(p->hurt, 1);
        EXPECT_EQ(g.player_score, -1);
    }
}

TEST_F(LionLevel, ZeusDarkensTheSkyAndHisCloudsAndDarknessGoWithHim) {
    begin();
    quiet();
    e.destroy_all<ObjPlayer>();
    auto* z = e.create<ObjZeus>(600, 320);
    EXPECT_GE(z->timer(1), 50);
    EXPECT_LE(z->timer(1), 100);
    run(1);
    ASSERT_EQ(count<ObjCloud>(), 20);
    ASSERT_EQ(count<ObjGrey>(), 1);
    int left = 0;
    for (auto* c : e.all<ObjCloud>()) {
        EXPECT_EQ(c->y, 0);
        EXPECT_EQ(c->image_speed, 0);
        const bool from_left = c->hspeed > 0;
        left += from_left ? 1 : 0;
        EXPECT_GE(std::fabs(c->hspeed), 2);
        EXPECT_LT(std::fabs(c->hspeed), 10);
        EXPECT_DOUBLE_EQ(c->x, (from_left ? -200 : 1400) + c->hspeed);
    }
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 20);
    const auto dark = [&] {
        const auto r = rects();
        return std::count_if(r.begin(), r.end(), [](const auto& op) {
            return op.color == eng::c_black && std::fabs(op.alpha - 0.7) < 1e-9;
        });
    };
    EXPECT_EQ(dark(), 1);
    // clouds wrap round and stay along the top edge
    std::set<eng::Id> bolts;
    for (int s = 2; s <= 399; ++s) {
        run(1);
        for (auto* c : e.all<ObjCloud>()) ASSERT_TRUE(c->x >= -300 && c->x <= 1500) << c->x;
        for (auto* l : e.all<ObjLightning>()) bolts.insert(l->id);
    }
    EXPECT_GE(bolts.size(), 3u);
    EXPECT_TRUE(e.exists<ObjZeus>());
    run(1);
    EXPECT_FALSE(e.exists<ObjZeus>());
    EXPECT_EQ(count<ObjCloud>(), 0);
    EXPECT_EQ(count<ObjGrey>(), 0);
    EXPECT_EQ(dark(), 0);  // not a frame of darkness without him
}

TEST_F(LionLevel, AThrownBoltSlantsOffThenDivesAtTheChickensSpot) {
    begin();
    quiet();
    const double target = p->x;
    auto* b = e.create<ObjBolt>(0, 100);
    EXPECT_EQ(b->target_x, target);
    EXPECT_NEAR(b->speed(), 25, 1e-9);
    EXPECT_GE(b->direction(), 45);
    EXPECT_LT(b->direction(), 225);
    run(12);
    EXPECT_EQ(b->dived, 1);
    EXPECT_NEAR(b->speed(), 35, 1e-9);
    const eng::Id id = b->id;
    const int gone = run_until([&] {
        auto* still = e.find<ObjBolt>(id);
        if (!still) return true;
        // straight on at the spot on the bottom edge
        if (still->y < 630) {
            EXPECT_NEAR(still->direction(), eng::point_direction(still->x, still->y, target, 640), 1e-6);
        }
        return false;
    }, 200);
    EXPECT_GT(gone, 0);
}

}  // namespace
