// Start-up and the save file, the main menu, the level select, the credits and the music,
// played headless in the real rooms, each test with its own save folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/levels.h"
#include "engine/ini.h"
#include "engine/log.h"
#include "game/game.h"
#include "menus/about.h"
#include "menus/level_select.h"
#include "menus/main_menu.h"
#include "menus/music.h"
#include "menus/music_data.h"
#include "menus/parade.h"
#include "menus/save.h"
#include "tests/game_fixture.h"
#include "tests/fixtures.h"

using namespace grimbeak;
using namespace std::string_literals;

namespace {

// One run of the game: its own globals, engine, canvas, audio and device, on a given save folder.
struct Game {
    eng::RecordingCanvas canvas;
    eng::SilentAudio audio;
    eng::Platform platform;
    Globals g;
    eng::Engine e;

    explicit Game(const std::string& save_dir) {
        setup_engine(e, g);
        // Set before a room starts, because starting in rmInit already looks for the save file in
        // this folder and writes one if it is absent.
        g.save_dir = save_dir;
        canvas.keep = true;
        e.set_canvas(&canvas);
        e.set_audio(&audio);
        e.set_platform(&platform);
        e.set_display(1200, 640);
    }
    void start(const std::string& room) {
        // Each start through this helper uses the same seed, so random choices in a room repeat
        // from run to run. A test that wants another seed has to call e.seed and e.start itself.
        e.seed(1, true);
        e.start(room);
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            // Cleared before every step, so canvas.ops, and with it texts() and drew(), holds only
            // what the last step drew.
            canvas.clear();
            e.step();
        }
    }
    void go(const std::string& room, int steps = 2) {
        e.goto_room(room);
        run(steps);
    }
    // Touches in room pixels, sent as the display sees them.
    void down(double rx, double ry) {
        double dx, dy;
        e.room_to_display(rx, ry, dx, dy);
        e.input().raw_touch_down(dx, dy);
    }
    void up(double rx, double ry) {
        double dx, dy;
        e.room_to_display(rx, ry, dx, dy);
        e.input().raw_touch_up(dx, dy);
    }
    void tap(double rx, double ry) {
        // Press and release both arrive before the one step that follows, so a tap has to be
        // recognised even when the finger goes down and up between two steps. swipe() below puts a
        // step between them.
        down(rx, ry);
        up(rx, ry);
        run(1);
    }
    void tap_centre() { tap(e.room_width() / 2.0, e.room_height() / 2.0); }
    // A horizontal move; negative to the left. Low in the room, away from the tap zone.
    void swipe(double move, double ry = 300) {
        // The travel is laid evenly around the middle: in a room 600 wide, a move of -50 goes down
        // at 325 and up at 275, and one of -560 runs from 580 to 20, still inside the room. No
        // move event is sent; the end point comes with the release.
        const double mid = e.room_width() / 2.0;
        down(mid - move / 2, ry);
        run(1);
        up(mid + move / 2, ry);
        run(1);
    }
    // Taps the part of an instance's shape that lies inside the room.
    void tap_on(const eng::Instance& i) {
        // The box is clipped to the room before its middle is taken: one reaching from -20 to 40
        // is tapped at 20. An empty box leaves this helper without a tap, but the calling test
        // records the failure and goes on.
        auto b = e.bbox(i, i.x, i.y);
        ASSERT_FALSE(b.empty);
        tap((std::max(b.l, 0.0) + std::min(b.r, double(e.room_width()))) / 2,
            (std::max(b.t, 0.0) + std::min(b.b, double(e.room_height()))) / 2);
    }
    int started(const std::string& sound) const { return int(std::count(audio.started.begin(), audio.started.end(), sound)); }
    // The music tracks started, in order, without the effects between them.
    std::vector<std::string> tracks() const {
        std::vector<std::string> v;
        // sndCutscene is added by name because it plays to an end and is started again, rather
        // than looping like the other tracks.
        for (const auto& s : audio.started)
            if (game_sound_loops(s) || s == "sndCutscene") v.push_back(s);
        return v;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> v;
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Text) v.push_back(op.name);
        return v;
    }
    bool drew(const std::string& text) const {
        auto t = texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
};

struct Menus : ::testing::Test {
    std::string dir;

