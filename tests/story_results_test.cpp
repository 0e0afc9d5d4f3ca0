// The opening story, the weigh-in and the orb award, played headless in their real rooms with a
// save file of their own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "core/levels.h"
#include "engine/ini.h"
#include "game/game.h"
#include "engine/log.h"
#include "menus/save.h"
#include "results/scales.h"
#include "story/flash.h"
#include "story/opening.h"
#include "story/orbs.h"
#include "tests/game_fixture.h"

using namespace grimbeak;
namespace fs = std::filesystem;

namespace {

// Size expected of the story and orb rooms; W / 2 = 600 is also the x that tap_anywhere touches.
constexpr double W = 1200, H = 640;
constexpr double kScalesH = 720;  // the weigh-in room is taller

// The rooms these scenes lead to, where they are not built yet.
void add_missing_rooms(eng::Engine& en) {
    // A room the engine already knows is left as it is. A bare name is enough for the others,
    // because the tests only compare room_name() after a scene has led there.
    for (const char* room : {"rmMainMenu", "rmLevelSelect"})
        if (!en.find_room(room)) en.add_room({.name = room});
}

// The music controller, which the game makes once at start-up, zeroes level_num in the first
// room of a run; a scene entered straight away gets the level just played back.
void enter_scene(eng::Engine& en, Globals& gl, const std::string& room) {
    // Read before start(), because start() is what loses it.
    const double level = gl.level_num;
    en.seed(1, true);
    en.start(room);
    gl.level_num = level;
}

// Press and release are both queued before the single step, so one step sees the whole tap. A tap
// therefore counts as one step wherever a test counts them.
void tap_anywhere(eng::Engine& en) {
    en.input().raw_touch_down(600, 320);
    en.input().raw_touch_up(600, 320);
    en.step();
}

// A second game for the table-driven cases, sharing the test's save folder.
struct Game {
    // Declared before the engine, so it is built first and destroyed last; setup_engine ties the
    // two together.
    Globals g;
    eng::Engine e;
    explicit Game(const std::string& save_dir) {
        setup_engine(e, g);
        e.set_display(1200, 640);
        // Must be set before a scene is entered, since the save file is found through
        // save_path(g).
        g.save_dir = save_dir;
        // Comes after setup_engine, so that rooms registered there are found and not added a
        // second time.
        add_missing_rooms(e);
    }
    void enter(const std::string& room) { enter_scene(e, g, room); }
    void tap() { tap_anywhere(e); }
    void run(int n) {
        for (int i = 0; i < n; ++i) e.step();
    }
};

// Base of the three scene suites. Each test gets an empty save folder and an empty log, and the
// helpers read the two things a scene leaves behind: the save file and the drawing operations on
// the canvas.
struct SceneTest : gt::GameTest {
    fs::path dir;

