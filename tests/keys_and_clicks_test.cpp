// The menus and the scenes that wait for a tap, driven by keys only (as a keyboard or a gamepad
// sends them) and by mouse clicks only, from the start-up through a match and back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/ini.h"
#include "game/autoplay.h"
#include "game/game.h"
#include "menus/about.h"
#include "menus/level_select.h"
#include "menus/main_menu.h"
#include "results/scales.h"
#include "story/conclusion.h"
#include "story/orbs.h"
#include "tests/game_fixture.h"
#include "tutorial/key_hint.h"
#include "tutorial/lessons.h"

using namespace grimbeak;
using eng::Key;

namespace {

std::string fresh_dir(const std::string& name) {
    // one folder per process: test runs of two builds at once must not share a save file
    std::string dir = ::testing::TempDir() + "/grimbeak_keys_" + name + "_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

struct Player {
    Globals g;
    eng::Engine e;
    AutoPlayer ap;

    Player(const std::string& save_dir, uint64_t seed) {
        g.save_dir = save_dir;
        setup_engine(e, g);
        e.set_display(1200, 640);
        e.seed(seed, true);
        e.start("rmInit");
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) e.step();
    }
    void press(Key k) {
        e.input().raw_key(k, true);
        run(1);
        e.input().raw_key(k, false);
        run(1);
    }
    void click(double x, double y) {  // room pixels
        double dx, dy;
        e.room_to_display(x, y, dx, dy);
        e.input().raw_touch_down(dx, dy);
        run(1);
        e.input().raw_touch_up(dx, dy);
        run(1);
    }
    void click_centre() { click(e.room_width() / 2.0, e.room_height() / 2.0); }
    // The entries beside the centre one stand at the room's edges, on the carousel's line.
    void click_right() { click(e.room_width() - 40.0, e.room_height() - 200.0); }
    void click_left() { click(40, e.room_height() - 200.0); }
    // A drag of 120 px across the middle, released: a one-entry swipe. `left` moves the row on.
    void drag(bool left) {
        const double cx = e.room_width() / 2.0, cy = e.room_height() / 2.0, d = left ? -60 : 60;
        double dx, dy;
        e.room_to_display(cx - d, cy, dx, dy);
        e.input().raw_touch_down(dx, dy);
        run(1);
        e.room_to_display(cx + d, cy, dx, dy);
        e.input().raw_touch_move(dx, dy);
        run(1);
        e.input().raw_touch_up(dx, dy);
        run(1);
    }
    void drag_left() { drag(true); }
    void drag_right() { drag(false); }
    bool reach(const std::string& room, int limit, bool autoplay = false) {
        for (int i = 0; i < limit && e.room_name() != room; ++i) {
            if (autoplay) ap.drive(e);
            e.step();
        }
        return e.room_name() == room;
    }
    template <class Menu> Menu& settle() {
        run(25);  // armed, and the row at rest
        Menu* m = e.first<Menu>();
        EXPECT_NE(m, nullptr);
        EXPECT_TRUE(m->car.at_rest());
        return *m;
    }
    void wait_scales_open() {
        for (int i = 0; i < 600; ++i) {
            auto* over = e.first<ObjScaleOver>();
            if (over && over->can_exit == 1) return;
            e.step();
        }
    }
    void wait_orb_burst() {
        for (int i = 0; i < 600 && e.exists<ObjOrb>(); ++i) e.step();
        run(2);
    }
};

TEST(KeysOnly, FromStartUpThroughAMatchAndBackToTheMenus) {
    gt::load_game();
    const std::string dir = fresh_dir("session");
    bool won = false;
    for (uint64_t seed = 1; seed <= 8 && !won; ++seed) {
        SCOPED_TRACE(seed);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Player p(dir, seed);
        ASSERT_TRUE(p.reach("rmStory", 5));
        p.press(Key::Confirm);  // the first viewing cannot be skipped
        EXPECT_EQ(p.e.room_name(), "rmStory");
        ASSERT_TRUE(p.reach("rmMainMenu", 6000));

        auto& menu = p.settle<ObjMainMenu>();
        p.press(Key::Right);  // "About"
        EXPECT_EQ(p.settle<ObjMainMenu>().car.menu_item, 1);
        p.press(Key::Left);   // back on "Play Game"
        EXPECT_EQ(p.settle<ObjMainMenu>().car.menu_item, 0);
        p.press(Key::Cancel);  // the main menu has nowhere to go back to
        EXPECT_EQ(p.e.room_name(), "rmMainMenu");
        EXPECT_EQ(menu.car.menu_item, 0);
        p.press(Key::Confirm);
        ASSERT_EQ(p.e.room_name(), "rmLevelSelect");

        p.settle<ObjLevelSelect>();
        p.press(Key::Right);  // "Eve the Eagle"
        EXPECT_EQ(p.settle<ObjLevelSelect>().car.menu_item, 1);
        p.press(Key::Confirm);
        ASSERT_EQ(p.e.room_name(), "rmEagle");
        ASSERT_TRUE(p.reach("rmScales", 3000, true));  // the autoplayer plays by the arrow keys

        p.press(Key::Confirm);  // too early: the verdict is not in yet
        EXPECT_EQ(p.e.room_name(), "rmScales");
        p.wait_scales_open();
        won = p.g.player_score > p.g.cpu_score;
        p.press(Key::Confirm);
        if (!won) {
            EXPECT_EQ(p.e.room_name(), "rmLevelSelect");
            continue;
        }
        ASSERT_EQ(p.e.room_name(), "rmOrbs");
        p.run(3);
        p.press(Key::Confirm);  // not before the orb has burst
        EXPECT_EQ(p.e.room_name(), "rmOrbs");
        p.wait_orb_burst();
        p.press(Key::Confirm);
        ASSERT_EQ(p.e.room_name(), "rmLevelSelect");

        auto& select = p.settle<ObjLevelSelect>();
        EXPECT_EQ(select.car.menu_item, 1);  // it opens where it was left
        p.press(Key::Right);
        EXPECT_EQ(p.settle<ObjLevelSelect>().car.menu_item, 2);  // the shark, open now
        p.press(Key::Backspace);  // Escape
        ASSERT_EQ(p.e.room_name(), "rmMainMenu");

        p.settle<ObjMainMenu>();
        p.press(Key::Right);
        p.settle<ObjMainMenu>();
        p.press(Key::Confirm);
        ASSERT_EQ(p.e.room_name(), "rmAbout");
        p.settle<ObjAbout>();
        p.press(Key::Confirm);  // on "Credits": nothing to open
        EXPECT_EQ(p.e.room_name(), "rmAbout");
        p.press(Key::Right);
        EXPECT_EQ(p.settle<ObjAbout>().car.menu_item, ObjAbout::kBack);
        p.press(Key::Confirm);
        ASSERT_EQ(p.e.room_name(), "rmMainMenu");
        p.settle<ObjMainMenu>();
        p.press(Key::Right);
        p.settle<ObjMainMenu>();
        p.press(Key::Confirm);
        ASSERT_EQ(p.e.room_name(), "rmAbout");
        p.settle<ObjAbout>();
        p.press(Key::Cancel);  // a gamepad's east button
        EXPECT_EQ(p.e.room_name(), "rmMainMenu");
    }
    EXPECT_TRUE(won) << "no seed of eight gave the autoplayer a win";
    // the next run: the story, watched once, now gives way to a key
    Player next(dir, 1);
    ASSERT_TRUE(next.reach("rmStory", 5));
    next.run(10);
    next.press(Key::Confirm);
    EXPECT_EQ(next.e.room_name(), "rmMainMenu");
}

TEST(MouseOnly, FromStartUpThroughAMatchAndBackToTheMenus) {
    gt::load_game();
    const std::string dir = fresh_dir("clicks");
    Player p(dir, 2);
    ASSERT_TRUE(p.reach("rmStory", 5));
    ASSERT_TRUE(p.reach("rmMainMenu", 6000));

    p.settle<ObjMainMenu>();
    p.drag_left();
    EXPECT_EQ(p.settle<ObjMainMenu>().car.menu_item, 1);
    p.drag_right();
    EXPECT_EQ(p.settle<ObjMainMenu>().car.menu_item, 0);
    p.click_centre();
    ASSERT_EQ(p.e.room_name(), "rmLevelSelect");

    p.settle<ObjLevelSelect>();
    p.drag_left();
    EXPECT_EQ(p.settle<ObjLevelSelect>().car.menu_item, 1);
    p.click_centre();
    ASSERT_EQ(p.e.room_name(), "rmEagle");
    ASSERT_TRUE(p.reach("rmScales", 3000));  // no one at the controls
    p.wait_scales_open();
    const bool won = p.g.player_score > p.g.cpu_score;
    p.click_centre();
    if (won) {
        ASSERT_EQ(p.e.room_name(), "rmOrbs");
        p.wait_orb_burst();
        p.click_centre();
    }
    ASSERT_EQ(p.e.room_name(), "rmLevelSelect");

    auto& select = p.settle<ObjLevelSelect>();
    ASSERT_EQ(select.car.menu_item, 1);
    p.drag_right();
    EXPECT_EQ(p.settle<ObjLevelSelect>().car.menu_item, ObjLevelSelect::kTutorial);
    for (int i = 0; i < ObjLevelSelect::kBack; ++i) {
        p.drag_left();
        p.settle<ObjLevelSelect>();
    }
    EXPECT_EQ(select.car.menu_item, ObjLevelSelect::kBack);
    EXPECT_EQ(select.car.target_offset, -3300);  // exactly where a swipe lands on "Back"
    p.click_centre();
    ASSERT_EQ(p.e.room_name(), "rmMainMenu");

    p.settle<ObjMainMenu>();
    p.drag_left();
    p.settle<ObjMainMenu>();
    p.click_centre();
    ASSERT_EQ(p.e.room_name(), "rmAbout");
    p.settle<ObjAbout>();
    p.drag_left();
    EXPECT_EQ(p.settle<ObjAbout>().car.menu_item, ObjAbout::kBack);
    p.click_centre();
    EXPECT_EQ(p.e.room_name(), "rmMainMenu");

    Player next(dir, 1);
    ASSERT_TRUE(next.reach("rmStory", 5));
    next.run(10);
    next.click_centre();
    EXPECT_EQ(next.e.room_name(), "rmMainMenu");
}

// A key slides each carousel exactly as a one-entry swipe does, from every entry, wraps included.
struct MenuCase {
    const char* room;
    int entries;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.room; }
struct KeyLikeSwipe : ::testing::TestWithParam<MenuCase> {};

template <class Menu> Carousel& carousel(eng::Engine& e) { return e.first<Menu>()->car; }
Carousel& carousel_in(eng::Engine& e, const std::string& room) {
    if (room == "rmMainMenu") return carousel<ObjMainMenu>(e);
    if (room == "rmLevelSelect") return carousel<ObjLevelSelect>(e);
    return carousel<ObjAbout>(e);
}

TEST_P(KeyLikeSwipe, FromEveryEntryInBothDirections) {
    gt::load_game();
    const MenuCase& c = GetParam();
    const std::string dir = fresh_dir(std::string("like_swipe_") + c.room);
    for (bool right : {true, false}) {
        Player by_key(dir, 1), by_swipe(dir, 1);
        for (Player* p : {&by_key, &by_swipe}) {
            p->e.goto_room(c.room);
            p->run(25);
        }
        for (int i = 0; i < c.entries + 1; ++i) {
            SCOPED_TRACE(std::to_string(i) + (right ? " right" : " left"));
            by_key.press(right ? Key::Right : Key::Left);
            // a finger moving left moves the row on, as the right arrow does
            double ax, ay, bx, by;
            by_swipe.e.room_to_display(right ? 400 : 300, 300, ax, ay);
            by_swipe.e.room_to_display(right ? 300 : 400, 300, bx, by);
            by_swipe.e.input().raw_touch_down(ax, ay);
            by_swipe.run(1);
            by_swipe.e.input().raw_touch_up(bx, by);
            by_swipe.run(1);
            const Carousel &k = carousel_in(by_key.e, c.room), &s = carousel_in(by_swipe.e, c.room);
            EXPECT_EQ(k.menu_item, s.menu_item);
            EXPECT_EQ(k.target_offset, s.target_offset);
            // while the row still moves a key is dropped, as a swipe is
            by_key.press(right ? Key::Right : Key::Left);
            EXPECT_EQ(k.menu_item, s.menu_item);
            by_key.run(25);
            by_swipe.run(27);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, KeyLikeSwipe,
                         ::testing::Values(MenuCase{"rmMainMenu", 3}, MenuCase{"rmLevelSelect", 12},
                                           MenuCase{"rmAbout", 2}));

// A tap on an entry beside the middle one is neither a swipe nor a tap near the middle: the row
// stays where it is and no room opens, on the entry's line, on its picture and on its score.
struct NeighbourTap : ::testing::TestWithParam<MenuCase> {};

TEST_P(NeighbourTap, DoesNothing) {
    gt::load_game();
    const MenuCase& c = GetParam();
    Player p(fresh_dir(std::string("neighbour_") + c.room), 1);
    p.e.goto_room(c.room);
    p.run(25);
    if (c.entries > 2) {  // stand on an entry with a neighbour on each side
        p.press(Key::Right);
        p.run(25);
    }
    const Carousel& car = carousel_in(p.e, c.room);
    const int item = car.menu_item;
    const double offset = car.target_offset;
    const double W = p.e.room_width(), line = car.y;
    for (double x : {40.0, W / 8, W - W / 8, W - 40.0}) {
        for (double dy : {-20.0, 0.0, 20.0, 130.0, 170.0}) {  // the name, the picture, the score
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(dy));
            p.click(x, line + dy);
            p.run(25);
            ASSERT_EQ(p.e.room_name(), c.room);
            EXPECT_EQ(carousel_in(p.e, c.room).menu_item, item);
            EXPECT_EQ(carousel_in(p.e, c.room).target_offset, offset);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, NeighbourTap,
                         ::testing::Values(MenuCase{"rmMainMenu", 3}, MenuCase{"rmLevelSelect", 12},
                                           MenuCase{"rmAbout", 2}));

TEST(KeysOnly, TheEndingLeavesForTheMenuOnConfirmOnceTheFaceShows) {
    gt::load_game();
    const std::string dir = fresh_dir("ending");
    Player p(dir, 1);
    p.e.goto_room("rmConclusion");
    p.run(1);
    int guard = 0;
    while (!p.e.exists<ObjGrimbeakFace>() && guard++ < 3000) {
        if (guard % 100 == 0) {
            p.press(Key::Confirm);
            ASSERT_EQ(p.e.room_name(), "rmConclusion");
        } else {
            p.run(1);
        }
    }
    ASSERT_TRUE(p.e.exists<ObjGrimbeakFace>());
    p.press(Key::Confirm);
    EXPECT_EQ(p.e.room_name(), "rmMainMenu");
}

}  // namespace

namespace {

// On a desktop the lessons that talk of tilting and swiping show their keys as caps under the
// text; on a phone, and in the other lessons, nothing is added; the texts stay as they are.
struct TutorialHint : gt::GameTest {};

TEST_F(TutorialHint, ShowsTheKeysOfTheLessonOnADesktopOnly) {
    using K = KeyCap;
    const std::vector<std::pair<int, std::vector<K>>> cases = {
        {0, {}}, {1, {K::Left, K::Right}}, {2, {K::Right}}, {3, {K::Left}}, {4, {K::Up}}, {5, {}}, {6, {}},
        {7, {}}, {8, {K::Down}}, {9, {}}, {10, {K::Backspace, K::Escape}}, {11, {}}};
    eng::Platform phone, desktop;
    phone.os_kind = eng::OsKind::Android;
    for (eng::Platform* device : {&desktop, &phone}) {
        e.set_platform(device);
        start("rmTutorial");
        run(2);
        auto* tut = e.first<ObjTutorial>();
        ASSERT_NE(tut, nullptr);
        for (const auto& [lesson, keys] : cases) {
            SCOPED_TRACE(lesson);
            tut->lesson = lesson;
            run(1);
            std::vector<K> drawn;
            bool text = false;
            for (const auto& op : canvas.ops) {
                if (op.kind == eng::RecordingCanvas::Op::Sprite && op.name == "sprKeyCap") {
                    drawn.push_back(K(op.frame));
                    EXPECT_LT(op.alpha, 1.0);  // quiet
                }
                text = text || (op.kind == eng::RecordingCanvas::Op::Text && op.name == tut->message());
            }
            EXPECT_TRUE(text);
            EXPECT_EQ(drawn, device == &phone ? std::vector<K>{} : keys);
        }
    }
    e.set_platform(nullptr);
}

}  // namespace
