// The tutorial played headless in its real room: each lesson's hand-over, the inputs that
// advance the tasks, the practice fruit, the way out.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/back.h"
#include "core/clock.h"
#include "core/player.h"
#include "game/game.h"
#include "items/food.h"
#include "opponents/opponent.h"
#include "tests/game_fixture.h"
#include "tutorial/lessons.h"
#include "tutorial/practice_fruit.h"
#include "tutorial/tutorial.h"
#include "tests/fixtures.h"

using namespace grimbeak;

namespace {

constexpr int kLesson = ObjTutorial::kLessonSteps;
// In a room 1200 wide these come to x = 1020 and x = 180. They serve both as the goals of the two
// running lessons and as the range in which a practice fruit appears, with the right end excluded.
constexpr double kRight = 0.85 * 1200, kLeft = 0.15 * 1200;

struct Tutorial : gt::GameTest {
    std::filesystem::path dir;
    ObjTutorial* t = nullptr;
    ObjPlayer* p = nullptr;

    static void SetUpTestSuite() {
        gt::load_game();
        register_tutorial_kinds(eng::Registry::get());  // a no-op once the game registers them itself
        eng::Registry::get().link();
    }
    void SetUp() override {
        gt::GameTest::SetUp();
        add_tutorial_rooms(e);
        dir = fx::scratch_dir(std::string("tutorial_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        g.save_dir = dir.string();
        start("rmTutorial");
        t = e.first<ObjTutorial>();
        p = e.first<ObjPlayer>();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    bool in_tutorial() const { return e.room_name() == "rmTutorial"; }
    // Steps until the lesson counter reaches `n`; the number of steps, or -1.
    int run_to_lesson(int n, int limit = 2000) {
        // Leaving the room ends the wait too, and is tested first so that `t` is not read
        // afterwards. A result of 0 or more therefore does not prove by itself that lesson `n` was
        // reached.
        return run_until([&] { return !in_tutorial() || t->lesson >= n; }, limit);
    }
    // Up to the start of lesson n with every task done by keys and tilt, as fast as allowed.
    void reach(int n) {
        // Each pass sets the input the current lesson asks for and then runs one step. There is no
        // step limit: the loop ends when the lesson counter gets to `n` or the room is left.
        while (in_tutorial() && t->lesson < n) {
            switch (t->lesson) {
                // run to the far end and stop there, short of the wall
                case 2: e.input().set_tilt(p->x < kRight ? 1 : 0); break;
                case 3: e.input().set_tilt(p->x > kLeft ? -1 : 0); break;
                // Flipping the key on each step gives a release every second step, and it is the
                // release that completes the task.
                case 4: toggle_key(eng::Key::Up); break;
                case 6: catch_fruit(); break;
                case 8: toggle_key(eng::Key::Down); break;
                // Levels the device again, so a tilt left over from the running lessons does not
                // carry the chicken on through the others.
                default: e.input().set_tilt(0); break;
            }
            run(1);
        }
        e.input().set_tilt(0);
        ASSERT_TRUE(in_tutorial());
        // Fails as well when the counter has already passed `n`, so calls within one visit to the
        // room must go upwards. A failed ASSERT returns from this helper only; the test that
        // called it carries on.
        ASSERT_EQ(t->lesson, n);
    }
    void toggle_key(eng::Key k) { e.input().raw_key(k, !e.input().held(k)); }
    // The step in between lets the engine see the key held. The release is only queued here and
    // takes effect in the caller's next step, which is why callers run one more before checking a
    // flag.
    void tap_key(eng::Key k) {
        e.input().raw_key(k, true);
        run(1);
        e.input().raw_key(k, false);
    }
    // Puts the chicken under the falling practice fruit.
    void catch_fruit() {
        // Only x is changed, so the fruit still has to fall onto the chicken. It starts at y = -50
        // and falls 10 a step, so the chicken moves under it from the sixth step, at y = 10.
        if (auto* f = e.first<ObjTutorialFruit>(); f && f->y > 0) p->x = f->x;
    }
    std::vector<std::string> lesson_texts() const {
        std::vector<std::string> v;
        // Texts come out in drawing order. A lesson's text is drawn five times, the black letters
        // last, so back() gives the one on top.
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Text && op.font == "fntTimer") v.push_back(op.name);
        return v;
    }
};

// ---------------------------------------------------------------- the room

TEST_F(Tutorial, TheRoomHoldsAStandingChickenAndNoMatch) {
    run(2);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(p->m.free, 0);
    EXPECT_DOUBLE_EQ(p->y, 575);  // the turf is settled under it
    EXPECT_TRUE(e.exists<ObjBack>());
    EXPECT_FALSE(e.exists<Opponent>());
    EXPECT_FALSE(e.exists<ObjDrawer>());
    EXPECT_FALSE(e.exists<ObjFruitController>());
    // one bare item far outside the room, which the chicken's lookup always finds
    ASSERT_EQ(e.count<ObjFruit>(), 1);
    auto* decoy = e.first<ObjFruit>();
    EXPECT_EQ(decoy->x, -100);
    EXPECT_EQ(decoy->y, -100);
    EXPECT_EQ(p->nearest_fruit, decoy->id);
    EXPECT_FALSE(e.exists<ObjTutorialFruit>());
}

TEST_F(Tutorial, TheChickenReachesBothEndsOfTheRoom) {
    e.input().set_tilt(1);
    // A timeout returns -1, so asking for more than 0 steps also checks that the chicken arrived.
    EXPECT_GT(run_until([&] { return p->x >= kRight; }, 200), 0);
    e.input().set_tilt(-1);
    EXPECT_GT(run_until([&] { return p->x <= kLeft; }, 200), 0);
    // pressed against the wall it stays in the room and on the ground
    run(100);
    EXPECT_GT(e.bbox(*p, p->x, p->y).l, -4);
    EXPECT_DOUBLE_EQ(p->y, 575);
}

TEST_F(Tutorial, TheLessonTextHasAStraightWhiteRimAndBlackLetters) {
    run(1);
    std::vector<eng::RecordingCanvas::Op> ops;
    for (const auto& op : canvas.ops)
        if (op.kind == eng::RecordingCanvas::Op::Text) ops.push_back(op);
    ASSERT_EQ(ops.size(), 5u);
    // One pixel right, left, below and above in white, then the black letters at the centre. The
    // order matters: black drawn any earlier would be partly covered by the rim.
    const double at[5][2] = {{601, 95}, {599, 95}, {600, 96}, {600, 94}, {600, 95}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ops[i].name, "Welcome to the tutorial!");
        EXPECT_EQ(ops[i].font, "fntTimer");
        EXPECT_EQ(ops[i].x, at[i][0]);
        EXPECT_EQ(ops[i].y, at[i][1]);
        EXPECT_EQ(ops[i].color, i < 4 ? eng::c_white : eng::c_black);
    }
}

// ---------------------------------------------------------------- the lessons in order

TEST_F(Tutorial, PlayedThroughEveryTextShowsInOrderAndTheTutorialEndsInTheLevelSelect) {
    const std::vector<std::string> expected = {
        "Welcome to the tutorial!",
        "Move the character by tilting right/left",
        "Try moving the player all the way right",
        "Now all the way left",
        "Swipe up to jump",
        "Your jumps get shorter if you jump in quick succession",
        "Try to collect food that falls",
        "Different foods have different point values",
        "Swipe down to duck",
        "You'll need to avoid various obstacles to beat your opponent",
        "You can quit by holding the back button on your phone!",
        "Good Luck!",
    };
    std::vector<std::string> shown;
    std::vector<long> began;
    for (int n = 0; n < 12; ++n) {
        reach(n);
        began.push_back(e.step_count());
        // Drops what was drawn up to now, so the single step below records this lesson's text
        // alone.
        canvas.clear();
        run(1);
        ASSERT_FALSE(lesson_texts().empty());
        shown.push_back(lesson_texts().back());
    }
    EXPECT_EQ(shown, expected);
    // every text stays at least a lesson's time; the timed ones exactly that long
    for (int n = 0; n + 1 < 12; ++n) {
        SCOPED_TRACE(n);
        // The starts were noted before the extra drawing step, so that step counts towards the
        // lesson it belongs to. The last lesson has no successor to measure against and is timed
        // separately below.
        EXPECT_GE(began[size_t(n) + 1] - began[size_t(n)], kLesson);
        if (ObjTutorial::kLessons[size_t(n)].moves_on == ObjTutorial::MovesOn::Time) {
            EXPECT_EQ(began[size_t(n) + 1] - began[size_t(n)], kLesson);
        }
    }
    // "Good Luck!" for 60 steps, then the level select
    int left = run_until([&] { return !in_tutorial(); }, 200);
    EXPECT_EQ(left, kLesson - 1);  // one step of the last lesson ran above
    EXPECT_EQ(e.room_name(), "rmLevelSelect");
    EXPECT_EQ(g.player_score, 0);
}

TEST_F(Tutorial, ReachingTheRightEndEarlyIsNoticedAtTheFirstTest) {
    reach(1);
    e.input().set_tilt(1);  // the whole of lesson 1 spent running right
    ASSERT_GT(run_to_lesson(2), 0);
    e.input().set_tilt(0);
    ASSERT_GE(p->x, kRight);
    // The first test of a lesson comes after 60 steps and passes here. Had it missed the early
    // arrival, the lesson could have ended at step 65 at the soonest.
    EXPECT_EQ(run_to_lesson(3), kLesson);
}

TEST_F(Tutorial, ATaskNotDoneIsTestedEveryFiveStepsUntilItIs) {
    reach(3);
    ASSERT_GE(p->x, kRight);
    run(300);  // level device: the chicken stays at the right
    EXPECT_EQ(t->lesson, 3);
    e.input().set_tilt(-1);
    int arrived = run_until([&] { return p->x <= kLeft; }, 200);
    ASSERT_GT(arrived, 0);
    // The tests keep their own five-step rhythm whatever the moment of arrival, so between 0 and 5
    // steps are left. The limit of 10 leaves room to tell a late move from none.
    int moved_on = run_to_lesson(4, 10);
    EXPECT_GE(moved_on, 0);
    EXPECT_LE(moved_on, ObjTutorial::kRetestSteps);
}

// ---------------------------------------------------------------- jumping and ducking

TEST_F(Tutorial, AJumpBeforeTheJumpingLessonDoesNotCount) {
    reach(3);
    tap_key(eng::Key::Up);
    run(1);
    EXPECT_EQ(t->has_jumped, 0);
    e.input().set_tilt(-1);
    ASSERT_GT(run_to_lesson(4), 0);
    e.input().set_tilt(0);
    // Long enough for the first test at 60 steps and many of the five-step ones after it, all
    // without a jump.
    run(200);
    EXPECT_EQ(t->lesson, 4);
}

TEST_F(Tutorial, ADuckInAnotherLessonDoesNotCount) {
    reach(4);
    tap_key(eng::Key::Down);
    run(1);
    EXPECT_EQ(t->has_ducked, 0);
    tap_key(eng::Key::Up);
    reach(8);
    run(200);
    EXPECT_EQ(t->lesson, 8);
}

// Each control the player has: the arrow key, a swipe anywhere, the on-screen key area.
enum class Control { Key, Swipe, KeyArea };
struct TaskCase { int lesson; eng::Key key; Control control; };

const char* control_name(Control c) { return c == Control::Key ? "Key" : c == Control::Swipe ? "Swipe" : "KeyArea"; }
// Readable, stable names and printouts for the cases (the build lists the tests by name).
std::string task_case_name(const ::testing::TestParamInfo<TaskCase>& p) {
    // GoogleTest accepts only letters, digits and underscores here and needs each name to be
    // unique; key and control together occur once per case.
    return std::string(eng::key_name(p.param.key)) + "By" + control_name(p.param.control);
}
// GoogleTest finds this through argument-dependent lookup when it prints a parameter; without it a
// case would show as raw bytes.
[[maybe_unused]] void PrintTo(const TaskCase& c, std::ostream* os) {
    *os << "lesson " << c.lesson << ", " << eng::key_name(c.key) << " by " << control_name(c.control);
}

class TutorialTask : public Tutorial, public ::testing::WithParamInterface<TaskCase> {
protected:
    void perform(const TaskCase& c) {
        auto& in = e.input();
        // y grows downwards, so the jump swipe goes from 300 to 240 and the duck swipe from 300 to
        // 360.
        const double swipe = c.key == eng::Key::Up ? -60 : 60;
        switch (c.control) {
            case Control::Key: tap_key(c.key); break;
            case Control::Swipe:
                in.raw_touch_down(600, 300);
                run(1);
                in.raw_touch_move(600, 300 + swipe);
                run(1);
                in.raw_touch_up(600, 300 + swipe);
                run(1);  // the swipe pad lets go of the arrow
                break;
            case Control::KeyArea:  // display pixels: jump area bottom right, duck area bottom left
                in.raw_touch_down(c.key == eng::Key::Up ? 1200 - 100 : 60, 640 - 60);
                run(1);
                in.raw_touch_up(c.key == eng::Key::Up ? 1200 - 100 : 60, 640 - 60);
                break;
        }
        run(1);  // the release arrives
    }
};

TEST_P(TutorialTask, ItsReleaseInTheFirstSixtyStepsMovesOnAtTheFirstTest) {
    const TaskCase c = GetParam();
    reach(c.lesson);
    run(10);
    const int before = int(e.step_count());
    perform(c);
    EXPECT_EQ(c.key == eng::Key::Up ? t->has_jumped : t->has_ducked, 1);
    // The steps already used come off the lesson's 60. A key tap takes 2 steps after the first 10,
    // so 48 remain; a swipe takes 4, so 46 remain.
    const int spent = int(e.step_count()) - before + 10;
    EXPECT_EQ(run_to_lesson(c.lesson + 1), kLesson - spent);
}

// The lesson and the key have to match, since a release counts only in its own lesson: 4 for Up, 8
// for Down.
INSTANTIATE_TEST_SUITE_P(Controls, TutorialTask,
                         ::testing::Values(TaskCase{4, eng::Key::Up, Control::Key},
                                           TaskCase{4, eng::Key::Up, Control::Swipe},
                                           TaskCase{4, eng::Key::Up, Control::KeyArea},
                                           TaskCase{8, eng::Key::Down, Control::Key},
                                           TaskCase{8, eng::Key::Down, Control::Swipe},
                                           TaskCase{8, eng::Key::Down, Control::KeyArea}),
                         task_case_name);

// ---------------------------------------------------------------- the practice fruit

TEST_F(Tutorial, ThePracticeFruitFallsFromTheTopWhenTheFoodLessonBegins) {
    reach(5);
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        eng::Engine en;
        Globals gl;
        gl.save_dir = dir.string();
        // a fresh fruit per seed, in the real room
        grimbeak::setup_engine(en, gl);
        add_tutorial_rooms(en);
        en.seed(seed, true);
        en.start("rmTutorial");
        // The position given here is overridden by the fruit itself, as the checks on x and y
        // below show.
        auto* f = en.create<ObjTutorialFruit>(-200, -200);
        SCOPED_TRACE(seed);
        EXPECT_GE(f->x, kLeft);
        EXPECT_LT(f->x, kRight);
        EXPECT_EQ(f->y, -50);
        EXPECT_EQ(f->vspeed, 10);
        EXPECT_EQ(f->image_speed, 0);
        EXPECT_GE(f->frame(), 0);
        EXPECT_LT(f->frame(), f->sprite_index->frames());
        // The sign is free, so it may turn either way, by at least 4 and less than 10 degrees a
        // step.
        EXPECT_GE(std::fabs(f->rot_speed), 4);
        EXPECT_LT(std::fabs(f->rot_speed), 10);
    }
    EXPECT_FALSE(e.exists<ObjTutorialFruit>());
    run_to_lesson(6);
    ASSERT_EQ(e.count<ObjTutorialFruit>(), 1);  // created in the step the lesson began
    auto* f = e.first<ObjTutorialFruit>();
    const double angle = f->image_angle;
    run(1);
    EXPECT_DOUBLE_EQ(f->image_angle, angle + f->rot_speed);
}

TEST_F(Tutorial, AMissedFruitComesBackAtTheTopAndTheLessonWaits) {
    reach(6);
    auto* f = e.first<ObjTutorialFruit>();
    ASSERT_NE(f, nullptr);
    // Leaves at least 500 pixels between them: a fruit at 500 sends the chicken to 1100, one at
    // 600 sends it to 100.
    p->x = f->x < 600 ? 1100 : 100;  // well away from where it falls
    bool fell_out = false;
    int back = run_until([&] {
        // The fruit is above the room at the start as well, so y < 0 alone would end the wait at
        // once. Remembering that it fell out first makes the second condition mean a return.
        if (f->y > 640 + 50) fell_out = true;
        return fell_out && f->y < 0;
    }, 200);
    ASSERT_GT(back, 0);
    EXPECT_EQ(f->y, -50 + 10);  // put back at -50, then it fell one step
    EXPECT_GE(f->x, kLeft);
    EXPECT_LT(f->x, kRight);
    EXPECT_EQ(t->got_food, 0);
    EXPECT_EQ(t->lesson, 6);
    EXPECT_EQ(e.count<ObjTutorialFruit>(), 1);
}

TEST_F(Tutorial, TheFruitCountsOnlyFromAboveTheChickensOrigin) {
    reach(6);
    auto* f = e.first<ObjTutorialFruit>();
    ASSERT_NE(f, nullptr);
    // Stops the fall, so the fruit stays at the heights set below.
    f->vspeed = 0;
    f->x = p->x;
    for (double below : {10.0, 0.0}) {  // overlapping, but level with the chicken or lower
        f->y = p->y + below;
        run(3);
        ASSERT_TRUE(f->alive()) << below;
        EXPECT_EQ(t->got_food, 0);
    }
    // One pixel above is enough, while the equal height tried before was not: the comparison is
    // strict. `f` must not be used after the next step, which removes the fruit.
    f->y = p->y - 1;
    run(1);
    EXPECT_FALSE(e.exists<ObjTutorialFruit>());
    EXPECT_EQ(t->got_food, 1);
    EXPECT_EQ(g.player_score, 0);  // practice scores nothing
}

TEST_F(Tutorial, AfterTheCatchTheNextLessonFollowsAtTheNextMinuteMark) {
    reach(6);
    const long began = e.step_count();
    ASSERT_GT(run_until([&] {
        // Runs with each check of the condition, so the chicken is kept under the fruit until it
        // is caught.
        catch_fruit();
        return t->got_food == 1;
    }, 500), 0);
    EXPECT_EQ(t->lesson, 6);
    run_to_lesson(7);
    EXPECT_EQ((e.step_count() - began) % kLesson, 0);
    EXPECT_FALSE(e.exists<ObjTutorialFruit>());  // no new fruit once one was caught
    // Runs on into the ducking lesson, which waits for a duck that never comes, so the tutorial is
    // still open for the last check.
    run(3 * kLesson);
    EXPECT_FALSE(e.exists<ObjTutorialFruit>());
}

TEST_F(Tutorial, AFoodLessonWithNoFruitFallingDropsANewOne) {
    reach(6);
    e.destroy_all<ObjTutorialFruit>();
    run(1);
    EXPECT_FALSE(e.exists<ObjTutorialFruit>());
    // The missing fruit is not replaced at once but at one of the lesson's own tests, which falls
    // within these 60 steps.
    run(kLesson);
    EXPECT_EQ(e.count<ObjTutorialFruit>(), 1);
    EXPECT_EQ(t->lesson, 6);
}

// ---------------------------------------------------------------- quitting

TEST_F(Tutorial, HoldingBackForSixtyStepsQuitsToTheLevelSelect) {
    struct Case { const char* how; int lesson; };
    for (const Case c : {Case{"back key", 0}, Case{"back key", 8}, Case{"finger on the quit control", 2}}) {
        SCOPED_TRACE(std::string(c.how) + " in lesson " + std::to_string(c.lesson));
        e.goto_room("rmTutorial");
        // Lets the room change take place before the new room's objects are looked up.
        run(1);
        t = e.first<ObjTutorial>();
        p = e.first<ObjPlayer>();
        reach(c.lesson);
        auto* back = e.first<ObjBack>();
        ASSERT_NE(back, nullptr);
        const bool key = std::string(c.how) == "back key";
        double bx = 0, by = 0;
        if (key) {
            e.input().raw_key(eng::Key::Backspace, true);
        } else {
            const auto box = e.bbox(*back, back->x, back->y);
            // The box is in room coordinates while raw touches take display pixels, so its centre
            // is converted first.
            e.room_to_display((box.l + box.r) / 2, (box.t + box.b) / 2, bx, by);
            e.input().raw_touch_down(bx, by);
        }
        EXPECT_EQ(run_until([&] { return !in_tutorial(); }, 100), ObjBack::kHoldSteps);
        EXPECT_EQ(e.room_name(), "rmLevelSelect");
        // Without the release, the key or finger would still be held when the next case enters the
        // tutorial.
        if (key) e.input().raw_key(eng::Key::Backspace, false);
        else e.input().raw_touch_up(bx, by);
        run(1);
    }
}

}  // namespace