    void SetUp() override {
        gt::GameTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterized test names contain slashes, which would turn the folder name into a nested
        // path.
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps test processes running side by side out of each other's folders.
        dir = fs::temp_directory_path() / ("grimbeak_scenes_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        g.save_dir = dir.string();
        add_missing_rooms(e);
        // The log is shared by the whole process, so lines from earlier tests are dropped before
        // this one starts.
        eng::Log::get().enable(true);
        eng::Log::get().clear();
    }
    void TearDown() override { fs::remove_all(dir); }

    void enter(const std::string& room) { enter_scene(e, g, room); }
    void tap() {
        // Leaves only the drawing of the tap's own step on the canvas.
        canvas.clear();
        tap_anywhere(e);
    }
    // Opens the file anew on each call, so it sees what was really written and not what the
    // globals hold. The default of -99 is a value no test here expects, so a missing key shows up
    // as a failure.
    double saved(const char* key, double def = -99) const {
        eng::IniFile f;
        f.open(save_path(g));
        return f.read_real(kSaveSection, key, def);
    }
    // Changes one key of the existing file; the verdict test relies on the other levels' keys
    // surviving this.
    void store(const char* key, double v) const {
        eng::IniFile f;
        f.open(save_path(g));
        f.write_real(kSaveSection, key, v);
        f.close();
    }
    // Counts whole strings that match exactly. Outlined text is drawn five times, so one outlined
    // caption counts as 5 and a plain one as 1.
    int text_count(const std::string& s) const {
        auto t = texts();
        return int(std::count(t.begin(), t.end(), s));
    }
    // Gives the first match, or null if the text was not drawn. The pointer leads into canvas.ops,
    // so use it before the canvas is cleared or drawn on again.
    const eng::RecordingCanvas::Op* text_op(const std::string& s) const {
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Text && op.name == s) return &op;
        return nullptr;
    }
};

// ================================================================ the opening story

struct Story : SceneTest {};

TEST_F(Story, PanelsFollowEachOtherOnTimeAndEndInTheMainMenu) {
    create_save_if_missing(g);
    enter("rmStory");
    // the step (counted from the room's start) in which each panel first exists
    const std::map<std::string, long> expected = {
        {"objStory2", 60},   {"objStory3", 199},  {"objStory4", 248},  {"objStory5", 297},
        {"objStory6", 346},  {"objStory7", 405},  {"objStory8", 464},  {"objStory9", 603},
        {"objStory10", 646}, {"objStory11", 736}, {"objStory12", 795},
    };
    std::map<std::string, long> seen;
    long end = -1;
    // The 1200-step limit keeps a story that never ends from hanging the test; end then stays -1
    // and the check for 994 fails.
    while (e.step_count() < 1200 && end < 0) {
        run(1);
        if (e.room_name() == "rmMainMenu") {
            end = e.step_count();
            break;
        }
        // Only the first sighting is noted, so a panel that stays on screen keeps its arrival
        // step. The kinds are looked up by name because the table holds strings.
        for (const auto& [name, step] : expected)
            if (!seen.count(name) && e.exists(&eng::Registry::get().require(name))) seen[name] = e.step_count();
        // what each hand-over leaves on screen
        if (e.step_count() == 199) {
            EXPECT_EQ(e.count<ObjStory<1>>() + e.count<ObjStory<2>>(), 0);  // the picture replaced them
        }
        if (e.step_count() == 248) {
            // Panel 4 arrives in this same step, so the two pictures are never on screen together.
            EXPECT_FALSE(e.exists<ObjStory<3>>());
        }
        if (e.step_count() == 646) {
            EXPECT_EQ(e.count<ObjStory<6>>() + e.count<ObjStory<7>>() + e.count<ObjStory<8>>(), 0);
            EXPECT_FALSE(e.exists<ObjStory<9>>());
        }
        if (e.step_count() == 900) {
            EXPECT_TRUE(e.exists<ObjStory<10>>());  // the chicken and the last captions stay
            EXPECT_TRUE(e.exists<ObjStory<11>>());
            EXPECT_TRUE(e.exists<ObjStory<12>>());
        }
    }
    // Comparing whole maps also catches a panel that never came, since its key would be missing.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(end, 994);  // objStoryEnd, about 1,000 steps in
    EXPECT_EQ(saved("cutscene"), 1);
    EXPECT_EQ(g.cutscene_seen, 0);  // skippable from the next run on, not in this one
}

TEST_F(Story, CaptionsFadeInAtTheirPlaces) {
    enter("rmStory");
    run(100);  // panel 1 fully shown, panel 2 fading in since step 60
    const std::string one = story_panels()[0].caption, two = story_panels()[1].caption;
    EXPECT_EQ(text_count(one), 5);  // outlined: four rims and the letters
    EXPECT_EQ(text_count(two), 1);  // plain
    const auto* a = text_op(one);
    const auto* b = text_op(two);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->font, "fntStory");
    EXPECT_EQ(a->alpha, 1);
    EXPECT_EQ(b->color, eng::c_white);
    // Panel 2 exists from step 60, so steps 60 to 100 give 41 fades of 0.02 each: an alpha of
    // 0.82.
    EXPECT_NEAR(b->alpha, 41 * 0.02, 1e-9);
    EXPECT_DOUBLE_EQ(b->x, W / 2);
    EXPECT_DOUBLE_EQ(b->y, 40);
    // Goes on to step 405, where panel 7 first exists, to check that captions 6 and 7 sit one
    // below the other.
    run(405 - 100);
    auto* p7 = e.first<ObjStory<7>>();
    ASSERT_TRUE(p7);
    EXPECT_DOUBLE_EQ(e.first<ObjStory<6>>()->y, 10);
    EXPECT_DOUBLE_EQ(p7->y, 80);
}

TEST_F(Story, PicturesComeOutOfAWhiteFlash) {
    enter("rmStory");
    run(199);
    // Alpha of the first white rectangle drawn, or -1 if there is none. A check for at most 0 thus
    // accepts both a fully faded veil and one no longer drawn.
    auto white_veil = [&] {
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Rect && op.color == eng::c_white) return op.alpha;
        return -1.0;
    };
    struct Case { long step; const char* picture; double x; };
    // The steps are those in which panels 3, 4 and 5 arrive.
    for (Case c : {Case{199, "bgNYC1", 0}, Case{248, "bgEgypt", 0}, Case{297, "bgRome2", -30}}) {
        SCOPED_TRACE(c.picture);
        // Runs only the steps still needed: none for the first case, which is already at 199, then
        // 30 from 218 to 248.
        run(int(c.step - e.step_count()));
        ASSERT_FALSE(canvas.ops.empty());
        auto bg = std::find_if(canvas.ops.begin(), canvas.ops.end(), [&](const auto& op) {
            return op.kind == eng::RecordingCanvas::Op::Background && op.name == c.picture;
        });
        ASSERT_NE(bg, canvas.ops.end());
        EXPECT_DOUBLE_EQ(bg->x, c.x);
        EXPECT_NEAR(white_veil(), 0.95, 1e-9);
        // From 0.95 the veil is gone 19 steps later, which fits a loss of 0.05 a step: 0.95 - 19 *
        // 0.05 = 0.
        run(19);
        EXPECT_LE(white_veil(), 0);
    }
}