    static void SetUpTestSuite() { gt::load_game(); }
    void SetUp() override {
        gt::load_game();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fx::scratch_dir(std::string("menus/") + info->test_suite_name() + "." + info->name());
        eng::Log::get().enable(true);
        eng::Log::get().clear();
    }
    std::string save_file() const { return dir + "/" + kSaveFileName; }
    void write_save(const std::string& text) const { std::ofstream(save_file(), std::ios::binary) << text; }
    std::string read_save() const {
        std::ifstream f(save_file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    static bool logged(const std::string& line) {
        const auto& l = eng::Log::get().lines();
        return std::find(l.begin(), l.end(), line) != l.end();
    }
};

// A save with the given score keys (and nothing else for the levels).
std::string scores(const std::vector<std::pair<const char*, int>>& keys) {
    // The text ends while still inside [scores], so a caller can append further keys to it. Keys
    // that are not passed are absent from the file, which is not the same as being 0.
    std::string s = "[scores]\ncutscene=0\ntutorial=0\nmusic=1\n";
    for (auto& [k, v] : keys) s += std::string(k) + "=" + std::to_string(v) + "\n";
    return s;
}

// Runs until the carousel is armed and at rest.
template <class Menu> Menu* settle(Game& r) {
    // Returns null if the room has no such menu. After 200 steps it gives up and returns the menu
    // as it is, so the checks after the call have to notice a row that never came to rest.
    Menu* m = r.e.first<Menu>();
    for (int i = 0; m && i < 200 && !(m->car.can == 1 && m->car.at_rest()); ++i) r.run(1);
    return m;
}

// ---------------------------------------------------------------- save file and start-up

using SaveFile = Menus;

TEST_F(SaveFile, FirstStartWritesTheThirteenKeysInOrderAndTheNextStartReadsThem) {
    {
        // The first game lives only in this block and is gone before the file is examined and the
        // second game starts.
        Game a(dir);
        a.start("rmInit");
        a.run(1);
        EXPECT_NE(a.e.room_name(), "rmInit");
        EXPECT_EQ(a.g.cutscene_seen, 0);
        EXPECT_EQ(a.g.play_music, 1);
        EXPECT_EQ(a.g.level_num, 0);
        EXPECT_EQ(a.e.count<ObjMusic>(), 1);
    }
    std::vector<std::string> keys;
    std::istringstream lines(read_save());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "[scores]");
    while (std::getline(lines, line)) keys.push_back(line.substr(0, line.find('=')));
    EXPECT_EQ(keys, (std::vector<std::string>{"cutscene", "tutorial", "music", "eagle", "shark", "camel", "penguin",
                                              "kangaroo", "elephant", "panda", "monkey", "bull", "lion"}));
    eng::IniFile f;
    f.open(save_file());
    // The fallback of -99 is a value the game would not write here, so a missing key cannot pass
    // for a stored 0.
    EXPECT_EQ(f.read_real("scores", "cutscene", -99), 0);
    EXPECT_EQ(f.read_real("scores", "tutorial", -99), 0);
    EXPECT_EQ(f.read_real("scores", "music", -99), 1);
    for (const Level& l : levels()) EXPECT_EQ(f.read_real("scores", l.save_key, -99), 0) << l.save_key;
    // Each of the three values differs from what a first start writes (0, 1 and 0), so the second
    // game cannot pass by falling back on its defaults.
    f.write_real("scores", "cutscene", 1);
    f.write_real("scores", "music", 0);
    f.write_real("scores", "eagle", 17);
    // Closed before the file is read back, so that both `before` and the second game see the
    // changed values.
    f.close();
    const std::string before = read_save();

    Game b(dir);
    b.start("rmInit");
    b.run(1);
    EXPECT_EQ(b.g.cutscene_seen, 1);
    EXPECT_EQ(b.g.play_music, 0);
    b.go("rmLevelSelect");
    EXPECT_EQ(b.g.high[1], 17);
    // A level opens when the level before it has a score above zero: 17 on level 1 opens level 2,
    // while the 0 on level 2 keeps level 3 shut.
    EXPECT_EQ(b.g.unlocked[2], 1);
    EXPECT_EQ(b.g.unlocked[3], 0);
    EXPECT_EQ(read_save(), before);  // an existing file is never rewritten at start-up
}

TEST_F(SaveFile, AMissingScoreKeyReadsAsMinusItsLevelAndKeepsTheNextLevelLocked) {
    write_save(scores({{"eagle", 12}, {"shark", 3}, {"penguin", 0}}));  // no camel, nor any after the penguin
    Game r(dir);
    r.start("rmLevelSelect");
    r.run(1);
    // The camel is level 3, so its missing key reads as -3. That is not above zero and therefore
    // locks level 4, just as a stored 0 would.
    EXPECT_EQ(r.g.high[3], -3);
    EXPECT_EQ(r.g.high[5], -5);
    EXPECT_EQ(r.g.high[10], -10);
    EXPECT_EQ(r.g.unlocked[3], 1);  // the shark level was won
    EXPECT_EQ(r.g.unlocked[4], 0);  // the camel level was not
    // The penguin's key is present but 0, which does not count as a win, so level 5 stays locked
    // for a different reason than level 4.
    EXPECT_EQ(r.g.unlocked[5], 0);
    EXPECT_TRUE(r.drew("Kameel the Camel"));
    EXPECT_TRUE(r.drew("High Score: -3"));
    EXPECT_FALSE(r.drew("Pickles the Penguin"));
    EXPECT_TRUE(r.drew("???"));
    EXPECT_TRUE(r.drew("High Score: 0"));  // a locked level still shows its score
}

TEST_F(SaveFile, ADamagedFileNeverStopsTheGameReadsAsDefaultsAndIsKeptAsItIs) {
    std::string junk;
    uint32_t v = 12345;
    for (int i = 0; i < 3000; ++i) {
        v = v * 1103515245u + 12345u;
        junk += char(v >> 24);
    }
    junk += "\n[scores\neagle==\x01\nmusic=loud\n\0\0[scores]x\ncutscene=1e999\n"s;
    write_save(junk);
    Game r(dir);
    r.start("rmInit");
    r.run(1);
    EXPECT_NE(r.e.room_name(), "rmInit");
    EXPECT_EQ(r.g.cutscene_seen, 0);
    EXPECT_EQ(r.g.play_music, 1);
    // the junk is kept byte for byte: nothing is added to it
    EXPECT_EQ(read_save(), junk);
    r.go("rmMainMenu", 5);
    r.go("rmLevelSelect", 5);
    ASSERT_TRUE(r.e.exists<ObjLevelSelect>());
    for (int n = 1; n <= kLevelCount; ++n) {
        EXPECT_EQ(r.g.high[size_t(n)], -n);  // every reader's own default
        EXPECT_EQ(r.g.unlocked[size_t(n)], n == 1 ? 1 : 0);
    }
    EXPECT_EQ(read_save(), junk);
}

// ---------------------------------------------------------------- the carousel

using Carousels = Menus;

struct SwipeCase {
    int from;
    double move;  // room px, negative to the left
    int item;
    double offset;
};

TEST_F(Carousels, LevelSelectSwipesMoveOneOrThreeEntriesAndWrapAtTheEnds) {
    // Under 50 px nothing moves. From 50 px the row goes one entry and wraps between 0 and 11;
    // from 300 px it goes three entries but stops at the ends, so 9 swiped left gives 11, not 12
    // or 0. A move to the left raises the entry, and each entry lies 300 px further along, so
    // entry 7 rests at -2100.
    const SwipeCase cases[] = {
        {0, -50, 1, -300},   {0, -49, 0, 0},       {0, 50, 11, -3300},   {11, -50, 0, 0},    {11, 50, 10, -3000},
        {0, -299, 1, -300},  {0, -300, 3, -900},   {4, -560, 7, -2100},  {8, -300, 11, -3300},
        {9, -300, 11, -3300}, {10, -300, 11, -3300}, {11, -300, 11, -3300}, {5, 300, 2, -600},
        {3, 300, 0, 0},      {2, 300, 0, 0},       {1, 300, 0, 0},       {0, 300, 0, 0},     {3, 299, 2, -600},
    };
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " move " << c.move);
        Game r(dir);
        // The level select opens at the entry remembered in these globals, so each case can begin
        // at its own entry without swiping there. They must be set before the room starts.
        r.g.item_default = c.from;
        r.g.offset_default = c.from == 11 ? -3300 : -300.0 * c.from;
        r.start("rmLevelSelect");
        auto* m = settle<ObjLevelSelect>(r);
        ASSERT_NE(m, nullptr);
        r.swipe(c.move);
        EXPECT_EQ(r.e.room_name(), "rmLevelSelect");
        EXPECT_EQ(m->car.menu_item, c.item);
        // The target is already the new entry's place after the swipe's two steps, while the row
        // itself only slides there; that is why current_offset is checked after settling.
        EXPECT_EQ(m->car.target_offset, c.offset);
        settle<ObjLevelSelect>(r);
        EXPECT_EQ(m->car.current_offset, c.offset);
    }
}

