// The shared hazard pieces and the penguin level's icicles and sliders, played headless in the
// real penguin level from the start of the match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/clock.h"
#include "core/hits.h"
#include "core/player.h"
#include "core/solid.h"
#include "hazards/basics.h"
#include "hazards/penguin.h"
#include "items/food.h"
#include "opponents/roster.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {

// Records the view each frame is shown through.
class ViewCanvas final : public eng::Canvas {
public:
    // Gains one entry per begin call, so after run(1) the last entry is the angle that step was
    // shown at. The shake test relies on this and expects exactly t entries after t steps.
    std::vector<double> angles;
    void begin(const eng::View& v, eng::Color) override { angles.push_back(v.angle); }
    void sprite(const eng::Sprite&, int, double, double, double, double, double, eng::Color, double) override {}
    void background(const eng::Sprite&, double, double, bool, bool, double) override {}
    void text(double, double, const std::string&, double, double, double, double, double) override {}
    void rect(double, double, double, double, bool) override {}
    void line(double, double, double, double, double) override {}
    void circle(double, double, double, bool) override {}
};

// A still stand-in for the bull level's stampede, for the shake to wait on while that level's
// hazards are not in the game.
class FxStillStampede : public GameObject {};

// SetUp brings the match to the point where the chicken stands on the ground, then strips out the
// random sources of hazards, so what a test meets is what it made itself. Tests run from that
// state and reach objects through p, penguin_mask() or an id from make().
struct PenguinLevel : gt::GameTest {
    ObjPlayer* p = nullptr;
    // Plain values copied from the controller, because SetUp destroys that controller before any
    // test body runs.
    struct { bool left_or_right_unset; int next_slider, next_icicle; } had_controller{};

    void SetUp() override {
        gt::GameTest::SetUp();
        auto& r = eng::Registry::get();
        register_hazard_basics(r);
        register_penguin_hazards(r);
        // Registered only when the name is still free, so a real objStampede takes precedence. It
        // has to happen before link(), and the shake test later creates an instance by this name.
        if (!r.find("objStampede")) r.add<FxStillStampede>({.name = "objStampede", .visible = false});
        r.link();
        start("rmPenguin", 3);
        ASSERT_GT(run_until([&] { return e.exists<ObjDrawer>(); }), 0);
        auto* c = e.first<ObjSlidingController>();
        ASSERT_NE(c, nullptr);
        had_controller = {c->left_or_right == nullptr, c->timer(0), c->timer(1)};
        // no food, no power-ups and no hazards of the controller's own: the tests send their own
        e.destroy_all<ObjFruitController>();
        e.destroy_all<ObjFruit>();
        if (const eng::Kind* k = eng::Registry::get().find("objPowerUps")) e.destroy_all(k);
        // Must come after the copy into had_controller. A controller left running would add its
        // own sliders and icicles and upset the exact score and count checks.
        e.destroy_all<ObjSlidingController>();
        e.input().set_tilt(0);
        // Waits for the chicken to be down with m.free at 0, so p is taken from a player that is
        // in place and the tests can start from a known stance.
        ASSERT_GT(run_until([&] { return e.exists<ObjPlayer>() && e.first<ObjPlayer>()->m.free == 0; }), 0);
        p = e.first<ObjPlayer>();
        // Zeroed last, so that tests can compare with absolute scores such as -3 or -6 whatever
        // happened during the walk-on.
        g.player_score = g.cpu_score = 0;
    }

    eng::Instance* make(const char* kind, double x, double y) {
        return e.create(&eng::Registry::get().require(kind), x, y);
    }
    // Checks the id and the kind together. A slider that is hit keeps its id but changes kind, so
    // alive(id, "objSliderL") turns false in the same step as alive(id, "objPenguinKnockedL")
    // turns true.
    bool alive(eng::Id id, const char* kind) const {
        eng::Instance* i = e.find(id);
        return i && i->kind->name() == kind;
    }
    ObjPenguinMask* penguin_mask() const { return e.first<ObjPenguinMask>(); }
    void without_penguin() {
        e.destroy_all<ObjPenguin>();
        e.destroy_all<ObjPenguinMask>();
    }
    // p is not reset here, so a test that calls this must not use p afterwards.
    void without_chicken() { e.destroy_all<ObjPlayer>(); }
    // keeps the chicken well away from the penguin
    void chicken_away() {
        // Needs the penguin's mask to exist, so it cannot follow without_penguin(). In a room 1200
        // wide, a mask at 800 sends the chicken to 150, and one at 600 or less sends it to 1050.
        const double px = penguin_mask()->x;
        p->x = px > e.room_width() / 2.0 ? 150 : e.room_width() - 150.0;
    }
    // Counts what has gathered in made since it was last cleared, and only white effects. Callers
    // clear the list just before the step they want to measure.
    int effects(eng::EffectKind k, eng::EffectSize s) {
        return int(std::count_if(e.particles().made.begin(), e.particles().made.end(), [&](const auto& m) {
            return m.kind == k && m.size == s && m.color == eng::c_white;
        }));
    }
};

