// The engine's contract, on small fixture kinds.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/ini.h"
#include "tests/fixtures.h"

using namespace eng;

namespace {

// Each test gets a fresh engine, but the kind registry and the event log are shared by the whole
// process. Registering again does nothing, while the log has to be emptied here or entries from an
// earlier test would show up in this one.
struct EngineTest : ::testing::Test {
    Engine e;
    void SetUp() override {
        fx::register_fixtures();
        fx::log().clear();
    }
    // Picks out one tag's entries in the order they were logged and cuts the tag off, so "r:step"
    // becomes "step". Matching the colon as well keeps tag "a" from picking up entries of a longer
    // tag such as "ab".
    std::vector<std::string> events_of(const std::string& tag) {
        std::vector<std::string> v;
        for (auto& s : fx::log())
            if (s.rfind(tag + ":", 0) == 0) v.push_back(s.substr(tag.size() + 1));
        return v;
    }
};

// Shorthand for the calls that take a kind at run time. The name must already be registered, so
// use it after SetUp has run.
const Kind* K(const char* n) { return &Registry::get().require(n); }

TEST_F(EngineTest, StepRunsPhasesInTheFixedOrder) {
    // The 20 x 20 box is centred on (100, 100) and covers 90 to 109 both ways. The ground's top
    // edge is at y 105, so they overlap by five rows. The box collides with fxSolid, the ground's
    // parent, yet the event reports the ground's own kind.
    fx::add_room(e, "rm", 400, 300, {{"fxBox", 100, 100}, {"fxGround", 90, 105}});
    e.start("rm");
    auto* box = e.first<fx::FxBox>();
    box->set_timer(0, 1);
    e.input().raw_key(Key::Up, true);
    // Drops the entries from room creation, so the exact list below holds one step's events and
    // nothing else.
    fx::log().clear();
    e.step();
    // timer, then key event, then step, then collision (the block overlaps the ground), then draw
    EXPECT_EQ(events_of("r"), (std::vector<std::string>{"alarm0", "press-up", "step", "collide-fxGround", "draw"}));
}

TEST_F(EngineTest, InstancesStepInCreationOrderAndNewOnesWaitForTheNextPhase) {
    fx::add_room(e, "rm", 400, 300);
    e.start("rm");
    auto* a = e.create<fx::FxRecorder>(0, 0);
    // Tags are set after create has run, so the create entries carry the default tag. The clear
    // below removes them.
    a->tag = "a";
    auto* b = e.create<fx::FxRecorder>(0, 0);
    b->tag = "b";
    fx::log().clear();
    e.step();
    std::vector<std::string> steps;
    // Filters both tags out of the one shared log, because two separate lists from events_of would
    // lose the order between the instances.
    for (auto& s : fx::log())
        if (s.find(":step") != std::string::npos) steps.push_back(s);
    EXPECT_EQ(steps, (std::vector<std::string>{"a:step", "b:step"}));
}

TEST_F(EngineTest, TimersCountWholeStepsAndRoundFractionsUp) {
    fx::add_room(e, "rm", 400, 300);
    e.start("rm");
    struct Case { double len; int fires_after; };
    // A length of 2.2 is not used up after two steps, so it fires in the third; 0.5 fires in the
    // first, just as 1 does.
    for (Case c : {Case{1, 1}, Case{20, 20}, Case{2.2, 3}, Case{0.5, 1}}) {
        auto* r = e.create<fx::FxRecorder>(0, 0);
        r->tag = "t";
        r->set_timer(3, c.len);
        fx::log().clear();
        int fired_at = -1;
        // The log is emptied before each step, so a hit names the exact step. A timer that never
        // fires leaves fired_at at -1 after 30 steps and fails the check.
        for (int s = 1; s <= 30 && fired_at < 0; ++s) {
            fx::log().clear();
            e.step();
            auto ev = events_of("t");
            if (std::find(ev.begin(), ev.end(), "alarm3") != ev.end()) fired_at = s;
        }
        EXPECT_EQ(fired_at, c.fires_after) << "length " << c.len;
        // A timer fires once and then stops; it does not start over with its old length.
        EXPECT_FALSE(r->timer_running(3));
        // Removes this case's instance before the next one is created, since both use tag "t" and
        // their events would mix.
        r->instance_destroy();
        e.step();
    }
    auto* z = e.create<fx::FxRecorder>(0, 0);
    z->set_timer(0, 0);  // a length of 0 stops the timer
    EXPECT_FALSE(z->timer_running(0));
}

// A timer that one timer's event sets, on a later instance or a later timer, counts its full
// length from the next step, like any other.
class FxChain : public fx::FxRecorder {
public:
    // Not owned, and may be null, in which case timer 0 sets just this instance's own timer 5.
    fx::FxRecorder* other = nullptr;
    void alarm(int n) override {
        fx::FxRecorder::alarm(n);
        if (n == 0) {
            // Both new timers lie ahead of the one now firing: a higher number here, a later
            // instance there. If the same pass went on to count them, they would drop to 2 at once
            // and fire a step early.
            set_timer(5, 3);
            if (other) other->set_timer(0, 3);
        }
    }
};

TEST_F(EngineTest, TimersSetByATimerCountFromTheNextStep) {
    Registry::get().add<FxChain>({.name = "fxChain"});
    // The kind tables were already linked by the fixtures, so they are linked again after a kind
    // is added.
    Registry::get().link();
    fx::add_room(e, "rm", 400, 300);
    e.start("rm");
    auto* a = e.create<FxChain>(0, 0);
    a->tag = "a";
    auto* b = e.create<fx::FxRecorder>(0, 0);
    b->tag = "b";
    a->other = b;
    a->set_timer(0, 1);
    e.step();  // a's timer 0 fires and sets a's timer 5 and b's timer 0 to 3
    fx::log().clear();
    for (int i = 0; i < 2; ++i) e.step();
    // Guards the loop below, which would also pass on an empty log if the instances had stopped
    // running.
    EXPECT_TRUE(events_of("a").size() > 0);
    for (auto& ev : fx::log()) EXPECT_EQ(ev.find("alarm"), std::string::npos) << ev;
    fx::log().clear();
    e.step();  // the third step after the one that set them
    auto ea = events_of("a"), eb = events_of("b");
    EXPECT_NE(std::find(ea.begin(), ea.end(), "alarm5"), ea.end());
    EXPECT_NE(std::find(eb.begin(), eb.end(), "alarm0"), eb.end());
}

TEST_F(EngineTest, ParentLookupsFindChildrenAndHandlesToGoneInstancesReadAsNone) {
    fx::add_room(e, "rm", 400, 300, {{"fxGround", 0, 200}, {"fxBox", 50, 50}, {"fxOther", 300, 50}});
    e.start("rm");
    EXPECT_EQ(e.count<fx::FxSolid>(), 1);        // the ground is a child of fxSolid
    EXPECT_EQ(e.count<fx::FxRecorder>(), 2);     // box and other
    // From x 280 the other instance is 20 away and the box 230, so nearest and furthest must give
    // different instances.
    auto* near = e.nearest<fx::FxRecorder>(280, 50);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->kind->name(), "fxOther");
    EXPECT_EQ(e.furthest<fx::FxRecorder>(280, 50)->kind->name(), "fxBox");
    // Takes the id while the instance is alive. After the destroy the test goes through the id, as
    // the pointer may no longer be valid.
    Id id = near->id;
    near->instance_destroy();
    EXPECT_EQ(e.find(id), nullptr);              // gone at once for lookups
    EXPECT_EQ(e.count<fx::FxRecorder>(), 1);
    e.step();
    EXPECT_EQ(e.find(id), nullptr);
    EXPECT_EQ(e.find(kNone), nullptr);
}

