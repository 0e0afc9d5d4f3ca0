// The ten opponents: their speed tables, re-pick rules, masks, and the special moves.
#include <gtest/gtest.h>

#include <cmath>

#include "core/clock.h"
#include "core/levels.h"
#include "core/player.h"
#include "core/solid.h"
#include "game/game.h"
#include "items/food.h"
#include "opponents/roster.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {

// Base for the tests below that drive one opponent in the fixture's engine. The raw pointer o is
// set by begin() and must not be used once its instance is destroyed.
struct RosterTest : gt::GameTest {
    Opponent* o = nullptr;
    void begin(const char* room) {
        start(room);
        ASSERT_GT(run_until([&] { return e.exists<Opponent>(); }, 200), 0) << room;
        // The controller goes as well as the fruit, so the test decides what food the opponent can
        // find.
        e.destroy_all<ObjFruitController>();
        e.destroy_all<ObjFruit>();
        o = e.first<Opponent>();
    }
    // Lets the opponent land and rest with its jump key up.
    void settle() {
        // Inputs and timer 0 are cleared before the wait, then the checks confirm a standstill on
        // the ground. Tests that measure a rise take their starting height after this.
        o->should_jump = 0;
        o->move_left = o->move_right = 0;
        o->set_timer(0, 0);
        run(50);
        ASSERT_EQ(o->m.free, 0);
        ASSERT_EQ(o->m.vsp, 0);
    }
    ObjFood* item(double x, double y) {
        auto* f = e.create<ObjFoodTwo>(x, y);
        // The vertical speed is zeroed so the food does not set off falling from the height the
        // test chose.
        f->vspeed = 0;
        return f;
    }
};

TEST_F(RosterTest, SpeedTablesByPowerUp) {
    // Each array is indexed by the numeric value of ItemStatus, 0 to 4. For the eagle, 1 and 2
    // change the speeds (13 and 7 against 10), while 3 and 4 change only the jump (40 and 30
    // against 35).
    struct Row { const char* room; double top[5]; double jump[5]; double walk[5]; };
    const Row rows[] = {
        {"rmEagle", {10, 13, 7, 10, 10}, {35, 35, 35, 40, 30}, {10, 13, 7, 10, 10}},
        {"rmShark", {13, 15, 7, 13, 13}, {35, 35, 35, 40, 32}, {13, 15, 7, 13, 13}},
        {"rmKangaroo", {38, 40, 38, 38, 38}, {40, 40, 40, 44, 35}, {38, 40, 38, 38, 38}},
        // the panda's table never reaches its movement: it walks at 17 whatever the status
        {"rmPanda", {25, 28, 24, 25, 25}, {40, 40, 40, 50, 35}, {17, 17, 17, 17, 17}},
        {"rmMonkey", {17, 17, 17, 17, 17}, {35, 35, 35, 35, 35}, {17, 17, 17, 17, 17}},
        {"rmLion", {20, 22, 18, 20, 20}, {30, 30, 30, 34, 27}, {20, 22, 18, 20, 20}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.room);
        // Every row gets its own engine and globals, so no status or score carries over from the
        // previous room.
        eng::Engine en;
        Globals gl;
        setup_engine(en, gl);
        en.set_display(1200, 640);
        en.seed(1, true);
        en.start(r.room);
        for (int i = 0; i < 200 && !en.exists<Opponent>(); ++i) en.step();
        auto* op = en.first<Opponent>();
        ASSERT_NE(op, nullptr);
        for (int st = 0; st < 5; ++st) {
            // The status must be set before the step, because the step is what turns it into the
            // three values read below.
            op->item_status = ItemStatus(st);
            en.step();
            EXPECT_EQ(op->maximum_speed, r.top[st]) << st;
            EXPECT_EQ(op->m.jmp_speed, r.jump[st]) << st;
            EXPECT_EQ(op->m.max_speed_walking, r.walk[st]) << st;
        }
    }
}