TEST_F(Carousels, MainMenuSwipesMoveOneEntryHoweverLongAndWrap) {
    // With three entries, going right from 0 wraps to 2 and going left from 2 wraps to 0. A swipe
    // of 500 px still moves one entry, where the level select would move three.
    const SwipeCase cases[] = {
        {0, -50, 1, -300}, {0, 50, 2, -600}, {2, -50, 0, 0}, {1, 50, 0, 0},
        {0, -49, 0, 0},    {0, -500, 1, -300}, {2, 500, 1, -300},
    };
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " move " << c.move);
        Game r(dir);
        r.start("rmMainMenu");
        auto* m = settle<ObjMainMenu>(r);
        ASSERT_NE(m, nullptr);
        // Entering the main menu resets the remembered entry, so the starting entry has to be
        // reached by swiping. Each swipe needs a settled row, or it would be dropped.
        for (int k = 0; k < c.from; ++k) {
            r.swipe(-100);
            settle<ObjMainMenu>(r);
        }
        ASSERT_EQ(m->car.menu_item, c.from);
        r.swipe(c.move);
        EXPECT_EQ(r.e.room_name(), "rmMainMenu");
        EXPECT_EQ(m->car.menu_item, c.item);
        EXPECT_EQ(m->car.target_offset, c.offset);
    }
}