TEST_F(EngineTest, MotionAppliesGravityBeforeMoving) {
    fx::add_room(e, "rm", 400, 300);
    e.start("rm");
    auto* r = e.create<fx::FxRecorder>(100, 100);
    r->hspeed = 2;
    r->gravity = 1;  // downward
    // Vspeed goes from 0 to 1 and then y from 100 to 101; the next step makes it 2 and y 103.
    // Moving before adding gravity would give 100 and 101 instead.
    e.step();
    EXPECT_DOUBLE_EQ(r->x, 102);
    EXPECT_DOUBLE_EQ(r->vspeed, 1);
    EXPECT_DOUBLE_EQ(r->y, 101);
    e.step();
    EXPECT_DOUBLE_EQ(r->y, 103);
    // Replaces the whole motion, the old hspeed of 2 included, so x stays at 104 while y goes from
    // 103 to 98. The checks allow a tiny error because the parts come from an angle.
    r->motion_set(90, 5);  // straight up
    r->gravity = 0;
    e.step();
    EXPECT_NEAR(r->y, 98, 1e-9);
    EXPECT_NEAR(r->x, 104, 1e-9);
}

TEST_F(EngineTest, PathFollowingEndsAtTheLastPointAndRaisesPathEnd) {
    Path p;
    p.name = "pthTest";
    p.points = {{0, 0}, {30, 0}, {30, 40}};
    e.add_path(p);
    fx::add_room(e, "rm", 400, 300);
    e.start("rm");
    auto* r = e.create<fx::FxRecorder>(100, 100);
    // With false the points count from where the instance stands, so the path runs from (100, 100)
    // by (130, 100) to (130, 140). That is 70 pixels, or seven steps at speed 10.
    r->path_start(e.find_path("pthTest"), 10, PathEnd::Stop, false);
    for (int i = 0; i < 3; ++i) e.step();
    EXPECT_NEAR(r->x, 130, 1e-9);
    EXPECT_NEAR(r->y, 100, 1e-9);
    // Four steps would finish the path. The extra six show that the instance rests on the last
    // point and lets go of the path.
    for (int i = 0; i < 10; ++i) e.step();
    EXPECT_NEAR(r->x, 130, 1e-9);
    EXPECT_NEAR(r->y, 140, 1e-9);
    EXPECT_EQ(r->path(), nullptr);
}