// ---------------------------------------------------------------- the controller

TEST_F(PenguinLevel, TheControllerIsThereFromTheStartOfTheMatch) {
    // the penguin's walk-on brought it in with the clock
    EXPECT_TRUE(had_controller.left_or_right_unset);
    EXPECT_GE(had_controller.next_slider, 30);
    EXPECT_LE(had_controller.next_slider, 60);
    EXPECT_GE(had_controller.next_icicle, 60);
    EXPECT_LE(had_controller.next_icicle, 150);
    // and a fresh one starts the same way
    double lo0 = 1e9, hi0 = -1, lo1 = 1e9, hi1 = -1;
    for (int i = 0; i < 30; ++i) {
        // The timers are read before any step runs, so they are still the values set at creation.
        auto* c = e.create<ObjSlidingController>(0, 0);
        lo0 = std::min(lo0, double(c->timer(0)));
        hi0 = std::max(hi0, double(c->timer(0)));
        lo1 = std::min(lo1, double(c->timer(1)));
        hi1 = std::max(hi1, double(c->timer(1)));
        c->instance_destroy();
    }
    EXPECT_GE(lo0, 30);
    EXPECT_LE(hi0, 60);
    EXPECT_GE(lo1, 60);
    EXPECT_LE(hi1, 150);
    // Together with the next check this proves the range is really spread, not stuck at one value:
    // of 30 draws between 60 and 150, at least one must land in the lowest third, below 90, and
    // one in the highest, above 120.
    EXPECT_LT(lo1, 90);
    EXPECT_GT(hi1, 120);
}

TEST_F(PenguinLevel, SlidersComeMoreOftenAsTheClockRunsDown) {
    e.destroy_all<ObjDrawer>();  // the clock stays where the test puts it
    auto* c = e.create<ObjSlidingController>(0, 0);
    struct Case { double time, lo, hi; };
    // The cases sit on both sides of the band edges: 60.5 still belongs to the slowest band while
    // exactly 60 is in the middle one, and 30 is already in the quickest. A time of 95, above the
    // slowest band, is expected to give the quickest band too.
    const Case cases[] = {
        {90, 300, 390}, {75, 300, 390}, {60.5, 300, 390},
        {60, 150, 240}, {45, 150, 240}, {30.5, 150, 240},
        {30, 60, 90},   {20, 60, 90},   {0, 60, 90},      {95, 60, 90},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("time " + std::to_string(k.time));
        double lo = 1e9, hi = -1;
        std::map<std::string, int> kinds;
        for (int i = 0; i < 30; ++i) {
            // A timer of 1 fires in the next step, and -1 keeps the icicle timer off. After
            // run(1), timer 0 therefore holds the newly drawn wait until the next slider.
            c->set_timer(0, 1);
            c->set_timer(1, -1);
            g.time = k.time;
            run(1);
            const int next = c->timer(0);
            lo = std::min(lo, double(next));
            hi = std::max(hi, double(next));
            // the slider of this turn, just made at its entry point
            auto sliders = e.all<ObjPenguinSlide>();
            ASSERT_EQ(sliders.size(), 1u);
            ASSERT_NE(c->left_or_right, nullptr);
            EXPECT_EQ(sliders[0]->kind, c->left_or_right);
            kinds[c->left_or_right->name()]++;
            e.destroy_all<ObjPenguinSlide>();
            run(1);
        }
        EXPECT_GE(lo, k.lo);
        EXPECT_LE(hi, k.hi);
        // the whole band is used
        EXPECT_LT(lo, k.lo + (k.hi - k.lo) / 3);
        EXPECT_GT(hi, k.hi - (k.hi - k.lo) / 3);
        // The map is new for each case, so both sides must turn up at least 6 times in the 30
        // turns of that one clock time.
        EXPECT_GT(kinds["objSliderL"], 5);
        EXPECT_GT(kinds["objSliderR"], 5);
    }
}

