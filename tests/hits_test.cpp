// The chicken's knock-outs and recovery, played headless in the eagle level with stand-ins under
// the hazards' names placed on the chicken.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/clock.h"
#include "core/hits.h"
#include "core/player.h"
#include "core/walk_on.h"
#include "game/game.h"
#include "items/food.h"
#include "tests/fixtures.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {

// Stand-ins for hazards that are not in the game yet; the tests create them by name, so a real
// hazard registered under the same name later takes their place.
class FxHitHazard : public GameObject {};
class FxHitBoomerang : public GameObject, public CanHurt {};
class FxHitKnocked : public GameObject {
public:
    bool created = false;
    void create() override { created = true; }
};

struct Hits : gt::GameTest {
    ObjPlayer* p = nullptr;
    double cx = 0, cy = 0;  // where the chicken stood when the match began
    const eng::Sprite* hazard_spr = nullptr;
    bool started = false;

    void SetUp() override {
        gt::GameTest::SetUp();
        auto& r = eng::Registry::get();
        register_hits_kinds(r);
        auto ensure = [&r]<class T>(const char* name, T*) {
            if (!r.find(name)) r.add<T>({.name = name});
        };
        for (const char* n : {"objIcicle", "objGroundLightning", "objMonkeySquadL", "objStampede", "objSliderL",
                              "objSliderR", "objCannonball", "objGeyser"})
            ensure(n, static_cast<FxHitHazard*>(nullptr));
        ensure("objBoomerang", static_cast<FxHitBoomerang*>(nullptr));
        ensure("objPenguinKnockedL", static_cast<FxHitKnocked*>(nullptr));
        ensure("objPenguinKnockedR", static_cast<FxHitKnocked*>(nullptr));
        r.link();
        // 600 x 200, centred on its position: placed on the chicken it covers it whatever its pose
        hazard_spr = fx::rect_sprite("fxHitHazardSpr", 600, 200, 300, 100);
        begin();
    }

    // A fresh eagle level, played up to the start of the match, without food or power-ups.
    void begin() {
        if (started) {
            e.goto_room("rmEagle");
            e.step();
        } else {
            start("rmEagle");
            started = true;
        }
        ASSERT_GT(run_until([&] { return e.exists<ObjPlayer>(); }), 0);
        ASSERT_GT(run_until([&] { return e.exists<ObjDrawer>(); }), 0);  // scores are 0 from here
        e.destroy_all<ObjFruitController>();
        e.destroy_all<ObjFruit>();
        if (const eng::Kind* k = eng::Registry::get().find("objPowerUps")) e.destroy_all(k);
        e.input().set_tilt(0);
        run(1);
        p = e.first<ObjPlayer>();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->m.free, 0);
        ASSERT_EQ(g.player_score, 0);
        cx = p->x;
        cy = p->y;
        e.haptics().played.clear();
        e.haptics().stops = 0;
    }

    // A hazard of the named kind standing still at (x, y).
    eng::Instance* place(const char* kind, double x, double y) {
        eng::Instance* h = e.create(eng::Registry::get().find(kind), x, y);
        h->sprite_index = hazard_spr;
        h->hspeed = h->vspeed = h->gravity = 0;
        h->image_xscale = h->image_yscale = 1;  // real stampedes start small
        return h;
    }
    eng::Instance* on_chicken(const char* kind) { return place(kind, p->x, p->y - 44); }

    bool exists(const char* kind) const { return e.exists(eng::Registry::get().find(kind)); }
    bool knocked_out() const { return exists("objChickenFly") || exists("objChickenSlide") || e.exists<ObjChickenWalkOn>(); }
    // the opacity the chicken was drawn at in the last step, or -1 if it was not drawn
    double chicken_drawn_alpha() const {
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Sprite && op.x == p->x && op.y == p->y &&
                op.name == p->sprite_index->name)
                return op.alpha;
        return -1;
    }
};

// ---------------------------------------------------------------- the knock-out and the way back