TEST_F(Carousels, SwipesAreDroppedWhileTheRowMovesAndInTheFirstTenSteps) {
    {  // the row is still sliding to the remembered entry
        Game r(dir);
        r.g.item_default = 5;
        r.g.offset_default = -1500;
        r.start("rmLevelSelect");
        auto* m = r.e.first<ObjLevelSelect>();
        // Eleven steps are enough to arm the carousel but not to finish the 1500 px slide. The two
        // assertions below pin that state down, so the swipe that follows can be refused only
        // because the row is moving.
        r.run(11);
        ASSERT_EQ(m->car.can, 1);
        ASSERT_FALSE(m->car.at_rest());
        r.swipe(-100);
        EXPECT_EQ(m->car.menu_item, 5);
        EXPECT_EQ(m->car.target_offset, -1500);
        settle<ObjLevelSelect>(r);
        EXPECT_EQ(m->car.menu_item, 5);  // nothing was queued
        r.swipe(-100);
        EXPECT_EQ(m->car.menu_item, 6);
    }
    {  // too early to swipe, but a tap already works, whatever the move
        Game r(dir);
        r.start("rmMainMenu");
        auto* m = r.e.first<ObjMainMenu>();
        // Two steps here and two inside swipe() stay within the first ten, when the carousel does
        // not take swipes yet.
        r.run(2);
        r.swipe(-100);
        EXPECT_EQ(m->car.menu_item, 0);
        // The finger travels 60 px, enough for a swipe, but it stays close to the centre of the
        // room at (300, 160), so the touch counts as a tap and opens the first entry.
        r.down(330, 160);
        r.run(1);
        r.up(270, 160);
        r.run(1);
        EXPECT_EQ(r.e.room_name(), "rmLevelSelect");
    }
    {
        Game r(dir);
        r.start("rmLevelSelect");
        r.run(1);
        r.down(330, 160);
        r.run(1);
        r.up(270, 160);
        r.run(1);
        EXPECT_EQ(r.e.room_name(), "rmTutorial");
    }
}

TEST_F(Carousels, LevelSelectTapsOpenTheEntryUnlessItsLevelIsLocked) {
    // The eagle's 5 opens level 2, and the shark's 0 keeps level 3 locked, so the cases cover two
    // open levels, two locked ones and the entries at both ends that are not levels.
    write_save(scores({{"eagle", 5}, {"shark", 0}}));
    struct TapCase {
        int item;
        const char* room;
    };
    const TapCase cases[] = {{0, "rmTutorial"}, {1, "rmEagle"}, {2, "rmShark"}, {3, "rmLevelSelect"},
                             {10, "rmLevelSelect"}, {11, "rmMainMenu"}};
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.item);
        Game r(dir);
        r.g.item_default = c.item;
        r.g.offset_default = c.item == 11 ? -3300 : -300.0 * c.item;
        r.start("rmLevelSelect");
        auto* m = settle<ObjLevelSelect>(r);
        // Cleared so that the LEVEL line looked for below can only come from this tap.
        eng::Log::get().clear();
        r.tap_centre();
        EXPECT_EQ(r.e.room_name(), c.room);
        // The tapped entry becomes the level number even when the level is locked and the room
        // does not change.
        EXPECT_EQ(r.g.level_num, c.item);
        EXPECT_TRUE(logged("LEVEL = " + std::to_string(c.item)));
        if (std::string(c.room) == "rmLevelSelect") {  // locked: nothing moves
            EXPECT_EQ(m->car.menu_item, c.item);
            EXPECT_TRUE(m->car.at_rest());
        }
    }
    // the tap near the centre is the only one that opens anything
    Game r(dir);
    r.start("rmLevelSelect");
    settle<ObjLevelSelect>(r);
    // The tap zone ends just short of 100 px from the centre: 99 px below it still opens the
    // entry, 100 px does not.
    r.tap(300, 160 + 99);
    EXPECT_EQ(r.e.room_name(), "rmTutorial");
    r.go("rmLevelSelect");
    settle<ObjLevelSelect>(r);
    r.tap(300, 160 + 100);
    EXPECT_EQ(r.e.room_name(), "rmLevelSelect");
}

TEST_F(Carousels, TheLevelSelectReopensWhereAMatchLeftItAndSwallowsTheHeldBackKey) {
    write_save(scores({{"eagle", 5}, {"shark", 0}}));
    Game r(dir);
    r.start("rmLevelSelect");
    auto* m = settle<ObjLevelSelect>(r);
    r.swipe(-100);
    settle<ObjLevelSelect>(r);
    r.swipe(-100);
    settle<ObjLevelSelect>(r);
    r.tap_centre();
    ASSERT_EQ(r.e.room_name(), "rmShark");
    // Opening an entry stores its number and offset, here two entries at -300 px each, so that the
    // level select can return to it after the match.
    EXPECT_EQ(r.g.item_default, 2);
    EXPECT_EQ(r.g.offset_default, -600);
    EXPECT_EQ(r.g.level_num, 2);
    // quit the match by holding back
    r.run(80);
    r.e.input().raw_key(eng::Key::Backspace, true);
    // Sixty held steps end the match; the steps left over run in the level select with the key
    // still down, and they are too few for the row to finish its slide.
    r.run(70);
    ASSERT_EQ(r.e.room_name(), "rmLevelSelect");
    // The level select was left and entered again, so the earlier pointer belongs to an object of
    // the old room and has to be fetched anew.
    m = r.e.first<ObjLevelSelect>();
    EXPECT_EQ(m->car.menu_item, 2);
    EXPECT_LT(m->car.current_offset, 0);  // sliding from the first entry to the remembered one
    EXPECT_GT(m->car.current_offset, -600);
    r.run(5);
    r.e.input().raw_key(eng::Key::Backspace, false);  // the release of the key held on arrival
    r.run(2);
    EXPECT_EQ(r.e.room_name(), "rmLevelSelect");
    EXPECT_EQ(m->back_pressed, 0);
    settle<ObjLevelSelect>(r);
    EXPECT_EQ(m->car.current_offset, -600);
    // This time the menu sees the press as well as the release, and only such a pair leads back to
    // the main menu.
    r.e.input().raw_key(eng::Key::Backspace, true);
    r.run(1);
    r.e.input().raw_key(eng::Key::Backspace, false);
    r.run(1);
    EXPECT_EQ(r.e.room_name(), "rmMainMenu");
    EXPECT_EQ(r.g.item_default, 0);  // the main menu forgets the place
    r.go("rmLevelSelect");
    EXPECT_EQ(r.e.first<ObjLevelSelect>()->car.menu_item, 0);
}