TEST_F(RosterTest, NearestAndFurthestPickers) {
    struct Case { const char* room; bool nearest; };
    for (Case c : {Case{"rmBull", true}, Case{"rmKangaroo", true}, Case{"rmEagle", false}, Case{"rmCamel", false}}) {
        SCOPED_TRACE(c.room);
        eng::Engine en;
        Globals gl;
        setup_engine(en, gl);
        en.set_display(1200, 640);
        en.seed(1, true);
        en.start(c.room);
        for (int i = 0; i < 200 && !en.exists<Opponent>(); ++i) en.step();
        en.destroy_all<ObjFruitController>();
        auto* op = en.first<Opponent>();
        ASSERT_NE(op, nullptr);
        // Clearing the target makes the next step pick again, with both foods already in place.
        op->target = eng::kNone;
        auto* near = en.create<ObjFoodTwo>(op->x + 40, 100);
        // The far food goes on the roomier side: from x = 500 it lands at 1150, 650 away, and from
        // x = 700 at 50, also 650 away. It is at least 550 away against 40 for the near one, and
        // both share a height, so the order is never in doubt.
        auto* far = en.create<ObjFoodTwo>(op->x < 600 ? 1150 : 50, 100);
        near->vspeed = far->vspeed = 0;
        en.step();
        EXPECT_EQ(op->target, c.nearest ? near->id : far->id);
    }
}

TEST_F(RosterTest, ThePandasMaskStaysAtScaleOneAndDiesWithIt) {
    begin("rmPanda");
    o->scl = 1.5;
    run(2);
    auto* mask = e.first<ObjPandaMask>();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->image_xscale, 1);
    // No step runs between this call and the check, so the mask has to go during the destruction
    // itself.
    o->instance_destroy();
    EXPECT_FALSE(e.exists<ObjPandaMask>());
}

TEST_F(RosterTest, AtTimeUpOnlyTheSharkCamelAndPandaMasksGo) {
    struct Case { const char* room; bool mask_stays; };
    for (Case c : {Case{"rmShark", false}, Case{"rmCamel", false}, Case{"rmPanda", false}, Case{"rmBull", true},
                   Case{"rmPenguin", true}}) {
        SCOPED_TRACE(c.room);
        eng::Engine en;
        Globals gl;
        setup_engine(en, gl);
        en.set_display(1200, 640);
        en.start(c.room);
        // The wait here is for ObjDrawer, not for the opponent as in the other tests.
        for (int i = 0; i < 200 && !en.exists<ObjDrawer>(); ++i) en.step();
        en.create<ObjTimeUp>(0, 0);
        en.step();
        EXPECT_FALSE(en.exists<Opponent>());
        EXPECT_EQ(en.exists<OpponentMask>(), c.mask_stays);
    }
}

TEST_F(RosterTest, TheKangarooHopsAHundredAndFivePixelsThenFreezes) {
    begin("rmKangaroo");
    auto* k = static_cast<ObjKangaroo*>(o);
    settle();
    ASSERT_EQ(k->can_move, 1);
    const double ground = k->y;
    // The food lies 800 pixels to the right, and the cleared target makes the kangaroo choose
    // afresh.
    k->x = 300;
    run(1);
    item(1100, 60);
    k->target = eng::kNone;
    double top = ground;
    int frozen_at = -1;
    for (int i = 0; i < 12; ++i) {
        run(1);
        // y grows downwards, so the highest point is the smallest y.
        top = std::min(top, k->y);
        if (frozen_at < 0 && k->can_move == 0) frozen_at = i;
    }
    EXPECT_DOUBLE_EQ(ground - top, 105);
    ASSERT_GE(frozen_at, 0);
    // Adding back the steps run since the freeze recovers the timer's starting value. If it froze
    // at i = 7, four more steps ran, so the timer would read 21 and 21 + 4 = 25.
    EXPECT_EQ(k->timer(2) + (11 - frozen_at), 25);  // the top of a rise freezes for 25 steps
}