TEST_F(Hits, AKnockOutRunsItsWholeCourseOnTime) {
    eng::Instance* icicle = on_chicken("objIcicle");
    run(1);
    // the hit: weight lost, the chicken hidden and hurt, the flash and the tumble from its feet
    EXPECT_EQ(g.player_score, -3);
    EXPECT_EQ(p->hurt, 1);
    EXPECT_FALSE(p->visible);
    ASSERT_TRUE(exists("objRedFlash"));
    auto* fly = e.first<ObjChickenFly>();
    ASSERT_NE(fly, nullptr);
    EXPECT_DOUBLE_EQ(fly->x, cx);
    EXPECT_DOUBLE_EQ(fly->y, cy);
    EXPECT_EQ(std::fabs(fly->rot), 5);
    EXPECT_EQ(e.haptics().played, std::vector<int>{33});
    icicle->instance_destroy();
    e.input().set_tilt(1.0);  // steering hard right while it tumbles: a hidden chicken must not move

    int flash_gone = -1, slide_born = -1, slide_falls = -1, walk_on_born = -1, back = -1, grace_over = -1;
    double slide_y = 0, last_fly_scale = 0, walk_on_x = 0;
    for (int i = 1; i <= 400 && grace_over < 0; ++i) {
        run(1);
        SCOPED_TRACE(i);
        if (flash_gone < 0 && !exists("objRedFlash")) flash_gone = i;
        if (auto* f = e.first<ObjChickenFly>()) {
            last_fly_scale = f->image_xscale;
            EXPECT_DOUBLE_EQ(f->y, cy - 10 * i);
        }
        auto* slide = e.first<ObjChickenSlide>();
        if (slide && slide_born < 0) {
            slide_born = i;
            slide_y = slide->y;
            EXPECT_GT(slide->image_xscale, 3);
            EXPECT_DOUBLE_EQ(slide->image_xscale, slide->image_yscale);
            EXPECT_EQ(std::fabs(slide->image_angle), 5 * i);
            EXPECT_FALSE(e.exists<ObjChickenFly>());
            EXPECT_EQ(e.haptics().stops, 1);  // the fly's effect ends with it
            EXPECT_EQ(e.haptics().played, (std::vector<int>{33, 51}));
        }
        if (slide && slide_falls < 0 && slide->y != slide_y) slide_falls = i;
        if (!slide && slide_born > 0 && walk_on_born < 0) {
            walk_on_born = i;
            auto* w = e.first<ObjChickenWalkOn>();
            ASSERT_NE(w, nullptr);
            walk_on_x = w->x;  // set out from -300, and perhaps already one stride on
            EXPECT_TRUE(walk_on_x == -300 || walk_on_x == -300 + kWalkOnSpeed) << walk_on_x;
            e.input().set_tilt(0);
            EXPECT_EQ(w->y, g.spawn_y);
            EXPECT_EQ(e.haptics().stops, 2);
        }
        if (back < 0 && p->visible) {
            back = i;
            EXPECT_DOUBLE_EQ(p->x, e.room_width() / 3.0);
            EXPECT_FALSE(knocked_out());
            e.input().set_tilt(1.0);  // and steerable during the grace
        }
        if (back < 0) {
            // knocked out: hidden, hurt and frozen where it was hit
            EXPECT_EQ(p->hurt, 1);
            EXPECT_DOUBLE_EQ(p->x, cx);
            EXPECT_DOUBLE_EQ(p->y, cy);
        } else if (p->hurt == 1) {
            EXPECT_EQ(chicken_drawn_alpha(), 0.5);
        } else {
            grace_over = i;
            EXPECT_EQ(chicken_drawn_alpha(), 1.0);
        }
    }
    EXPECT_EQ(flash_gone, 13);
    EXPECT_EQ(slide_born, 14);
    EXPECT_DOUBLE_EQ(slide_y, cy - 140);
    EXPECT_LE(last_fly_scale, 3);
    EXPECT_EQ(slide_falls - slide_born, 30);
    ASSERT_GT(walk_on_born, slide_falls);
    // the walk-on strides on to a third of the width, sees its arrival at its next step and hands
    // over 5 steps later
    EXPECT_EQ(back - walk_on_born, int(e.room_width() / 3.0 - walk_on_x) / 20 + 1 + 5);
    EXPECT_EQ(grace_over - back, 30);
    EXPECT_GT(p->x, e.room_width() / 3.0);  // steerable again during the grace
    EXPECT_EQ(g.player_score, -3);
}