TEST_F(Carousels, TheCreditsOpenOnCreditsAndLeaveFromBackOrTheBackKey) {
    {
        Game r(dir);
        r.start("rmAbout");
        auto* m = settle<ObjAbout>(r);
        EXPECT_TRUE(r.drew("Special Thanks:#SDL2#SDL_image#SDL_ttf#SDL_mixer#fontconfig"));
        r.tap_centre();
        EXPECT_EQ(r.e.room_name(), "rmAbout");
        r.swipe(100);  // to the right on "Credits": wraps to "Back"
        EXPECT_EQ(m->car.menu_item, 1);
        EXPECT_EQ(m->car.target_offset, -300);
        settle<ObjAbout>(r);
        r.swipe(-100);  // to the left on "Back": wraps to "Credits"
        EXPECT_EQ(m->car.target_offset, 0);
        settle<ObjAbout>(r);
        r.swipe(-100);
        settle<ObjAbout>(r);
        r.tap_centre();
        EXPECT_EQ(r.e.room_name(), "rmMainMenu");
    }
    Game r(dir);
    r.start("rmAbout");
    r.run(1);
    // Both edges arrive before a single step, soon after the room opened; leaving by the key does
    // not wait for the row to be ready.
    r.e.input().raw_key(eng::Key::Backspace, true);
    r.e.input().raw_key(eng::Key::Backspace, false);
    r.run(1);
    EXPECT_EQ(r.e.room_name(), "rmMainMenu");
}

// A neighbour rests on the room's edge, half of it beyond. Screens that show less than that past
// the room (4:3 and 16:9 show 19 px of the 600) draw the row nearer the centre, so that every
// entry that shows at all (the credits' blocks aside, which fade with "Credits") shows whole;
// screens that show enough, as phones do, draw every entry at its own place.
TEST_F(Carousels, EveryEntryInSightShowsWholeAndPhonesDrawThemAtTheirOwnPlaces) {
    struct Shape {
        int w, h;
    };
    const Shape shapes[] = {{1024, 768}, {1920, 1080}, {1920, 1200}, {2160, 1080}, {2400, 1080}, {3840, 1080}};
    struct Room {
        const char* name;
        int rests;  // entries to stop on, from the first, moving on with the right arrow
        std::vector<std::string> entries;
        int own_places_from;  // the screen width (1080 high) that shows enough beyond the room for every entry
    };
    std::vector<std::string> select(ObjLevelSelect::kMenu.begin(), ObjLevelSelect::kMenu.end());
    select.push_back("???");
    select.push_back("High Score: 0");
    // the recording canvas's letters are 12 px wide, which makes the longest opponent's name 228 px:
    // 20:9 too draws the level select's row closer together, and 32:9 shows enough
    const Room rooms[] = {{"rmMainMenu", 3, {"Play Game", "About", "Quit"}, 2400},
                          {"rmLevelSelect", 3, select, 3840},
                          {"rmAbout", 2, {"Credits", "Back"}, 2400}};
    for (const Room& room : rooms) {
        for (const Shape& shape : shapes) {
            Game r(dir);
            r.e.set_display(shape.w, shape.h);
            r.start(room.name);
            r.run(12);
            for (int rest = 0; rest < room.rests; ++rest) {
                SCOPED_TRACE(testing::Message() << room.name << " at " << shape.w << "x" << shape.h << ", entry " << rest);
                if (rest > 0) {
                    r.e.input().raw_key(eng::Key::Right, true);
                    r.e.input().raw_key(eng::Key::Right, false);
                }
                for (int i = 0; i < 60; ++i) r.run(1);  // eased to rest and drawn there
                double left = 0, right = 0, top = 0;
                r.e.display_to_room(0, 0, left, top);
                r.e.display_to_room(shape.w, 0, right, top);
                int seen = 0;
                for (const auto& op : r.canvas.ops) {
                    if (op.kind != eng::RecordingCanvas::Op::Text || op.alpha <= 0) continue;
                    if (std::find(room.entries.begin(), room.entries.end(), op.name) == room.entries.end()) continue;
                    ++seen;
                    const double half = r.canvas.text_width(op.name) / 2;  // centred, as the carousel draws it
                    EXPECT_GE(op.x - half, left) << op.name;
                    EXPECT_LE(op.x + half, right) << op.name;
                    if (shape.h == 1080 && shape.w >= room.own_places_from) {
                        // at its entry's place, one pixel either way for the rim: 0, 300 or 600
                        const double place = std::round(op.x / 300) * 300;
                        EXPECT_LE(std::fabs(op.x - place), 1.0) << op.name;
                    }
                }
                EXPECT_GE(seen, 2 * 5);  // the entry and a neighbour at least, each with its rim
                // the entry at rest stays in the middle on every screen
                bool centred = false;
                for (const auto& op : r.canvas.ops)
                    centred |= op.kind == eng::RecordingCanvas::Op::Text && op.alpha == 1 && op.x == 300 &&
                               std::find(room.entries.begin(), room.entries.end(), op.name) != room.entries.end();
                EXPECT_TRUE(centred);
            }
        }
    }
}