TEST_F(EngineTest, PreciseMasksCollideByShapeAndScale) {
    // an L-shaped piece: the left column and the bottom row of a 10 x 10 square
    auto* l = fx::shape_sprite("fxL", 10, 10, 0, 0, [](int x, int y) { return x < 2 || y >= 8; });
    fx::add_room(e, "rm", 400, 300);
    e.start("rm");
    auto* a = e.create<fx::FxRecorder>(100, 100);
    a->sprite_index = l;
    auto* dot = e.create<fx::FxOther>(0, 0);
    dot->sprite_index = fx::rect_sprite("fxDot", 1, 1, 0, 0);
    struct Case { double x, y; bool hit; };
    // Less the piece's position, the dot tests local (0, 0) in the column, (5, 3) in the empty
    // part, (5, 9) in the bottom row and (10, 9), one past the last column.
    for (Case c : {Case{100, 100, true}, Case{105, 103, false}, Case{105, 109, true}, Case{110, 109, false}}) {
        dot->x = c.x; dot->y = c.y;
        EXPECT_EQ(e.overlaps(*dot, dot->x, dot->y, *a), c.hit) << c.x << "," << c.y;
    }
    a->image_xscale = 2;  // the bottom row now reaches x 119
    dot->x = 115; dot->y = 109;
    EXPECT_TRUE(e.overlaps(*dot, dot->x, dot->y, *a));
    EXPECT_TRUE(e.contains_point(*a, 119.5, 109.5));
    // Halving the x offset of 10.5 gives local column 5, row 1, which is empty. The stretched left
    // column ends at x 104.
    EXPECT_FALSE(e.contains_point(*a, 110.5, 101.5));
    // tests at an offset
    EXPECT_FALSE(e.place_meeting(*dot, 150, 150, K("fxRecorder")));
    // Tests the given position rather than the dot's own, and finds the left column there. Asking
    // for fxRecorder also covers its child kinds.
    EXPECT_TRUE(e.place_meeting(*dot, 101, 101, K("fxRecorder")));
    // The doubled piece ends at x 120, which leaves 10 pixels to x 130.
    EXPECT_NEAR(e.distance_to_point(*a, 130, 109), 10, 1e-9);
}