TEST_F(Story, TheChickenWalksInAndStopsInTheMiddle) {
    enter("rmStory");
    // Panel 10, the chicken, first exists in this step.
    run(646);
    auto* chicken = e.first<ObjStory<10>>();
    ASSERT_TRUE(chicken);
    EXPECT_DOUBLE_EQ(chicken->y, H - 50);
    EXPECT_EQ(chicken->sprite_index->name, "sprChickenWalkR");
    // Long enough for the walk to finish, after which the standing sprite takes over from the
    // walking one.
    run(200);
    EXPECT_DOUBLE_EQ(chicken->x, W / 2);
    EXPECT_EQ(chicken->sprite_index->name, "sprChickenStand");
    auto chicken_draw = std::find_if(canvas.ops.begin(), canvas.ops.end(), [](const auto& op) {
        return op.kind == eng::RecordingCanvas::Op::Sprite && op.name == "sprChickenStand";
    });
    ASSERT_NE(chicken_draw, canvas.ops.end());
    EXPECT_EQ(chicken_draw->xscale, 0.5);
}

TEST_F(Story, TouchesDoNothingOnAFirstRun) {
    create_save_if_missing(g);
    g.cutscene_seen = 0;
    enter("rmStory");
    // Twenty rounds of one tap and 40 steps make 820 steps, short of the 994 at which the story
    // ends by itself. Leaving the room within the loop could therefore only come from a touch.
    for (int i = 0; i < 20; ++i) {
        tap();
        run(40);
        ASSERT_EQ(e.room_name(), "rmStory");
    }
    EXPECT_EQ(saved("cutscene"), 0);
}

TEST_F(Story, OnceSeenATouchSkipsItWithoutWriting) {
    create_save_if_missing(g);
    // Set in memory only, while the file still says 0, so a skip that wrote the key would be
    // noticed below.
    g.cutscene_seen = 1;
    enter("rmStory");
    run(30);
    tap();
    EXPECT_EQ(e.room_name(), "rmMainMenu");
    EXPECT_EQ(saved("cutscene"), 0);
}

TEST_F(Story, ThePlanetTurnsBehindTheCaptions) {
    enter("rmStory");
    auto* planet = e.first<ObjPlanet>();
    ASSERT_TRUE(planet);
    run(60);
    // One degree a step.
    EXPECT_DOUBLE_EQ(planet->angle, 60);
    // A larger depth lies further back, so the planet is behind the caption.
    EXPECT_GT(planet->depth, e.first<ObjStory<1>>()->depth);
}

// ================================================================ the weigh-in

struct WeighIn : SceneTest {
    ObjScaleBar* bar() { return e.first<ObjScaleBar>(); }
    // runs until the verdict may be given
    void until_can_exit() {
        // The verdict object does not exist while the counters run, hence the null test before
        // can_exit is read. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_GT(run_until([&] { auto* o = e.first<ObjScaleOver>(); return o && o->can_exit == 1; }), 0);
    }
};

TEST_F(WeighIn, CountersRunUpOneKgPerStepThenTheVerdictStarts) {
    g.player_score = 30;
    g.cpu_score = 20;
    enter("rmScales");
    ASSERT_TRUE(bar());
    EXPECT_DOUBLE_EQ(bar()->x, W / 2);
    EXPECT_DOUBLE_EQ(bar()->y, kScalesH / 3);
    // The counters start at 1 and gain 1 a step, so 19 steps bring both to 20. The right one has
    // then reached its target and stays there.
    run(19);
    EXPECT_EQ(bar()->currentL, 20);
    EXPECT_EQ(bar()->currentR, 20);
    run(9);
    EXPECT_EQ(bar()->currentL, 29);
    EXPECT_EQ(bar()->currentR, 20);
    EXPECT_FALSE(e.exists<ObjScaleOver>());
    EXPECT_EQ(text_count("29 kg"), 5);
    // Step 29 brings the left counter to 30, and the verdict object appears in that same step.
    run(1);
    EXPECT_TRUE(e.exists<ObjScaleOver>());
    // Many steps later the counter has not run past its target and no second verdict object has
    // been made.
    run(50);
    EXPECT_EQ(bar()->currentL, 30);
    EXPECT_EQ(e.count<ObjScaleOver>(), 1);
}