TEST_F(Hits, TheGraceCatchesNothingAndTakesNoHitsThenTheNextHitCountsAgain) {
    eng::Instance* icicle = on_chicken("objIcicle");
    run(1);
    icicle->instance_destroy();
    ASSERT_GT(run_until([&] { return p->visible; }), 0);
    ASSERT_EQ(p->hurt, 1);
    // food falling into its open beak and an icicle right on it, during the grace
    auto* dish = e.create<ObjFoodFour>(p->x, p->y - 120);
    dish->vspeed = 6;
    const eng::Id food = dish->id;
    icicle = on_chicken("objIcicle");
    bool food_met_chicken = false;
    const int grace = run_until([&] {
        if (const eng::Instance* f = e.find(food))
            food_met_chicken = food_met_chicken || (f->y < p->y && e.overlaps(*f, f->x, f->y, *e.first<ObjPlayerMask>()));
        if (!knocked_out()) {
            EXPECT_EQ(p->hurt, 1);
            EXPECT_EQ(g.player_score, -3);
        }
        return knocked_out();
    });
    EXPECT_TRUE(food_met_chicken);
    // the grace ends after 30 steps, and the icicle still there hits in that very step
    EXPECT_EQ(grace, 30);
    EXPECT_EQ(g.player_score, -6);  // below 0 and further down
    EXPECT_TRUE(e.exists<ObjChickenFly>());
}

TEST_F(Hits, ASecondHazardDuringAKnockOutDoesNothing) {
    eng::Instance* icicle = on_chicken("objIcicle");
    run(1);
    icicle->instance_destroy();
    ASSERT_EQ(g.player_score, -3);
    struct Phase { const char* name; std::function<bool()> reached; };
    const Phase phases[] = {
        {"tumbling", [&] { return e.exists<ObjChickenFly>(); }},
        {"hanging", [&] { return e.exists<ObjChickenSlide>(); }},
        {"walking back on", [&] { return e.exists<ObjChickenWalkOn>(); }},
        {"grace", [&] { return p->visible && p->hurt == 1; }},
    };
    for (const Phase& ph : phases) {
        SCOPED_TRACE(ph.name);
        if (!ph.reached()) {
            ASSERT_GT(run_until(ph.reached), 0);
        }
        eng::Instance* second = place("objIcicle", p->x, p->y - 44);
        eng::Instance* ball = place("objCannonball", p->x, p->y - 44);
        EXPECT_FALSE(hit_chicken_from_hazard(*ball));
        run(1);
        EXPECT_EQ(g.player_score, -3);
        EXPECT_LE(e.count<ObjChickenFly>(), 1);
        EXPECT_LE(e.count<ObjRedFlash>(), 1);
        EXPECT_LE(e.count<ObjChickenSlide>() + e.count<ObjChickenWalkOn>() + e.count<ObjChickenFly>(), 1);
        second->instance_destroy();
        ball->instance_destroy();
    }
}

TEST_F(Hits, AfterTimeUpDuringAKnockOutTheChickenDoesNotComeBack) {
    on_chicken("objIcicle");
    run(3);
    ASSERT_TRUE(e.exists<ObjChickenFly>());
    e.first<ObjDrawer>()->instance_destroy();
    e.create<ObjTimeUp>(0, 0);
    EXPECT_FALSE(e.exists<ObjPlayer>());
    EXPECT_FALSE(e.exists<ObjPlayerMask>());
    // the tumble and the slide play out; the walk-on the slide calls removes itself at once
    ASSERT_GT(run_until([&] { return e.exists<ObjChickenSlide>(); }), 0);
    ASSERT_GT(run_until([&] { return !e.exists<ObjChickenSlide>(); }), 0);
    EXPECT_EQ(e.haptics().stops, 2);
    for (int i = 0; i < 10; ++i) {
        run(1);
        EXPECT_FALSE(e.exists<ObjChickenWalkOn>());
        EXPECT_FALSE(e.exists<ObjPlayer>());
    }
    EXPECT_TRUE(e.exists<ObjTimeUp>());
}

// ---------------------------------------------------------------- the hazards and their conditions

TEST_F(Hits, TheSlidersAlwaysCostOneAndKnockOutOnlyWhenLowAndNear) {
    struct Case { const char* slider; const char* knocked; double dx, y; bool knocks; };
    const double low = 640 - 100;  // the room's bottom edge less 100
    const Case cases[] = {
        {"objSliderL", "objPenguinKnockedL", 0, low + 20, true},
        {"objSliderR", "objPenguinKnockedR", -200, low, true},
        {"objSliderL", "objPenguinKnockedL", 0, low - 20, false},   // too high
        {"objSliderR", "objPenguinKnockedR", 250, low + 20, false},  // too far
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " dx " + std::to_string(c.dx) + " y " + std::to_string(c.y));
        begin();
        ASSERT_EQ(e.room_height(), 640);
        eng::Instance* s = place(c.slider, p->x + c.dx, c.y);
        s->x = p->x + c.dx;  // a real slider moves to its entry point when it is made
        s->y = c.y;
        s->hspeed = s->vspeed = s->gravity = 0;
        const eng::Id id = s->id;
        run(1);
        EXPECT_EQ(g.player_score, -1);  // never a further loss
        EXPECT_EQ(p->hurt, c.knocks ? 1 : 0);
        EXPECT_EQ(e.exists<ObjChickenFly>(), c.knocks);
        EXPECT_EQ(e.exists<ObjRedFlash>(), c.knocks);
        // knocked away in every case, its knocked form's creation run
        EXPECT_FALSE(exists(c.slider));
        eng::Instance* k = e.find(id);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->kind->name(), c.knocked);
        if (auto* fx = dynamic_cast<FxHitKnocked*>(k)) {
            EXPECT_TRUE(fx->created);
        }
        // the knocked form touches nothing
        run(1);
        EXPECT_EQ(g.player_score, -1);
    }
}