TEST_F(EngineTest, ChangeKeepsIdOrderAndStateAndRunsTheNewCreate) {
    fx::add_room(e, "rm", 400, 300);
    e.start("rm");
    auto* first = e.create<fx::FxRecorder>(10, 20);
    auto* second = e.create<fx::FxRecorder>(0, 0);
    first->hspeed = 3;
    first->set_timer(2, 5);
    Id id = first->id;
    fx::log().clear();
    // The two kinds are different classes, so work goes on through the returned pointer and
    // `first` must not be used again. Passing true runs the old kind's destroy and the new kind's
    // create.
    Instance* n = e.change(first, K("fxOther"), true);
    EXPECT_EQ(events_of("r"), (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(events_of("o"), (std::vector<std::string>{"create"}));
    EXPECT_EQ(n->id, id);
    EXPECT_EQ(e.find(id), n);
    EXPECT_EQ(n->kind->name(), "fxOther");
    EXPECT_DOUBLE_EQ(n->x, 10);
    EXPECT_DOUBLE_EQ(n->hspeed, 3);
    EXPECT_EQ(n->timer(2), 5);
    // The changed instance is still listed under fxRecorder because fxOther is a child of it.
    EXPECT_EQ(e.all(K("fxRecorder")).front(), n);  // keeps its place before `second`
    EXPECT_EQ(e.all(K("fxRecorder")).back(), second);
    e.step();
}

TEST_F(EngineTest, RoomSwitchHappensAtTheEndOfTheStepAndKeepsPersistentInstances) {
    fx::add_room(e, "rmA", 400, 300, {{"fxPersistent", 1, 1}, {"fxBox", 50, 50}});
    fx::add_room(e, "rmB", 800, 600, {{"fxOther", 5, 5}});
    e.start("rmA");
    Id keep = e.first<fx::FxPersistent>()->id;
    // This is just a request; the current room runs its step to the end first.
    e.goto_room("rmB");
    EXPECT_EQ(e.room_name(), "rmA");  // not yet
    fx::log().clear();
    e.step();
    EXPECT_EQ(e.room_name(), "rmB");
    EXPECT_EQ(e.room_width(), 800);
    ASSERT_NE(e.find(keep), nullptr);
    EXPECT_EQ(e.count<fx::FxBox>(), 0);
    EXPECT_EQ(e.count<fx::FxOther>(), 1);
    // the persistent instance saw the room end and the new room's start; the box got no destroy
    auto r = events_of("r");
    EXPECT_NE(std::find(r.begin(), r.end(), "room_end"), r.end());
    EXPECT_EQ(std::count(r.begin(), r.end(), "destroy"), 0);
    EXPECT_EQ(r.back(), "room_start");
    // The exact list also shows that the new room's instance neither stepped nor drew in the step
    // that made the switch.
    EXPECT_EQ(events_of("o"), (std::vector<std::string>{"create", "room_start"}));
}

TEST_F(EngineTest, SimulatedPressesAndKeyAreasRaiseTheSameEventsAsKeys) {
    fx::add_room(e, "rm", 400, 300);
    e.set_display(400, 300);
    e.start("rm");
    e.create<fx::FxRecorder>(0, 0);
    // The held state changes at once, but the press event waits for the next step, as it would for
    // a real key.
    e.input().simulate_press(Key::Down);
    EXPECT_TRUE(e.input().held(Key::Down));  // held at once
    fx::log().clear();
    e.step();
    e.input().simulate_release(Key::Down);
    e.step();
    auto r = events_of("r");
    EXPECT_NE(std::find(r.begin(), r.end(), "press-down"), r.end());
    EXPECT_NE(std::find(r.begin(), r.end(), "release-down"), r.end());

    e.input().add_key_area(300, 200, 100, 100, Key::Up);
    // The point lies inside the area, which spans x 300 to 400 and y 200 to 300.
    e.input().raw_touch_down(350, 250);
    fx::log().clear();
    e.step();
    EXPECT_TRUE(e.input().held(Key::Up));
    e.input().raw_touch_move(10, 10);  // sliding out of the area releases the key
    e.step();
    EXPECT_FALSE(e.input().held(Key::Up));
    r = events_of("r");
    // The log covers both steps here, so a count of one shows that holding the touch does not
    // repeat the press.
    EXPECT_EQ(std::count(r.begin(), r.end(), "press-up"), 1);
    EXPECT_EQ(std::count(r.begin(), r.end(), "release-up"), 1);
}

TEST_F(EngineTest, OutsideRoomFiresOnceWhenAnInstanceLeaves) {
    fx::add_room(e, "rm", 100, 100);
    e.start("rm");
    auto* r = e.create<fx::FxRecorder>(50, 50);
    // From y 50 the instance reaches 80, then 110 with its top edge at 100, just out of the room.
    // It is outside for four of the five steps, yet one event is expected.
    r->vspeed = 30;
    fx::log().clear();
    for (int i = 0; i < 5; ++i) e.step();
    auto ev = events_of("r");
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "outside"), 1);
}

TEST_F(EngineTest, SeededRunsRepeatExactly) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.next_u32(), b.next_u32());
    a.reseed_afresh();
    b.reseed_afresh();
    // Both generators are in the same state after equal draws. Their equal results show that
    // reseeding depends on that state and not on the clock, which keeps seeded runs repeatable.
    EXPECT_EQ(a.range(0, 1), b.range(0, 1));
    Random c(43);
    EXPECT_NE(Random(42).next_u32(), c.next_u32());
    for (int i = 0; i < 1000; ++i) {
        // The whole-number range includes both ends, while the real range below leaves out its
        // upper end.
        int v = a.int_range(3, 5);
        ASSERT_TRUE(v >= 3 && v <= 5);
        double d = a.range(48, 1152);
        ASSERT_TRUE(d >= 48 && d < 1152);
    }
}