TEST_F(WeighIn, TheHeavierSideGoesDownAndTheTiltStopsAtThirty) {
    struct Case { double player, cpu, weighty; };
    // The expected tilt is 50 * (left - right) / right, held within -30 and 30, with scores below
    // 1 taken as 1. So 40 against 10 gives 150, cut to 30; 12 against 10 gives 10; 0 against -5 is
    // 1 against 1, which gives 0; -4 against 2 is 1 against 2, which gives -25.
    for (Case c : {Case{40, 10, 30}, Case{10, 40, -30}, Case{12, 10, 10}, Case{10, 12, -50.0 * 2 / 12}, Case{0, -5, 0},
                   Case{-4, 2, 50.0 * (1 - 2) / 2}}) {
        SCOPED_TRACE(testing::Message() << c.player << " vs " << c.cpu);
        Game s(dir.string());
        s.g.player_score = c.player;
        s.g.cpu_score = c.cpu;
        s.enter("rmScales");
        auto* b = s.e.first<ObjScaleBar>();
        // Giving the beam a known width keeps the 280 px reach checked below independent of the
        // shipped picture.
        b->sprite_index = gt::flat_ground_sprite("tstBeam", 600, 30);  // a beam 600 wide
        // Outlasts the longest count here, 39 steps for 40 kg.
        s.run(60);
        EXPECT_NEAR(b->weighty, c.weighty, 1e-9);
        EXPECT_NEAR(b->totaly, b->weighty + b->wiggly, 1e-12);
        EXPECT_LE(std::abs(b->wiggly), 2);
        // the hanging points sit 280 px either side of the pivot; the baskets 200 px below them
        EXPECT_NEAR(eng::point_distance(b->x, b->y, b->right_x, b->right_y), 280, 1e-9);
        // The two hanging points mirror each other about the pivot, so their mean x is the pivot's
        // x.
        EXPECT_NEAR(b->left_x + b->right_x, 2 * b->x, 1e-9);
        EXPECT_DOUBLE_EQ(b->basket1_y, b->left_y + 200);
        EXPECT_DOUBLE_EQ(b->basket2_x, b->right_x);
        // The wiggle can add up to 2 either way, so which basket hangs lower is only certain for a
        // larger tilt. The y axis points down: the lower basket has the larger y.
        if (c.weighty > 2) {
            EXPECT_GT(b->basket1_y, b->basket2_y);  // the chicken is heavier: left down
        } else if (c.weighty < -2) {
            EXPECT_LT(b->basket1_y, b->basket2_y);
        }
    }
}

TEST_F(WeighIn, ScoresOfZeroOrLessShowAsOneKg) {
    g.player_score = 0;
    g.cpu_score = -6;
    enter("rmScales");
    run(1);
    EXPECT_EQ(bar()->targetL, 1);
    EXPECT_EQ(bar()->targetR, 1);
    // Two counters with five drawings each.
    EXPECT_EQ(text_count("1 kg"), 10);
    EXPECT_EQ(text_count("Time to Weigh In!"), 5);
}

TEST_F(WeighIn, DrawsEachContestantsPictureInItsBasket) {
    g.leftDraw = kChickenPicture;
    g.rightDraw = level(7).right_draw;
    enter("rmScales");
    run(2);
    // Keeps the last drawing of each sprite by name. The pointers lead into canvas.ops, so no step
    // may run before they are read.
    std::map<std::string, const eng::RecordingCanvas::Op*> drawn;
    int ropes = 0;
    for (const auto& op : canvas.ops) {
        if (op.kind == eng::RecordingCanvas::Op::Sprite) drawn[op.name] = &op;
        if (op.kind == eng::RecordingCanvas::Op::Line) {
            ++ropes;
            EXPECT_EQ(op.color, (eng::Color{43, 29, 22}));  // drawn like the art's outlines
            EXPECT_EQ(op.width, 3);
        }
    }
    EXPECT_EQ(ropes, 4);
    // Checked before the lookups below, because indexing the map with a name that was not drawn
    // would add a null pointer.
    ASSERT_TRUE(drawn.count("sprWeighChicken") && drawn.count("sprWeighPanda"));
    EXPECT_DOUBLE_EQ(drawn["sprWeighChicken"]->x, bar()->basket1_x);
    EXPECT_DOUBLE_EQ(drawn["sprWeighChicken"]->y, bar()->basket1_y + 15);
    EXPECT_DOUBLE_EQ(drawn["sprWeighPanda"]->x, bar()->basket2_x);
    // Each level's opponent needs a picture here; a number that belongs to none gives null.
    for (const Level& l : levels()) EXPECT_NE(weigh_picture(l.right_draw), nullptr) << l.title;
    EXPECT_EQ(weigh_picture(999), nullptr);
}

TEST_F(WeighIn, TheContestantsWaitThenTheHeavierCheersAndTheOtherSulks) {
    struct Case { const char* what; double player, cpu; WeighPose chicken, opponent; };
    for (Case c : {Case{"win", 30, 20, WeighPose::Cheer, WeighPose::Sulk}, Case{"loss", 12, 40, WeighPose::Sulk, WeighPose::Cheer},
                   Case{"tie", 25, 25, WeighPose::Sulk, WeighPose::Cheer},
                   // both show as 1 kg, yet the true scores decide, as the verdict does
                   Case{"loss below zero", -4, 0, WeighPose::Sulk, WeighPose::Cheer},
                   Case{"tie at zero", 0, 0, WeighPose::Sulk, WeighPose::Cheer}}) {
        SCOPED_TRACE(c.what);
        Game s(dir.string());
        eng::RecordingCanvas rc;
        // A Game has no recording canvas of its own, so drawings are only recorded once one is
        // attached.
        s.e.set_canvas(&rc);
        s.g.player_score = c.player;
        s.g.cpu_score = c.cpu;
        s.g.leftDraw = kChickenPicture;
        s.g.rightDraw = level(3).right_draw;
        s.enter("rmScales");
        // Frame in which each sprite was drawn in the step now on rc; rc must be cleared before
        // each step, or older drawings would mix in.
        auto frames = [&] {
            std::map<std::string, int> f;
            for (const auto& op : rc.ops)
                if (op.kind == eng::RecordingCanvas::Op::Sprite) f[op.name] = op.frame;
            return f;
        };
        for (;;) {  // while the counters run, both wait
            rc.clear();
            s.e.step();
            // Leaves before the waiting checks, since the step that brings the verdict already
            // draws the new poses. That drawing stays on rc and is what the next loop checks
            // first, at k = 0.
            if (s.e.exists<ObjScaleOver>()) break;
            ASSERT_EQ(frames()["sprWeighChicken"], int(WeighPose::Waiting));
            ASSERT_EQ(frames()["sprWeighCamel"], int(WeighPose::Waiting));
        }
        for (int k = 0; k < 120; ++k) {  // from the step the counters stop, and for as long as the room lasts
            EXPECT_EQ(frames()["sprWeighChicken"], int(c.chicken)) << k;
            EXPECT_EQ(frames()["sprWeighCamel"], int(c.opponent)) << k;
            rc.clear();
            s.e.step();
        }
        // rc is declared after s and so is destroyed before it; the engine must let go of the
        // canvas first.
        s.e.set_canvas(nullptr);
    }
}