TEST_F(PenguinLevel, IciclesComeEvery120To150StepsWhateverTheClock) {
    auto* c = e.create<ObjSlidingController>(0, 0);
    double lo = 1e9, hi = -1;
    for (double time : {80.0, 40.0, 10.0}) {
        for (int i = 0; i < 20; ++i) {
            // The reverse of the slider test: the slider timer is off and the icicle timer fires
            // in the next step. The lowest and highest waits are gathered over all three clock
            // times, 60 draws in total.
            c->set_timer(0, -1);
            c->set_timer(1, 1);
            g.time = time;
            run(1);
            lo = std::min(lo, double(c->timer(1)));
            hi = std::max(hi, double(c->timer(1)));
            auto icicles = e.all<ObjIcicle>();
            ASSERT_EQ(icicles.size(), 1u);
            EXPECT_GE(icicles[0]->x, 0);
            EXPECT_LT(icicles[0]->x, e.room_width());
            EXPECT_GE(icicles[0]->vspeed, 20);
            EXPECT_LT(icicles[0]->vspeed, 25);
            EXPECT_DOUBLE_EQ(icicles[0]->y, -100 + icicles[0]->vspeed);  // made at -100, one move since
            e.destroy_all<ObjIcicle>();
        }
    }
    EXPECT_GE(lo, 120);
    EXPECT_LE(hi, 150);
    EXPECT_LT(lo, 130);
    EXPECT_GT(hi, 140);
}

// ---------------------------------------------------------------- the sliders

TEST_F(PenguinLevel, ASliderEntersLandsPuffsSnowAndLeavesAfterCrossing) {
    // Both possible targets are removed, since a hit would change the slider's kind and end the
    // loop below before it had crossed.
    without_penguin();
    without_chicken();
    struct Case { const char* kind; double entry, dir; };
    // dir lets one set of checks serve both sides. The L kind enters at 1400 and moves left, so a
    // speed of -22 times -1 is 22, inside the expected 20 to 25.
    for (const Case& k : {Case{"objSliderL", 1200 + 200, -1}, Case{"objSliderR", -200, +1}}) {
        SCOPED_TRACE(k.kind);
        // The x given here is not kept: the slider puts itself at its own entry point, while the y
        // of 540 stays.
        eng::Instance* s = make(k.kind, -100, 540);
        const eng::Id id = s->id;
        EXPECT_EQ(s->x, k.entry);
        EXPECT_EQ(s->y, 540);
        EXPECT_GE(s->vspeed, 0);
        EXPECT_LT(s->vspeed, 1);
        EXPECT_GE(s->hspeed * k.dir, 20);
        EXPECT_LT(s->hspeed * k.dir, 25);
        const double hsp = s->hspeed;
        // it falls onto the ice and slides along its top edge, with a puff of snow as it lands and
        // one every 15 steps while on the ice
        std::vector<long> puffs;
        bool landed = false;
        double last_x = s->x;
        while (alive(id, k.kind)) {
            e.particles().made.clear();
            last_x = s->x;
            EXPECT_EQ(s->hspeed, hsp);  // its speed never changes
            run(1);
            if (effects(eng::EffectKind::Firework, eng::EffectSize::Small) > 0) puffs.push_back(e.step_count());
            // Resting on the ice means no vertical speed, ground one pixel below and no overlap
            // with the ground at its own position.
            if (alive(id, k.kind) && s->vspeed == 0 && e.place_meeting<ObjGround>(*s, s->x, s->y + 1)) {
                landed = true;
                EXPECT_FALSE(e.place_meeting<ObjGround>(*s, s->x, s->y));
                EXPECT_GE(s->y, 640 - 100);
            }
            // Keeps a slider that never leaves from looping forever. The count compared is the
            // engine's own, which is not set back between the two cases.
            ASSERT_LT(e.step_count(), 1000);
        }
        EXPECT_TRUE(landed);
        ASSERT_GE(puffs.size(), 3u);
        for (size_t i = 1; i < puffs.size(); ++i) EXPECT_GE(puffs[i] - puffs[i - 1], 15);
        // gone only once it was as far out on the other side as it came in
        EXPECT_LT(last_x * k.dir, 1200 + 200 + 25);
        // last_x is the position before the step that removed it, so it may fall short of the exit
        // by up to one move, which is under 25. The R kind must have passed 1375, and the L kind
        // must be below -175.
        EXPECT_GT(last_x * k.dir, k.dir < 0 ? 200 - 25 : 1200 + 200 - 25);
    }
}