// ---------------------------------------------------------------- the main menu

using MainMenu = Menus;

TEST_F(MainMenu, TheParadeIsJoinedByEachUnlockedLevelsRunner) {
    struct ParadeCase {
        std::string save;
        std::vector<std::string> runners;
    };
    const std::vector<std::string> all = {"objChickenRun",  "objEagleRun",    "objSharkRun", "objCamelRun",
                                          "objPenguinRun",  "objKangarooRun", "objElephantRun", "objPandaRun",
                                          "objMonkeyRun",   "objBullRun",     "objLionRun"};
    const ParadeCase cases[] = {
        {"", {"objChickenRun", "objEagleRun"}},
        {scores({{"eagle", 1}}), {"objChickenRun", "objEagleRun", "objSharkRun"}},
        {scores({{"eagle", 4}, {"shark", 0}, {"camel", 7}}), {"objChickenRun", "objEagleRun", "objSharkRun", "objPenguinRun"}},
        {scores({{"eagle", 1}, {"shark", 1}, {"camel", 1}, {"penguin", 1}, {"kangaroo", 1}, {"elephant", 1},
                 {"panda", 1}, {"monkey", 1}, {"bull", 1}, {"lion", 0}}),
         all},
    };
    for (const ParadeCase& c : cases) {
        SCOPED_TRACE(c.runners.size());
        std::filesystem::remove(save_file());
        if (!c.save.empty()) write_save(c.save);
        Game r(dir);
        r.start("rmMainMenu");
        std::vector<std::string> kinds;
        for (auto* p : r.e.all<ObjParadeRunner>()) kinds.push_back(p->kind->name());
        EXPECT_EQ(kinds, c.runners);
        auto runners = r.e.all<ObjParadeRunner>();
        EXPECT_DOUBLE_EQ(runners[0]->xstart, 500);  // the chicken ahead, at 5 W / 6
        EXPECT_GE(runners[1]->xstart, 100);          // the eagle at W / 3 + [-100, -80)
        EXPECT_LT(runners[1]->xstart, 120);
        r.run(40);
        for (auto* p : r.e.all<ObjParadeRunner>()) {
            EXPECT_LE(std::fabs(p->x - p->xstart), p->amplitude + 1e-9);
            EXPECT_DOUBLE_EQ(p->image_xscale, 0.6);
            EXPECT_DOUBLE_EQ(p->ystart, 320 - 30);
        }
    }
}

// With every level open the whole parade runs on one line, H - 30 (the kangaroo hops up from it),
// and is drawn by x: a runner further right is drawn in front of one further left, at every step.
TEST_F(MainMenu, WithEveryLevelOpenTheParadeRunsOnOneLineDrawnByX) {
    write_save(scores({{"eagle", 1}, {"shark", 1}, {"camel", 1}, {"penguin", 1}, {"kangaroo", 1}, {"elephant", 1},
                       {"panda", 1}, {"monkey", 1}, {"bull", 1}, {"lion", 1}}));
    for (uint64_t seed : {1u, 2u, 3u}) {
        Game r(dir);
        r.e.seed(seed, true);
        r.e.start("rmMainMenu");
        const double line = r.e.room_height() - 30;
        int crossings = 0;  // steps where a runner passed one it was drawn behind before
        std::vector<std::string> last_order;
        for (int step = 0; step < 400; ++step) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", step " << step);
            r.run(1);
            std::vector<std::pair<double, std::string>> drawn;  // the runners in drawing order
            for (const auto& op : r.canvas.ops) {
                if (op.kind != eng::RecordingCanvas::Op::Sprite || op.name.find("WalkL") == std::string::npos) continue;
                drawn.push_back({op.x, op.name});
                if (op.name == "sprKangaWalkL") {
                    EXPECT_LE(op.y, line);
                    EXPECT_GE(op.y, line - 25);
                } else {
                    EXPECT_DOUBLE_EQ(op.y, line) << op.name;
                }
            }
            ASSERT_EQ(drawn.size(), 11u);
            for (size_t i = 1; i < drawn.size(); ++i)
                EXPECT_LE(drawn[i - 1].first, drawn[i].first + 1) << drawn[i - 1].second << " before " << drawn[i].second;
            std::vector<std::string> order;
            for (auto& d : drawn) order.push_back(d.second);
            if (!last_order.empty() && order != last_order) ++crossings;
            last_order = order;
        }
        EXPECT_GT(crossings, 0);  // the crowd sways through itself, and the order follows
    }
}