TEST_F(WeighIn, TheTapHandShowsOnceATouchCanLeave) {
    g.player_score = 30;
    g.cpu_score = 20;
    enter("rmScales");
    auto hand = [&] {
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Sprite && op.name == "sprTapHint") return &op;
        // The cast gives both returns of the lambda the same pointer type, which its deduced
        // return type requires.
        return static_cast<const eng::RecordingCanvas::Op*>(nullptr);
    };
    ASSERT_GT(run_until([&] { return e.exists<ObjScaleOver>(); }), 0);
    int steps = 0;
    while (e.first<ObjScaleOver>()->can_exit != 1) {
        EXPECT_FALSE(hand());
        run(1);
        ++steps;
    }
    // The wait runs from the step in which the verdict object appears, whatever the scores were.
    EXPECT_EQ(steps, 90);
    ASSERT_TRUE(hand());
    // inside the room, and it pulses
    EXPECT_LT(hand()->x, W);
    EXPECT_LT(hand()->y, kScalesH);
    // A set is ordered, so its last and first elements are the largest and smallest scale seen
    // over the 30 steps.
    std::set<double> scales;
    for (int k = 0; k < 30; ++k) {
        run(1);
        ASSERT_TRUE(hand());
        scales.insert(hand()->xscale);
    }
    EXPECT_GT(*scales.rbegin() - *scales.begin(), 0.05);
}

TEST_F(WeighIn, SevenFireworksRiseInTheWinnersColour) {
    struct Case { double player, cpu; eng::Color colour; };
    // Equal scores fire red; only the case with the lower player score fires blue.
    for (Case c : {Case{30, 20, eng::c_red}, Case{20, 20, eng::c_red}, Case{5, 25, eng::c_blue}}) {
        SCOPED_TRACE(testing::Message() << c.player << " vs " << c.cpu);
        Game s(dir.string());
        s.g.player_score = c.player;
        s.g.cpu_score = c.cpu;
        s.enter("rmScales");
        // Leaves time for the count and for all seven flights to end, so that no firework object
        // is left while the particle record still holds what they made.
        s.run(200);
        auto* over = s.e.first<ObjScaleOver>();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->things_shot, 7);
        EXPECT_EQ(s.e.count<ObjRedFirework>() + s.e.count<ObjBlueFirework>(), 0);  // all have burst
        int large = 0, small = 0;
        for (const auto& m : s.e.particles().made) {
            EXPECT_EQ(m.kind, eng::EffectKind::Firework);
            EXPECT_EQ(m.color, c.colour);
            (m.size == eng::EffectSize::Large ? large : small) += 1;
        }
        // One large burst for each firework; the small ones are the trail.
        EXPECT_EQ(large, 7);
        EXPECT_GE(small, 7 * 19);  // a trail spark every step of a flight of at least 20 steps
    }
}

TEST_F(WeighIn, AFireworkStartsBelowTheRoomAndRisesFast) {
    enter("rmScales");
    // Repeated because the start values are random and the checks are for ranges.
    for (int i = 0; i < 50; ++i) {
        auto* f = e.create<ObjBlueFirework>(0, 0);
        // The position passed to create() is replaced: the firework picks its own x and starts 100
        // px under the floor.
        EXPECT_DOUBLE_EQ(f->y, kScalesH + 100);
        EXPECT_GE(f->x, 0);
        EXPECT_LT(f->x, W);
        // Negative speed is upward, here from 15 up to just under 20 px a step.
        EXPECT_LE(f->vspeed, -15);
        EXPECT_GT(f->vspeed, -20);
        EXPECT_GE(f->timer(0), 20);
        EXPECT_LE(f->timer(0), 30);
        f->instance_destroy();
    }
}