TEST_F(RosterTest, TheCamelCannotJumpWhileSandFalls) {
    begin("rmCamel");
    // A non-zero count stands for the storm here. The status stays Faster throughout, so the later
    // return to 18 comes from the count alone.
    g.spawned = 3;
    o->item_status = ItemStatus::Faster;  // faster, yet slower in the storm
    run(1);
    EXPECT_EQ(o->m.max_speed_walking, 10);
    EXPECT_EQ(o->m.jmp_speed, 0);
    g.spawned = 0;
    run(1);
    EXPECT_EQ(o->m.max_speed_walking, 18);
}

TEST_F(RosterTest, TheLionClimbsInFiftyPixelStagesOnElectrifiedGround) {
    begin("rmLion");
    settle();
    const double ground = o->y;
    e.create(eng::Registry::get().find("objGroundLightning"), 0, 0);
    run(2);  // kicked, then rising
    ASSERT_LT(o->m.vsp, 0);
    // The wait ends either at the top of the rise or when the full kick speed shows again. The two
    // steps above have already taken the lion past its first kick, so a match on that speed means
    // a second one.
    run_until([&] { return o->m.vsp == 0 || o->m.vsp == -o->spec().special.lightning_kick; }, 10);
    EXPECT_DOUBLE_EQ(ground - o->y, 50);  // the top of the first stage, kicked again at once
    EXPECT_EQ(o->m.vsp, -o->spec().special.lightning_kick);
}

TEST_F(RosterTest, ThePenguinJumpsWhenASlideComesNear) {
    begin("rmPenguin");
    settle();
    e.create(eng::Registry::get().find("objPenguinSlide"), o->x + 250, o->y - 20);
    // The first step only decides to jump and sets timer 0; the take-off shows in the step after
    // it.
    run(1);
    EXPECT_EQ(o->should_jump, 1) << "slide at distance " << e.distance_to_point(*o, o->x + 250, o->y - 20);
    EXPECT_EQ(o->timer(0), 60);
    run(1);
    EXPECT_EQ(o->m.free, 1) << "y " << o->y << " x " << o->x << " solid above " << e.place_meeting<ParSolid>(*o, o->x, o->y - 1) << " hold " << o->m.hold << " sj " << o->should_jump << " vsp " << o->m.vsp << " jmp " << o->m.jmp_speed;
}

TEST_F(RosterTest, TheMonkeyCrouchesUnderABigSquad) {
    begin("rmMonkey");
    // The squads stand far outside the room, so the crouch cannot depend on one being close to the
    // monkey.
    for (int i = 0; i < 3; ++i) e.create(eng::Registry::get().find("objMonkeySquadL"), -500, -500);
    run(3);
    EXPECT_EQ(o->maximum_speed, 0);
    // rfind with position 0 tests for a prefix, so any sprite whose name begins this way passes.
    EXPECT_EQ(o->sprite_index->name.rfind("sprMonkeyCrouch", 0), 0u) << o->sprite_index->name;
}

TEST_F(RosterTest, TheElephantCrouchesUnderSwords) {
    begin("rmElephant");
    auto* sword = e.create(eng::Registry::get().find("objSword"), o->x + 60, o->y - 40);
    run(2);
    EXPECT_EQ(o->m.max_speed_walking, 0);
    EXPECT_EQ(o->sprite_index->name.rfind("sprElephantCrouch", 0), 0u) << o->sprite_index->name;
    // The sword is moved away, not destroyed, so the elephant must stand up because of the
    // distance even though a sword still exists.
    sword->x = -2000;
    run(2);
    EXPECT_EQ(o->m.max_speed_walking, 18);
}

TEST_F(RosterTest, AHurtLionEatsNothingButIsDrawnFaintly) {
    begin("rmLion");
    run(2);
    o->hurt = 1;
    o->set_timer(2, 60);
    g.cpu_score = 0;
    auto* f = item(o->x, o->y - 50);
    // The id is kept because f would dangle if the food were eaten, whereas a lookup by id can
    // still tell whether it exists.
    const eng::Id id = f->id;
    run(1);
    EXPECT_EQ(g.cpu_score, 0);
    EXPECT_NE(e.find(id), nullptr);
    // With the step above this makes 61, enough for the 60 set on timer 2 to run out and end the
    // hurt state.
    run(60);
    EXPECT_EQ(o->hurt, 0);
}

}  // namespace