TEST_F(MainMenu, TheMusicSwitchGetsItsReleaseAndItsSettingSurvivesARestart) {
    {
        Game a(dir);
        // This test does not pass through rmInit, so the save is made here. Without it the eagle's
        // key would read as -1 below and could not show that the other keys survive.
        create_save_if_missing(a.g);
        a.start("rmMainMenu");
        a.run(12);
        EXPECT_EQ(a.started("sndMenu"), 1);
        auto* sw = a.e.first<ObjMusicSwitch>();
        ASSERT_NE(sw, nullptr);
        a.tap_on(*sw);
        EXPECT_EQ(a.g.play_music, 0);
        EXPECT_TRUE(logged("Hey!"));
        EXPECT_FALSE(a.audio.is_playing("sndMenu"));
        // One more step, so the canvas holds a picture drawn entirely after the switch was turned
        // off.
        a.run(1);
        bool half = false;
        for (const auto& op : a.canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Sprite && op.name == "sprMusicSwitch") half = op.alpha == 0.5;
        EXPECT_TRUE(half);
        eng::IniFile f;
        f.open(save_file());
        EXPECT_EQ(f.read_real("scores", "music", -1), 0);
        EXPECT_EQ(f.read_real("scores", "eagle", -1), 0);  // the other keys stay
        // on again: the menu track starts from its beginning
        a.tap_on(*sw);
        EXPECT_EQ(a.g.play_music, 1);
        EXPECT_EQ(a.started("sndMenu"), 2);
        // A third tap leaves the music off, which is the setting the second game has to find in
        // the file.
        a.tap_on(*sw);
        EXPECT_EQ(a.e.room_name(), "rmMainMenu");
    }
    Game b(dir);
    b.start("rmInit");
    b.run(1);
    EXPECT_EQ(b.g.play_music, 0);
    b.go("rmMainMenu", 20);
    b.go("rmEagle", 20);
    // The list holds every sound started, effects included, and neither the menu nor the match may
    // have added one.
    EXPECT_TRUE(b.audio.started.empty());
}

// Off, the note is struck through at full strength over the faded switch; on, it is whole.
TEST_F(MainMenu, TheMusicSwitchStrikesTheNoteThroughWhileMusicIsOff) {
    Game a(dir);
    create_save_if_missing(a.g);
    a.start("rmMainMenu");
    a.run(12);
    auto* sw = a.e.first<ObjMusicSwitch>();
    ASSERT_NE(sw, nullptr);
    auto drawn = [&] {
        // The ops are copied because the next run clears the canvas they come from.
        std::vector<eng::RecordingCanvas::Op> v;
        for (const auto& op : a.canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Sprite && op.name.rfind("sprMusic", 0) == 0) v.push_back(op);
        return v;
    };
    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        a.run(1);
        const auto ops = drawn();
        ASSERT_EQ(ops.size(), on ? 1u : 2u);
        EXPECT_EQ(ops[0].name, "sprMusicSwitch");
        EXPECT_EQ(ops[0].alpha, on ? 1 : 0.5);
        if (!on) {
            EXPECT_EQ(ops[1].name, "sprMusicOff");  // drawn over the note
            EXPECT_EQ(ops[1].alpha, 1);
            EXPECT_EQ(ops[1].x, sw->x);
            EXPECT_EQ(ops[1].y, sw->y);
        }
        // The tap at the end of each round flips the switch for the next one, starting from on, so
        // the rounds must stay in the order on, off, on.
        a.tap_on(*sw);
    }
}

TEST_F(MainMenu, TheSocialButtonOpensThePageAndEndsTheGameInOneTouch) {
    // page() returns a reference to one address shared by all games in the process, so the
    // built-in value is kept here and put back at the end for the tests that follow.
    const std::string built = ObjFacebook::page();
    ObjFacebook::page() = "https://example.org/grimbeak";
    Game r(dir);
    r.start("rmMainMenu");
    r.run(12);
    auto* fb = r.e.first<ObjFacebook>();
    ASSERT_NE(fb, nullptr);
    r.tap_on(*fb);
    EXPECT_EQ(r.platform.opened_urls, std::vector<std::string>{"https://example.org/grimbeak"});
    EXPECT_TRUE(r.e.ended());
    EXPECT_EQ(r.g.play_music, 1);  // the switch above it was not touched
    ObjFacebook::page() = built;
}

TEST_F(MainMenu, WithoutAPageAddressTheSocialButtonIsNeitherShownNorTouchable) {
    const std::string built = ObjFacebook::page();
    ObjFacebook::page().clear();
    Game r(dir);
    r.start("rmMainMenu");
    r.run(12);
    auto* fb = r.e.first<ObjFacebook>();
    ASSERT_NE(fb, nullptr);
    EXPECT_NE(r.e.first<ObjMusicSwitch>(), nullptr);  // the switch it brings is there all the same
    for (const auto& op : r.canvas.ops) EXPECT_FALSE(op.kind == eng::RecordingCanvas::Op::Sprite && op.name == "sprSocial");
    // Touches the place where the button would be, which must now neither open a page nor end the
    // game.
    r.tap_on(*fb);
    r.run(2);
    EXPECT_TRUE(r.platform.opened_urls.empty());
    EXPECT_FALSE(r.e.ended());
    EXPECT_EQ(r.e.room_name(), "rmMainMenu");
    EXPECT_EQ(r.g.play_music, 1);
    ObjFacebook::page() = built;
}