TEST_F(WeighIn, TouchesDoNothingUntilNinetyStepsAfterTheCounters) {
    g.player_score = 40;
    g.cpu_score = 10;
    g.level_num = 1;
    g.rightDraw = level(1).right_draw;
    enter("rmScales");
    // Counting from 1 to 40 takes 39 steps, and each tap is one of them.
    for (int i = 0; i < 39; ++i) {  // the counters finish in step 39
        tap();
        ASSERT_EQ(e.room_name(), "rmScales");
    }
    ASSERT_TRUE(e.exists<ObjScaleOver>());
    // Reaches step 127, so that the two taps fall on either side of the limit, 39 + 90 = 129.
    run(88);
    tap();  // step 128: the 89th after the verdict began
    EXPECT_EQ(e.room_name(), "rmScales");
    tap();  // step 129
    EXPECT_EQ(e.room_name(), "rmOrbs");  // the level's first win
}

TEST_F(WeighIn, TheVerdictSavesABetterWinAndFindsTheFirstWin) {
    struct Case {
        const char* what;
        double player, cpu;
        int level;
        double stored;   // the level's key in the file; kMissing: no key
        const char* room;
        double saved_after;
    };
    constexpr double kMissing = -1000;
    // A win leads to the orb only if the stored score is exactly 0; a missing key does not count
    // as 0, yet its score is still saved. The file changes only for a win above the stored value:
    // 30 replaces 25 but not 40, and a win with -2 leaves the 0.
    const Case cases[] = {
        {"first win", 30, 20, 1, 0, "rmOrbs", 30},
        {"better second win", 30, 20, 1, 25, "rmLevelSelect", 30},
        {"worse second win", 30, 20, 1, 40, "rmLevelSelect", 40},
        {"tie", 20, 20, 1, 0, "rmLevelSelect", 0},
        {"loss", 10, 20, 1, 0, "rmLevelSelect", 0},
        {"win at zero", 0, -3, 1, 0, "rmOrbs", 0},
        {"win below zero", -2, -3, 4, 0, "rmOrbs", 0},
        {"missing key", 30, 20, 3, kMissing, "rmLevelSelect", 30},
        {"last level", 50, 49, 10, 0, "rmOrbs", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so no score carries over from the one before.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Game s(dir.string());
        Globals& gl = s.g;
        create_save_if_missing(gl);
        const Level& l = level(c.level);
        {
            // Closed before store() opens the same file again, so that this level's value is put
            // on top of the sevens.
            eng::IniFile f;
            f.open(save_path(gl));
            for (const Level& o : levels()) f.write_real(kSaveSection, o.save_key, 7);  // every other level: 7
            f.close();
        }
        if (c.stored != kMissing) store(l.save_key, c.stored);
        else {
            // a file without the level's key
            eng::IniFile f;
            f.parse("[scores]\ncutscene=0\n");
            for (const Level& o : levels())
                if (o.number != c.level) f.write_real(kSaveSection, o.save_key, 7);
            ASSERT_TRUE(eng::write_file_atomic(save_path(gl), f.format()));
        }
        load_scores(gl);  // as the level select does before the match
        gl.player_score = c.player;
        gl.cpu_score = c.cpu;
        gl.rightDraw = l.right_draw;
        gl.level_num = c.level;
        s.enter("rmScales");
        // The longest count, 49 steps for 50 kg, plus the 90 steps of waiting makes 139, so after
        // 200 the tap is accepted.
        s.run(200);
        s.tap();
        EXPECT_EQ(s.e.room_name(), c.room);
        eng::IniFile f;
        f.open(save_path(gl));
        // Reading with kMissing as the default tells a key that is absent from one that holds 0.
        EXPECT_EQ(f.read_real(kSaveSection, l.save_key, kMissing), c.saved_after);
        for (const Level& o : levels()) {
            if (o.number != c.level) {
                EXPECT_EQ(f.read_real(kSaveSection, o.save_key, kMissing), 7) << o.save_key;
            }
        }
    }
}

TEST_F(WeighIn, AWinWritesTheTenHighScoresToTheLog) {
    g.player_score = 30;
    g.cpu_score = 20;
    g.level_num = 2;
    g.rightDraw = level(2).right_draw;
    // Indexed by level number from 1, which gives level 2 a score of -4 and level 10 a score of
    // 20.
    for (int n = 1; n <= 10; ++n) g.high[size_t(n)] = n * 3 - 10;
    enter("rmScales");
    until_can_exit();
    // Drops what was logged on the way, so only the lines written by the tap are compared.
    eng::Log::get().clear();
    tap();
    const auto& lines = eng::Log::get().lines();
    std::vector<std::string> highs;
    // Finding the word at position 0 means that the line starts with it.
    for (const auto& s : lines)
        if (s.rfind("high", 0) == 0) highs.push_back(s);
    // Level 2 still shows -4 although this win scored 30: the log has the scores as they stood
    // before it. The text must match to the character, including the missing space in the last
    // line.
    const std::vector<std::string> expected = {"high 1 = -7", "high 2 = -4", "high 3 = -1", "high 4 = 2",
                                               "high 5 = 5",  "high 6 = 8",  "high 7 = 11", "high 8 = 14",
                                               "high 9 = 17", "high 10= 20"};
    EXPECT_EQ(highs, expected);
    EXPECT_EQ(e.room_name(), "rmLevelSelect");  // level 2 was won before (-4 is no 0)
}

TEST_F(WeighIn, ALossWritesNothingToTheLog) {
    g.player_score = 10;
    g.cpu_score = 20;
    enter("rmScales");
    until_can_exit();
    eng::Log::get().clear();
    tap();
    EXPECT_EQ(e.room_name(), "rmLevelSelect");
    for (const auto& s : eng::Log::get().lines()) EXPECT_NE(s.rfind("high", 0), 0u) << s;
}

// ================================================================ the orb award

struct Orbs : SceneTest {};

TEST_F(Orbs, TheOrbSpiralsInForOneHundredAndFiftyStepsAndBursts) {
    struct Case { int level; eng::Color colour; };
    for (Case c : {Case{1, {245, 250, 106}}, Case{5, {79, 247, 110}}, Case{10, {219, 46, 179}}}) {
        SCOPED_TRACE(c.level);
        Game s(dir.string());
        eng::Engine& en = s.e;
        s.g.level_num = c.level;
        s.enter("rmOrbs");
        auto* chicken = en.first<ObjChickenOrb>();
        auto* orb = en.first<ObjOrb>();
        ASSERT_TRUE(chicken && orb);
        EXPECT_DOUBLE_EQ(chicken->x, W / 2);
        EXPECT_DOUBLE_EQ(chicken->y, H * 3 / 4);
        EXPECT_DOUBLE_EQ(orb->y, -100);
        // Frames count from 0 and levels from 1.
        EXPECT_EQ(orb->image_index, c.level - 1);
        for (int k = 1; k <= 149; ++k) {
            en.step();
            // ASSERT, not EXPECT: the lines below read through orb, which must not be used once
            // the orb is gone.
            ASSERT_TRUE(orb->alive()) << k;
            // The radius shrinks by 4 px and the angle grows by 10 degrees a step. At k = 149 the
            // radius is 4, and step 150 would make it 0, which is when the orb bursts.
            const double rad = 600 - 4 * k, ang = 10 * k * 3.14159265358979323846 / 180;
            ASSERT_NEAR(orb->x, W / 2 + rad * std::cos(ang), 1e-6) << k;
            // The sine is subtracted because y points down; the spiral's centre lies 20 px below
            // the chicken's origin.
            ASSERT_NEAR(orb->y, H * 3 / 4 - rad * std::sin(ang) + 20, 1e-6) << k;
        }
        EXPECT_EQ(orb->image_index, c.level - 1);  // it does not animate
        EXPECT_TRUE(en.particles().made.empty());
        // Step 150. From here on the orb pointer is no longer read; the engine is asked instead.
        en.step();
        EXPECT_FALSE(en.exists<ObjOrb>());
        EXPECT_EQ(en.count<ObjWhiteFlash>(), 1);
        ASSERT_EQ(en.particles().made.size(), 3u);
        for (const auto& m : en.particles().made) {
            EXPECT_EQ(m.kind, eng::EffectKind::Firework);
            EXPECT_EQ(m.size, eng::EffectSize::Large);
            EXPECT_EQ(m.color, c.colour);
            // The bursts are centred on the chicken's origin, without the 20 px offset of the
            // spiral.
            EXPECT_NEAR(m.x, W / 2, 1e-6);
            EXPECT_NEAR(m.y, H * 3 / 4, 1e-6);
        }
    }
}

TEST_F(Orbs, TheTrailFollowsFiveStepsApart) {
    g.level_num = 3;
    enter("rmOrbs");
    auto* orb = e.first<ObjOrb>();
    // Begins with the position before any step, so that the index equals the step number.
    std::vector<std::pair<double, double>> at = {{orb->x, orb->y}};  // at[k]: after step k
    for (int k = 1; k <= 16; ++k) {
        run(1);
        at.push_back({orb->x, orb->y});
    }
    // the trail moved on in steps 6, 11 and 16, each time taking the position of the step before
    EXPECT_DOUBLE_EQ(orb->x1, at[15].first);
    EXPECT_DOUBLE_EQ(orb->y1, at[15].second);
    // Each move hands the older points on: at[10], taken by the first point in step 11, went to
    // the second in step 16, and at[5], taken in step 6, has reached the third.
    EXPECT_DOUBLE_EQ(orb->x2, at[10].first);
    EXPECT_DOUBLE_EQ(orb->x3, at[5].first);
    EXPECT_DOUBLE_EQ(orb->y3, at[5].second);
    std::vector<double> alphas;
    for (const auto& op : canvas.ops)
        if (op.kind == eng::RecordingCanvas::Op::Sprite && op.name == "sprOrb") alphas.push_back(op.alpha);
    // Drawing order, faintest first: the oldest trail point comes first and the orb itself last,
    // on top.
    EXPECT_EQ(alphas, (std::vector<double>{0.25, 0.5, 0.75, 1}));
}

TEST_F(Orbs, TouchesWaitForTheBurstThenLeave) {
    struct Case { int level; const char* room; };
    for (Case c : {Case{3, "rmLevelSelect"}, Case{10, "rmConclusion"}}) {
        SCOPED_TRACE(c.level);
        Game s(dir.string());
        s.g.level_num = c.level;
        s.enter("rmOrbs");
        // Every tenth of the first 149 steps is a tap, and none of them may leave the room.
        for (int k = 1; k < 150; ++k) {
            if (k % 10 == 0) s.tap();
            else s.e.step();
            ASSERT_EQ(s.e.room_name(), "rmOrbs") << k;
        }
        s.e.step();  // the burst
        ASSERT_FALSE(s.e.exists<ObjOrb>());
        // Unlike the weigh-in there is no further wait: the first tap after the burst leaves, to
        // the conclusion after level 10 and to the level select after level 3.
        s.tap();
        EXPECT_EQ(s.e.room_name(), c.room);
    }
}

// The burst takes the spiralling orb away; the won orb then floats beside the chicken, in its
// level's frame, until the room ends, with the tap hand showing that a touch goes on.
TEST_F(Orbs, AfterTheBurstTheWonOrbFloatsBesideTheChicken) {
    for (int lvl : {1, 6, 10}) {
        SCOPED_TRACE(lvl);
        Game s(dir.string());
        eng::RecordingCanvas rc;
        s.e.set_canvas(&rc);
        s.g.level_num = lvl;
        s.enter("rmOrbs");
        auto drawn = [&](const char* name) {
            // Returns copies, so the result stays usable after rc is cleared.
            std::vector<eng::RecordingCanvas::Op> v;
            for (const auto& op : rc.ops)
                if (op.kind == eng::RecordingCanvas::Op::Sprite && op.name == name) v.push_back(op);
            return v;
        };
        for (int k = 1; k <= 150; ++k) {
            rc.clear();
            s.e.step();
            // Step 150 is left out because the hand appears with the burst; its drawing is the
            // first one checked in the loop below.
            if (k < 150) {
                ASSERT_TRUE(drawn("sprTapHint").empty()) << k;
            }
        }
        ASSERT_FALSE(s.e.exists<ObjOrb>());
        auto* chicken = s.e.first<ObjChickenOrb>();
        std::set<double> heights;
        for (int k = 0; k < 200; ++k) {
            const auto orbs = drawn("sprOrb");
            // Exactly one: the three trail copies are no longer drawn.
            ASSERT_EQ(orbs.size(), 1u) << k;
            EXPECT_EQ(orbs[0].frame, lvl - 1);
            EXPECT_DOUBLE_EQ(orbs[0].alpha, 1);
            // beside the chicken, about its middle, not on it
            EXPECT_GT(orbs[0].x, chicken->x + 60);
            EXPECT_LT(orbs[0].x, chicken->x + 130);
            EXPECT_LT(orbs[0].y, chicken->y - 30);
            EXPECT_GT(orbs[0].y, chicken->y - 100);
            heights.insert(orbs[0].y);
            EXPECT_EQ(drawn("sprTapHint").size(), 1u);
            rc.clear();
            s.e.step();
        }
        EXPECT_GT(heights.size(), 5u);  // it floats
        s.e.set_canvas(nullptr);
    }
}

TEST_F(Orbs, TheCaptionAppearsOnceTheOrbHasBurst) {
    g.level_num = 1;
    enter("rmOrbs");
    // One step short of the burst, the last at which the caption must still be absent.
    run(149);
    EXPECT_EQ(text_count("You got an orb!"), 0);
    run(2);
    EXPECT_EQ(text_count("You got an orb!"), 5);
    const auto* op = text_op("You got an orb!");
    EXPECT_EQ(op->xscale, 1.3);
    EXPECT_EQ(op->font, "fntTimer");
}

TEST_F(Orbs, OnlyOneFlashOfEachKindPerRoom) {
    enter("rmOrbs");
    auto* a = e.create<ObjWhiteFlash>(0, 0);
    // The second flash of a kind removes itself while being created, though create() still returns
    // it.
    auto* b = e.create<ObjWhiteFlash>(0, 0);
    // Another kind, so the living ObjWhiteFlash does not block it.
    auto* c = e.create<ObjWhiteFlash1>(0, 0);
    EXPECT_TRUE(a->alive());
    EXPECT_FALSE(b->alive());
    EXPECT_TRUE(c->alive());
    run(20);
    // The tolerance allows for rounding left over from the repeated small subtractions.
    EXPECT_LE(a->alph, 1e-9);
    EXPECT_TRUE(a->alive());  // it stays, invisible, and keeps blocking later ones
    EXPECT_FALSE(e.create<ObjWhiteFlash>(0, 0)->alive());
    EXPECT_FALSE(e.create<ObjWhiteFlash1>(0, 0)->alive());
}

// Takes level numbers from 1 to 10 and gives black on either side of that range. The colours of
// levels 1, 5 and 10 are checked through the burst in the spiral test.
TEST_F(Orbs, TheOrbColoursCoverTheTenLevels) {
    EXPECT_EQ(orb_color(0), eng::c_black);
    EXPECT_EQ(orb_color(2), (eng::Color{255, 0, 0}));
    EXPECT_EQ(orb_color(8), (eng::Color{55, 20, 163}));
    EXPECT_EQ(orb_color(11), eng::c_black);
    EXPECT_EQ(orb_color(-1), eng::c_black);
}


}  // namespace