// ---------------------------------------------------------------- INI files

struct IniTest : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override {
        // The process id and the test name keep runs at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("grimbeak_ini_" + std::to_string(::getpid()) + "_" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // Gives the owner full rights back first, since files cannot be deleted from a folder
        // without write permission.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    std::string file(const std::string& n) { return (dir / n).string(); }
    // Reads in binary mode, so line ends are compared exactly as written.
    static std::string slurp(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

TEST_F(IniTest, RoundTripKeepsKeysInOrder) {
    IniFile w;
    w.open(file("s.ini"));
    w.write_real("scores", "eagle", 42);
    w.write_real("scores", "shark", -2);
    w.write_real("scores", "music", 1);
    ASSERT_TRUE(w.close());
    // Keys stay in the order written, where sorting would put music before shark, and whole
    // numbers get no decimal point.
    EXPECT_EQ(slurp(file("s.ini")), "[scores]\neagle=42\nshark=-2\nmusic=1\n");
    IniFile r;
    r.open(file("s.ini"));
    EXPECT_EQ(r.read_real("scores", "eagle", 0), 42);
    // quoted values read the same
    IniFile q;
    q.parse("[scores]\neagle=\"7\"\n");
    EXPECT_EQ(q.read_real("scores", "eagle", 0), 7);
    EXPECT_EQ(r.read_real("scores", "shark", 0), -2);
    EXPECT_EQ(r.read_real("scores", "lion", -10), -10);
    r.close();
}

TEST_F(IniTest, DamagedFilesReadAsDefaults) {
    struct Case { const char* name; std::string text; };
    std::string huge(100000, 'x');
    // The first text needs its length given because it holds a zero byte. Keys before a section
    // header do not count as scores, "12abc" is refused rather than read as 12, and 1e999 is too
    // large for a double.
    for (const Case& c : {Case{"junk", std::string("\x7f\x45\x4c\x46\x00\x01\xff\xfe", 8)},
                          Case{"nosection", "eagle=5\nshark=7\n"},
                          Case{"letters", "[scores]\neagle=\"abc\"\nshark=12abc\n"},
                          Case{"hugeline", "[scores]\neagle=" + huge + "\n"},
                          Case{"inf", "[scores]\neagle=1e999\n"},
                          Case{"empty", ""}}) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is opened for reading.
        std::ofstream(file(c.name), std::ios::binary) << c.text;
        IniFile f;
        f.open(file(c.name));
        EXPECT_EQ(f.read_real("scores", "eagle", -1), -1) << c.name;
        EXPECT_EQ(f.read_real("scores", "shark", -2), -2) << c.name;
        f.close();
    }
}

TEST_F(IniTest, AnUnwritableFileKeepsWhatWasSaved) {
    {
        IniFile w;
        w.open(file("s.ini"));
        w.write_real("scores", "eagle", 30);
        ASSERT_TRUE(w.close());
    }
    std::string before = slurp(file("s.ini"));
    // the write runs out of room, as on a full disk: a file size limit makes every write fail,
    // which also holds when the tests run as root
    struct rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Going over the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
    // the write returns an error instead.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    // Lowers just the soft limit. The hard limit stays as it was, so the old value can be put back
    // afterwards.
    tiny.rlim_cur = 1;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    IniFile w;
    w.open(file("s.ini"));
    w.write_real("scores", "eagle", 99);
    // The result is kept and checked later, because a failure message could itself hit the limit
    // if output goes to a file.
    const bool closed = w.close();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(closed);
    // The old file is longer than the one byte allowed, so writing straight over it could not have
    // left it whole.
    EXPECT_EQ(slurp(file("s.ini")), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary left
}

TEST_F(IniTest, AFailedWriteLeavesNoHalfFile) {
    // writing into a path whose folder does not exist fails cleanly
    IniFile w;
    // SetUp creates just the outer folder, so close is where the failure has to be reported.
    w.open(file("missing/s.ini"));
    w.write_real("scores", "eagle", 1);
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(std::filesystem::exists(file("missing/s.ini")));
}

}  // namespace