TEST_F(Hits, TheElectrifiedGroundKnocksOutAStandingChickenButNotOneInTheAir) {
    // standing
    place("objGroundLightning", 0, 0)->sprite_index = nullptr;
    run(1);
    EXPECT_EQ(p->hurt, 1);
    EXPECT_EQ(g.player_score, -1);
    EXPECT_TRUE(e.exists<ObjChickenFly>());
    // in the air
    begin();
    e.input().raw_key(eng::Key::Up, true);
    run(2);
    ASSERT_EQ(p->m.free, 1);
    eng::Instance* line = place("objGroundLightning", 0, 0);
    line->sprite_index = nullptr;
    int air = 0;
    while (p->m.free == 1 && air < 100) {
        line->set_timer(0, 5);  // the ground stays electrified for the whole jump
        run(1);
        ++air;
        if (p->m.free == 1) {
            EXPECT_EQ(p->hurt, 0);
            EXPECT_EQ(g.player_score, 0);
        }
    }
    EXPECT_GT(air, 5);
    // it is knocked out in the very step it lands
    EXPECT_EQ(p->m.free, 0);
    EXPECT_EQ(p->hurt, 1);
    EXPECT_EQ(g.player_score, -1);
}

TEST_F(Hits, EachHazardHitsOnlyUnderItsCondition) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        double penalty;  // lost on the hit
        bool knocks;
    };
    auto squad = [&](int n) {
        for (int i = 0; i < n; ++i) on_chicken("objMonkeySquadL");
    };
    const Case cases[] = {
        {"geyser", [&] { on_chicken("objGeyser"); }, 7, true},
        {"one squad monkey", [&] { squad(1); }, 0, false},
        {"two squad monkeys", [&] { squad(2); }, 5, true},
        {"two squad monkeys, ducking", [&] { e.input().raw_key(eng::Key::Down, true); run(1); squad(2); }, 0, false},
        {"stampede low and near", [&] { place("objStampede", p->x + 130, 468); }, 0, true},
        {"stampede high", [&] { place("objStampede", p->x, 467); }, 0, false},
        {"stampede far", [&] { place("objStampede", p->x - 131, 500); }, 0, false},
        {"boomerang", [&] { dynamic_cast<CanHurt*>(on_chicken("objBoomerang"))->can_hurt = 1; }, 5, true},
        {"boomerang on its way back",
         [&] { dynamic_cast<CanHurt*>(on_chicken("objBoomerang"))->can_hurt = 0; }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        c.setup();
        run(1);
        EXPECT_EQ(p->hurt, c.knocks ? 1 : 0);
        EXPECT_EQ(e.exists<ObjChickenFly>(), c.knocks);
        EXPECT_EQ(g.player_score, -c.penalty);
        e.input().raw_key(eng::Key::Down, false);
    }
}

TEST_F(Hits, AHazardThatHandlesItsOwnHitKnocksTheChickenOutWhereTheHazardIs) {
    eng::Instance* ball = place("objCannonball", p->x + 30, p->y - 60);
    EXPECT_TRUE(hit_chicken_from_hazard(*ball));
    EXPECT_EQ(g.player_score, -1);
    EXPECT_EQ(p->hurt, 1);
    EXPECT_FALSE(p->visible);
    auto* fly = e.first<ObjChickenFly>();
    ASSERT_NE(fly, nullptr);
    EXPECT_DOUBLE_EQ(fly->x, cx + 30);
    EXPECT_DOUBLE_EQ(fly->y, cy - 60);
    EXPECT_FALSE(hit_chicken_from_hazard(*ball));
    EXPECT_EQ(g.player_score, -1);
    EXPECT_EQ(e.count<ObjChickenFly>(), 1);
}

}  // namespace