TEST_F(MainMenu, EnteringResetsTheMatchGlobalsAndQuitEndsTheGameWithItsMessage) {
    Game r(dir);
    // Every global is given a value other than the one expected after the reset, so the checks
    // below show that entering the room really changed it.
    r.g.player_score = 40;
    r.g.cpu_score = 30;
    r.g.rightDraw = 109;
    r.g.time = -1;
    r.g.item_default = 4;
    r.g.offset_default = -1200;
    r.g.spawn_y = 575;
    r.start("rmMainMenu");
    // No step has been run yet: the reset takes place while the room starts.
    EXPECT_EQ(r.g.player_score, 0);
    EXPECT_EQ(r.g.cpu_score, 0);
    EXPECT_EQ(r.g.leftDraw, 74);
    EXPECT_EQ(r.g.rightDraw, 74);
    EXPECT_EQ(r.g.time, 100);
    EXPECT_EQ(r.g.item_default, 0);
    EXPECT_EQ(r.g.offset_default, 0);
    EXPECT_EQ(r.g.spawn_y, 0);
    EXPECT_FALSE(r.platform.power_saving);
    auto* m = settle<ObjMainMenu>(r);
    EXPECT_TRUE(r.drew("Grimbeak"));
    EXPECT_TRUE(r.drew("Made by the Grimbeak developers"));
    r.swipe(100);  // to the right on "Play Game"
    settle<ObjMainMenu>(r);
    EXPECT_EQ(m->car.menu_item, 2);
    r.tap_centre();
    EXPECT_TRUE(r.e.ended());
    // The canvas is cleared only when another step is run, so the message drawn in the game's last
    // step can still be read.
    EXPECT_TRUE(r.drew("The game should end."));
}

// ---------------------------------------------------------------- music

using Music = Menus;

TEST_F(Music, ASharedTrackKeepsRunningAcrossRoomsAndEachRoomHasItsOwn) {
    Game r(dir);
    r.start("rmMainMenu");
    r.run(3);
    r.go("rmLevelSelect");
    r.go("rmAbout");
    EXPECT_EQ(r.audio.started, std::vector<std::string>{"sndMenu"});
    r.go("rmTutorial");
    r.go("rmEagle");
    EXPECT_EQ(r.g.level_num, 1);
    r.go("rmLion");
    EXPECT_EQ(r.g.level_num, 10);
    r.go("rmScales");
    EXPECT_EQ(r.g.level_num, 10);  // the weigh-in sees the level just played
    // Seven rooms give four starts, because neighbouring rooms with the same track let it run on.
    // The menu track appears twice since the lion's own track had replaced it in between.
    EXPECT_EQ(r.tracks(), (std::vector<std::string>{"sndMenu", "sndGame", "sndFinale", "sndMenu"}));
    EXPECT_EQ(r.audio.music(), "sndMenu");
    EXPECT_FALSE(r.audio.is_playing("sndFinale"));
}

TEST_F(Music, TheStoryTrackStartsAgainWhenItEnds) {
    Game r(dir);
    eng::RoomDef story;  // a bare room under the story's name
    story.name = "rmStory";
    r.e.add_room(story);
    r.audio.set_length("sndCutscene", 0.5);
    r.start("rmStory");
    EXPECT_EQ(r.started("sndCutscene"), 1);
    int ended = -1;
    for (int i = 0; i < 40 && ended < 0; ++i) {
        r.run(1);
        if (!r.audio.is_playing("sndCutscene")) ended = i;
    }
    // The index counts from 0, so 14 means the track was first found silent after the fifteenth
    // step or later.
    ASSERT_GE(ended, 14);  // it ran its half second
    // The end is noticed and the track started again within the one step after it fell silent.
    r.run(1);
    EXPECT_TRUE(r.audio.is_playing("sndCutscene"));
    EXPECT_EQ(r.started("sndCutscene"), 2);
}

TEST_F(Music, MusicOffIsSilenceEverywhereTheJingleIncluded) {
    // The appended line gives music a second time in the same section, after the 1 that scores()
    // writes; the later 0 is the value the game takes.
    write_save(scores({}) + "music=0\n");
    Game r(dir);
    r.start("rmInit");
    r.run(1);
    ASSERT_EQ(r.g.play_music, 0);
    r.go("rmMainMenu", 5);
    // With music off the request is dropped and not saved up: the jingle is not heard when the
    // music comes back on.
    play_ff(r.e);
    r.go("rmEagle", 5);
    EXPECT_TRUE(r.audio.started.empty());
    // on again: the room's track at the next step, the jingle once over it
    r.g.play_music = 1;
    r.run(1);
    EXPECT_EQ(r.audio.started, std::vector<std::string>{"sndGame"});
    play_ff(r.e);
    r.run(1);
    // A request while the jingle is still playing does not start it again, so the count below
    // stays at one.
    play_ff(r.e);
    EXPECT_EQ(r.started("sndFoodFrenzy"), 1);
    EXPECT_TRUE(r.audio.is_playing("sndGame"));
    // Changing the global is enough; the next step stops both the room's track and the jingle over
    // it.
    r.g.play_music = 0;
    r.run(1);
    EXPECT_FALSE(r.audio.is_playing("sndGame"));
    EXPECT_FALSE(r.audio.is_playing("sndFoodFrenzy"));
}

}  // namespace