TEST_F(PenguinLevel, ASliderThatHitsThePenguinCostsItThreeOnceAndIsFlungBack) {
    struct Case { const char* kind; const char* knocked; eng::EffectSize stars; double back; };
    const Case cases[] = {
        {"objSliderL", "objPenguinKnockedL", eng::EffectSize::Large, +10},
        {"objSliderR", "objPenguinKnockedR", eng::EffectSize::Medium, -10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        chicken_away();
        const double before = g.cpu_score, chicken_before = g.player_score;
        ObjPenguinMask* m = penguin_mask();
        eng::Instance* s = make(k.kind, -100, 540);
        // Placed on the penguin by hand instead of sliding in, so the hit falls in the very next
        // step and the score change can be tied to it.
        s->x = m->x;
        s->y = m->y - 20;
        s->vspeed = 0;
        const eng::Id id = s->id;
        e.particles().made.clear();
        run(1);
        EXPECT_EQ(g.cpu_score, before - 3);
        EXPECT_EQ(g.player_score, chicken_before);
        EXPECT_EQ(effects(eng::EffectKind::Star, k.stars), 6);
        // replaced by its knocked form in the same step, which flies up and back
        ASSERT_TRUE(alive(id, k.knocked));
        eng::Instance* f = e.find(id);
        EXPECT_EQ(f->hspeed, k.back);
        EXPECT_EQ(f->vspeed, -10);
        EXPECT_EQ(f->gravity, 5);
        // Gravity is added before the move: -10 plus 5 gives a speed of -5, and the knocked form
        // rises by 5 in that step.
        const double y0 = f->y;
        run(1);
        EXPECT_EQ(g.cpu_score, before - 3);  // it touches nothing now
        EXPECT_EQ(f->y, y0 - 5);
        EXPECT_EQ(f->vspeed, -5);
        // and falls out of the room
        const int gone = run_until([&] { return !alive(id, k.knocked); }, 60);
        ASSERT_GT(gone, 0);
        EXPECT_EQ(g.cpu_score, before - 3);
    }
}

TEST_F(PenguinLevel, ASliderOnTheIceKnocksTheChickenOutAndIsFlungBack) {
    without_penguin();
    struct Case { const char* kind; const char* knocked; double back; };
    for (const Case& k : {Case{"objSliderL", "objPenguinKnockedL", +10}, Case{"objSliderR", "objPenguinKnockedR", -10}}) {
        SCOPED_TRACE(k.kind);
        // The second case starts with the chicken still knocked out by the first, so this waits
        // until it is unhurt, visible and back on the ground. The same player object recovers,
        // which is why p stays usable.
        ASSERT_GT(run_until([&] { return e.exists<ObjPlayer>() && p->hurt == 0 && p->visible && p->m.free == 0; }, 400), 0);
        const double before = g.player_score;
        const eng::Id id = make(k.kind, -100, 540)->id;
        ASSERT_GT(run_until([&] { return !alive(id, k.kind); }, 120), 0);
        // A slider costs the chicken 1 point, against 3 for the penguin. The check is relative
        // because the score carries over from the first case.
        EXPECT_EQ(g.player_score, before - 1);
        EXPECT_EQ(p->hurt, 1);
        EXPECT_TRUE(e.exists<ObjChickenFly>());
        ASSERT_TRUE(alive(id, k.knocked));
        EXPECT_NEAR(e.find(id)->hspeed, k.back, 1e-9);
    }
}

TEST_F(PenguinLevel, TheSlidersAreWhatThePenguinDodges) {
    chicken_away();
    auto* peng = e.first<ObjPenguin>();
    ASSERT_NE(peng, nullptr);
    eng::Instance* s = make("objSliderR", -100, 540);
    run(1);
    EXPECT_EQ(peng->closePenguin, s->id);
}

// ---------------------------------------------------------------- the icicles

TEST_F(PenguinLevel, AnIcicleKnocksTheChickenOutAndFallsOn) {
    const eng::Id id = make("objIcicle", p->x, -100)->id;
    ASSERT_GT(run_until([&] { return g.player_score != 0; }, 60), 0);
    EXPECT_EQ(g.player_score, -3);
    EXPECT_EQ(p->hurt, 1);
    ASSERT_TRUE(alive(id, "objIcicle"));
    const double vsp = e.find(id)->vspeed;
    double last_y = 0;
    // The condition doubles as a check after each step: it records the last height seen and
    // confirms the speed stays constant, then ends the wait once the icicle is gone.
    ASSERT_GT(run_until([&] {
        if (!alive(id, "objIcicle")) return true;
        EXPECT_EQ(e.find(id)->vspeed, vsp);
        last_y = e.find(id)->y;
        return false;
    }, 60), 0);
    EXPECT_GT(last_y, 640 + 100);  // gone in the first step it is more than 100 below the bottom edge
    // One step earlier it was not yet past the limit of 740. At a speed of 22, for example, it
    // could be last seen at 750 after standing at 728.
    EXPECT_LE(last_y - vsp, 640 + 100);
    EXPECT_EQ(g.player_score, -3);
}

TEST_F(PenguinLevel, EveryIcicleThatReachesThePenguinCostsItThree) {
    chicken_away();
    ObjPenguinMask* m = penguin_mask();
    e.particles().made.clear();
    eng::Instance* a = make("objIcicle", m->x, m->y - 50);
    eng::Instance* b = make("objIcicle", m->x, m->y - 50);
    a->vspeed = b->vspeed = 0;
    // The ids are taken before the step because both icicles are destroyed in it, and their
    // pointers must not be used after that.
    const eng::Id ia = a->id, ib = b->id;
    run(1);
    // Two icicles arriving in the same step both count: 2 times 3 points, and below 2 times 6
    // stars.
    EXPECT_EQ(g.cpu_score, -6);
    EXPECT_FALSE(alive(ia, "objIcicle"));
    EXPECT_FALSE(alive(ib, "objIcicle"));
    EXPECT_EQ(effects(eng::EffectKind::Star, eng::EffectSize::Large), 12);
    EXPECT_EQ(g.player_score, 0);
}

// ---------------------------------------------------------------- the marker, the shake, the scenery

TEST_F(PenguinLevel, TheWarningMarkerShowsFor90StepsOrAsLongAsItsCreatorSays) {
    for (int life : {90, 10}) {
        SCOPED_TRACE(life);
        auto* x = e.create<ObjExclamation>(600, 320);
        // For 90 the timer is left alone, so that round tests the marker's own default and the
        // other tests a creator's override.
        if (life != 90) x->set_timer(0, life);
        const eng::Id id = x->id;
        run(life - 1);
        ASSERT_TRUE(alive(id, "objExclamation"));
        EXPECT_EQ(x->x, 600);
        EXPECT_EQ(x->y, 320);
        run(1);
        EXPECT_FALSE(alive(id, "objExclamation"));
    }
}

TEST_F(PenguinLevel, TheShakeRocksTheViewWhileTheStampedeLastsAndLeavesItUpright) {
    ViewCanvas views;
    e.set_canvas(&views);
    // no stampede: over at once
    e.view().angle = 3;
    e.create<ObjRumble>(0, 0);
    EXPECT_EQ(e.view().angle, 0);
    run(1);
    EXPECT_FALSE(e.exists<ObjRumble>());
    EXPECT_EQ(views.angles.back(), 0);
    // with one: 5 sin t each frame until the stampede goes, upright in that same step
    eng::Instance* herd = make("objStampede", 600, -2000);
    // Called before each step to pin the herd in place, so it cannot move off and end the shake
    // early, whichever objStampede is registered.
    auto freeze = [&] {
        herd->x = 600;
        herd->y = -2000;
        herd->hspeed = herd->vspeed = herd->gravity = 0;
    };
    e.create<ObjRumble>(0, 0);
    views.angles.clear();
    for (int t = 1; t <= 30; ++t) {
        freeze();
        run(1);
        ASSERT_EQ(views.angles.size(), size_t(t));
        // t counts steps since the shake was created and is taken in radians, so the first frame
        // shows 5 sin 1, about 4.21.
        EXPECT_NEAR(views.angles.back(), 5 * std::sin(double(t)), 1e-9);
    }
    // a second shake is not started while one runs (the generator asks first) and ends with it
    herd->instance_destroy();
    run(1);
    EXPECT_FALSE(e.exists<ObjRumble>());
    EXPECT_EQ(views.angles.back(), 0);
    EXPECT_EQ(e.view().angle, 0);
    // never more than 240 steps, even while a stampede stays
    herd = make("objStampede", 600, -2000);
    e.create<ObjRumble>(0, 0);
    int steps = 0;
    // The limit of 400 turns an endless shake into a failed check instead of a hang.
    while (e.exists<ObjRumble>() && steps < 400) {
        freeze();
        run(1);
        ++steps;
    }
    EXPECT_EQ(steps, 240);
    EXPECT_EQ(views.angles.back(), 0);
    // the short jolt: 20 steps, no stampede needed
    herd->instance_destroy();
    e.create<ObjShortRumble>(0, 0);
    views.angles.clear();
    run(19);
    EXPECT_TRUE(e.exists<ObjShortRumble>());
    EXPECT_NEAR(views.angles.back(), 5 * std::sin(19.0), 1e-9);
    run(1);
    EXPECT_FALSE(e.exists<ObjShortRumble>());
    EXPECT_EQ(views.angles.back(), 0);
    // views is local to this test, so the engine must be given back the fixture's canvas before it
    // goes out of scope.
    e.set_canvas(&canvas);
}

TEST_F(PenguinLevel, TheBackdropFlipBooksPageThroughTheirRings) {
    for (const BackdropRing& ring : backdrop_rings()) {
        SCOPED_TRACE(ring.animator);
        auto& layers = e.backdrops();
        layers.assign(7, eng::BackdropLayer{.sprite = "bgIce", .visible = false});
        layers[0].visible = true;
        layers[6].visible = true;  // a layer outside the ring is left alone
        eng::Instance* a = make(ring.animator, 0, 0);
        // Gives the index of the one visible layer of the ring, or -1 when none or several show,
        // so comparing with an index also proves that the old page was hidden.
        auto shown = [&] {
            int n = 0, at = -1;
            for (int i = 0; i < ring.layers; ++i)
                if (layers[size_t(i)].visible) ++n, at = i;
            return n == 1 ? at : -1;
        };
        run(59);
        EXPECT_EQ(shown(), 0);
        // Goes twice round the ring to cover the wrap. The first change comes at step 60 and the
        // later ones 15 steps apart; with 4 layers the expected pages are 1, 2, 3, 0 and then the
        // same again.
        for (int change = 1; change <= 2 * ring.layers; ++change) {
            run(change == 1 ? 1 : 15);
            EXPECT_EQ(shown(), change % ring.layers) << "change " << change;
            EXPECT_TRUE(layers[6].visible);
        }
        a->instance_destroy();
    }
    // a room with fewer layers than the ring pages through the ones it has
    e.backdrops().assign(2, eng::BackdropLayer{.sprite = "bgIce", .visible = false});
    e.backdrops()[0].visible = true;
    make("objNYCBG", 0, 0);
    run(60);
    EXPECT_TRUE(e.backdrops()[1].visible);
    EXPECT_FALSE(e.backdrops()[0].visible);
    run(15);
    EXPECT_TRUE(e.backdrops()[0].visible);
}

TEST_F(PenguinLevel, SnowFallsFromTheTopEveryStep) {
    // the level's room is dressed with its scenery by the game's set-up (started in SetUp)
    run(2);
    ASSERT_TRUE(e.exists<ObjSnowGlobe>());
    e.particles().made.clear();
    run(10);
    int snow = 0;
    for (const auto& m : e.particles().made)
        if (m.kind == eng::EffectKind::Snow) {
            ++snow;
            EXPECT_EQ(m.size, eng::EffectSize::Large);
            EXPECT_EQ(m.color, eng::c_white);
            EXPECT_TRUE(m.above);
            EXPECT_EQ(m.y, 0);
            EXPECT_GE(m.x, 0);
            EXPECT_LT(m.x, 1200);
        }
    // Ten steps give ten flakes, one per step, as the list was cleared after the two opening
    // steps.
    EXPECT_EQ(snow, 10);
}

}  // namespace
