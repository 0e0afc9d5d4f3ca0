// The save file in every damaged form a text editor, a file-sync tool or a killed write can leave
// behind, read through the real start-up and level select. The fixtures are in tests/saves/.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/levels.h"
#include "engine/ini.h"
#include "engine/log.h"
#include "game/game.h"
#include "menus/main_menu.h"
#include "menus/save.h"
#include "results/scales.h"
#include "tests/game_fixture.h"
#include "tests/fixtures.h"

using namespace grimbeak;

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string fixture(const std::string& name) { return slurp(std::string(GRIMBEAK_TEST_SAVES) + "/" + name); }

// One run of the game on a save folder, from the start-up room.
struct Play {
    eng::RecordingCanvas canvas;
    eng::SilentAudio audio;
    eng::Platform platform;
    Globals g;
    eng::Engine e;

    explicit Play(const std::string& dir, const std::string& room = "rmInit") {
        setup_engine(e, g);
        g.save_dir = dir;
        canvas.keep = true;
        e.set_canvas(&canvas);
        e.set_audio(&audio);
        e.set_platform(&platform);
        e.set_display(1200, 640);
        e.seed(1, true);
        e.start(room);
        step(1);
    }
    void step(int n) {
        for (int i = 0; i < n; ++i) {
            canvas.clear();
            e.step();
        }
    }
    void go(const std::string& room, int steps = 3) {
        e.goto_room(room);
        step(steps);
    }
    bool drew(const std::string& text) const {
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Text && op.name == text) return true;
        return false;
    }
};

struct Saves : ::testing::Test {
    std::string dir;
    static void SetUpTestSuite() { gt::load_game(); }
    void SetUp() override {
        gt::load_game();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fx::scratch_dir(std::string("saves/") + info->name());
        eng::Log::get().enable(true);
    }
    std::string path() const { return dir + "/" + kSaveFileName; }
    void put(const std::string& text) const { std::ofstream(path(), std::ios::binary) << text; }
    double key(const std::string& k, double def = -12345) const {
        eng::IniFile f;
        f.open(path());
        double v = f.read_real(kSaveSection, k, def);
        f.close();
        return v;
    }
};

// The scores of plain.ini, which every other well-kept form must read exactly as.
constexpr double kPlainHigh[11] = {0, 120, 95, 41, 0, 0, 0, 0, 0, 0, 0};

struct FormCase {
    const char* file;
    bool padded;  // preceded by 1.5 MiB of comment lines
};

class SameAsPlain : public Saves, public ::testing::WithParamInterface<FormCase> {};

TEST_P(SameAsPlain, ReadsEveryKeyAndAWinKeepsTheOthers) {
    std::string text = fixture(GetParam().file);
    if (GetParam().padded) {
        // in the file's own line ends, after its byte-order mark if it has one
        const std::string end = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
        const size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
        std::string pad;
        while (pad.size() < (size_t(3) << 19)) pad += "; a long note that someone kept in the save file" + end;
        text.insert(at, pad);
    }
    put(text);
    {
        Play r(dir);
        EXPECT_EQ(r.g.cutscene_seen, 1);
        EXPECT_EQ(r.g.play_music, 0);
        EXPECT_EQ(slurp(path()), text);  // complete already: start-up leaves it alone
        r.go("rmLevelSelect");
        for (int n = 1; n <= kLevelCount; ++n) EXPECT_EQ(r.g.high[size_t(n)], kPlainHigh[n]) << "level " << n;
        EXPECT_EQ(r.g.unlocked[4], 1);
        EXPECT_EQ(r.g.unlocked[5], 0);
        // a win on the penguin level stores its score, and no other key is lost
        r.g.rightDraw = level(4).right_draw;
        r.g.player_score = 77;
        write_score(r.g);
    }
    EXPECT_EQ(key("penguin"), 77);
    EXPECT_EQ(key("eagle"), 120);
    EXPECT_EQ(key("camel"), 41);
    EXPECT_EQ(key("cutscene"), 1);
    EXPECT_EQ(key("music"), 0);
    EXPECT_EQ(key("lion"), 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, SameAsPlain,
                         ::testing::Values(FormCase{"plain.ini", false}, FormCase{"crlf.ini", false},
                                           FormCase{"bom.ini", false}, FormCase{"bom_crlf.ini", false},
                                           FormCase{"plain.ini", true}, FormCase{"bom_crlf.ini", true}),
                         [](const auto& p) {
                             std::string n = p.param.file;
                             n = n.substr(0, n.find('.'));
                             return n + (p.param.padded ? "_over_a_mebibyte" : "");
                         });

TEST_F(Saves, ValuesThatAreNotDecimalNumbersReadAsTheDefaultAndHugeOnesAreHeldInRange) {
    const std::string text = fixture("not_numbers.ini");
    put(text);
    Play r(dir);
    r.go("rmLevelSelect");
    // eagle=abc, shark=1e300, camel=-1e300, penguin=0x10, kangaroo=nan, elephant=inf,
    // panda=" 12 ", monkey=1,5, bull=12abc, lion=+7
    const double expected[11] = {0, -1, kScoreLimit, -kScoreLimit, -4, -5, -6, -7, -8, -9, 7};
    for (int n = 1; n <= kLevelCount; ++n) EXPECT_EQ(r.g.high[size_t(n)], expected[n]) << "level " << n;
    EXPECT_EQ(slurp(path()), text);  // every key is there: nothing is rewritten
    // the level select shows what it compares with, never a wrapped number
    bool big = false, small = false;
    for (int i = 0; i < 400 && !(big && small); ++i) {
        big = big || r.drew("High Score: 999999999");
        small = small || r.drew("High Score: -999999999");
        // walk the carousel one entry to the right
        double dx, dy;
        r.e.room_to_display(800, 300, dx, dy);
        r.e.input().raw_touch_down(dx, dy);
        r.step(1);
        r.e.room_to_display(300, 300, dx, dy);
        r.e.input().raw_touch_up(dx, dy);
        r.step(30);
    }
    EXPECT_TRUE(big);
    EXPECT_TRUE(small);
    for (const auto& op : r.canvas.ops) EXPECT_EQ(op.name.find("-9223372036854775808"), std::string::npos);
    // 500 does not beat the held 999999999; on the camel level it beats the held -999999999
    r.g.player_score = 500;
    r.g.rightDraw = level(2).right_draw;
    write_score(r.g);
    EXPECT_EQ(slurp(path()), text);
    r.g.rightDraw = level(3).right_draw;
    write_score(r.g);
    EXPECT_EQ(key("camel"), 500);
    EXPECT_EQ(key("shark"), 1e300);  // kept as stored
}

TEST_F(Saves, AStoredMusicValueOtherThanZeroIsOnAndTheSwitchTurnsItOff) {
    put(fixture("music7.ini"));
    Play r(dir);
    EXPECT_EQ(r.g.play_music, 1);
    r.go("rmMainMenu", 12);
    EXPECT_TRUE(r.audio.is_playing("sndMenu"));
    auto* sw = r.e.first<ObjMusicSwitch>();
    ASSERT_NE(sw, nullptr);
    bool on_drawn = false;
    for (const auto& op : r.canvas.ops)
        if (op.kind == eng::RecordingCanvas::Op::Sprite && op.name == "sprMusicSwitch") on_drawn = op.alpha == 1;
    EXPECT_TRUE(on_drawn);
    auto b = r.e.bbox(*sw, sw->x, sw->y);
    double dx, dy;
    r.e.room_to_display((std::max(b.l, 0.0) + std::min(b.r, double(r.e.room_width()))) / 2,
                        (std::max(b.t, 0.0) + std::min(b.b, double(r.e.room_height()))) / 2, dx, dy);
    r.e.input().raw_touch_down(dx, dy);
    r.e.input().raw_touch_up(dx, dy);
    r.step(1);
    EXPECT_EQ(r.g.play_music, 0);  // the first press turns the music off
    EXPECT_FALSE(r.audio.is_playing("sndMenu"));
    EXPECT_EQ(key("music"), 0);
}

// A file that exists but lacks keys is never repaired: start-up leaves it byte for byte, and every
// reader takes its own default for what is missing.
class NotRepaired : public Saves, public ::testing::WithParamInterface<const char*> {};

TEST_P(NotRepaired, StartUpLeavesTheFileAsItIsAndMissingKeysReadAsTheirDefaults) {
    const std::string text = fixture(GetParam());
    put(text);
    Play r(dir);
    EXPECT_EQ(slurp(path()), text);
    EXPECT_EQ(r.g.play_music, 1);  // a missing music key reads as on
    r.go("rmLevelSelect");
    EXPECT_EQ(slurp(path()), text);
    eng::IniFile held;  // a missing score key reads as minus the level's number
    held.parse(text);
    for (const Level& l : levels()) {
        if (!held.key_exists(kSaveSection, l.save_key)) {
            EXPECT_EQ(r.g.high[size_t(l.number)], -l.number) << l.save_key;
        }
    }
    EXPECT_EQ(r.g.high[2], -2);  // no fixture keeps the shark's key
    EXPECT_EQ(r.g.unlocked[3], 0);
}

INSTANTIATE_TEST_SUITE_P(Damaged, NotRepaired,
                         ::testing::Values("missing_keys.ini", "no_section.ini", "crlf_missing_keys.ini"),
                         [](const auto& p) {
                             std::string n = p.param;
                             return n.substr(0, n.find('.'));
                         });

// The section is there but the camel's key is not: the level select shows "High Score: -3" under
// the camel, the penguin stays locked, and a first camel win stores its score but gives no orb.
TEST_F(Saves, AFileWithoutTheCamelKeyShowsMinusThreeAndKeepsThePenguinLocked) {
    std::string text = "[scores]\ncutscene=1\ntutorial=0\nmusic=1\neagle=40\nshark=30\n";
    for (const char* k : {"penguin", "kangaroo", "elephant", "panda", "monkey", "bull", "lion"})
        text += std::string(k) + "=0\n";
    put(text);
    Play r(dir);
    EXPECT_EQ(slurp(path()), text);  // start-up adds nothing
    r.go("rmLevelSelect");
    EXPECT_EQ(r.g.high[3], -3);
    EXPECT_EQ(r.g.unlocked[3], 1);  // the shark was won
    EXPECT_EQ(r.g.unlocked[4], 0);
    // stand on the camel: its picture, name and high score
    for (int i = 0; i < 3; ++i) {
        r.e.input().raw_key(eng::Key::Right, true);
        r.step(1);
        r.e.input().raw_key(eng::Key::Right, false);
        r.step(25);
    }
    EXPECT_TRUE(r.drew("Kameel the Camel"));
    EXPECT_TRUE(r.drew("High Score: -3"));
    EXPECT_FALSE(r.drew("Pickles the Penguin"));
    // a win on the camel level: the score is kept, and the slot (-3, not 0) leads back to the
    // level select rather than to the orb
    r.g.level_num = 3;
    r.g.rightDraw = level(3).right_draw;
    r.g.player_score = 25;
    r.g.cpu_score = 10;
    r.go("rmScales", 1);
    for (int i = 0; i < 2000 && !(r.e.first<ObjScaleOver>() && r.e.first<ObjScaleOver>()->can_exit == 1); ++i)
        r.step(1);
    r.e.input().raw_key(eng::Key::Confirm, true);
    r.step(1);
    r.e.input().raw_key(eng::Key::Confirm, false);
    r.step(2);
    EXPECT_EQ(r.e.room_name(), "rmLevelSelect");
    EXPECT_EQ(key("camel"), 25);
}

// A file with nothing in it is a first start: it gets the thirteen keys of a new file.
TEST_F(Saves, AnEmptyFileIsCreatedAfreshWithAllThirteenKeys) {
    for (const char* text : {"", "\n\n", "\xEF\xBB\xBF", "  \r\n"}) {
        put(text);
        { Play r(dir); }
        const std::string made = slurp(path());
        EXPECT_EQ(std::count(made.begin(), made.end(), '='), 13) << made;
        EXPECT_EQ(key("music"), 1);
        EXPECT_EQ(key("eagle"), 0);
        EXPECT_EQ(key("lion"), 0);
    }
}

TEST_F(Saves, AnotherSectionAndACommentSurviveLaterWrites) {
    put(fixture("missing_keys.ini"));
    Play r(dir);
    r.g.play_music = 0;
    save_music(r.g);
    eng::IniFile f;
    f.open(path());
    EXPECT_EQ(f.read_string("extra", "foo", ""), "bar");
    EXPECT_EQ(f.read_real(kSaveSection, "eagle", -1), 50);
    EXPECT_EQ(f.read_real(kSaveSection, "music", -1), 0);
    f.close();
}

TEST_F(Saves, AFileThatCannotBeReadIsNeverWrittenOver) {
    // a folder where the file should be: nothing can be read, and nothing may replace it
    fs::create_directory(path());
    Play r(dir);
    EXPECT_NE(r.e.room_name(), "rmInit");
    EXPECT_EQ(r.g.play_music, 1);
    r.g.play_music = 0;
    save_music(r.g);
    EXPECT_TRUE(fs::is_directory(path()));
}

TEST_F(Saves, StartUpRemovesOnlyTheStaleTemporariesOfItsOwnFile) {
    put(fixture("plain.ini"));
    auto touch = [&](const std::string& name, bool old) {
        std::ofstream(dir + "/" + name) << "[scores]\neagle=1\n";
        if (old) {
            const auto t = fs::last_write_time(dir + "/" + name) - std::chrono::hours(1);
            fs::last_write_time(dir + "/" + name, t);
        }
    };
    const std::string live = "Grimbeak.ini.tmp." + std::to_string(::getppid()) + ".4";  // a running writer
    touch("Grimbeak.ini.tmp", true);                  // the fixed name of older builds, long dead
    touch("Grimbeak.ini.tmp.999999999.1", false);     // a process that no longer runs
    const std::string suspended = "Grimbeak.ini.tmp." + std::to_string(::getppid()) + ".2";
    touch(suspended, true);  // alive, but an hour old: a copy stopped in the middle of a write
    touch(live, false);
    touch("Grimbeak.ini.tmpx", true);                 // not ours
    touch("Notes.ini.tmp.1.1", true);                 // not ours
    touch("Grimbeak.ini.tmp.12.x", true);             // not a name we make
    { Play r(dir); }
    std::vector<std::string> left;
    for (const auto& ent : fs::directory_iterator(dir)) left.push_back(ent.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> want = {"Grimbeak.ini", live, suspended, "Grimbeak.ini.tmp.12.x", "Grimbeak.ini.tmpx", "Notes.ini.tmp.1.1"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(left, want);
    EXPECT_EQ(slurp(path()), fixture("plain.ini"));
}

TEST_F(Saves, TwoWritersAtOnceNeverLeaveATornOrEmptyFile) {
    put(fixture("plain.ini"));
    const std::string full = fixture("plain.ini");
    std::atomic<bool> bad{false};
    auto writer = [&](const char* k) {
        for (int i = 0; i < 150; ++i) {
            eng::IniFile f;
            f.open(path());
            f.write_real(kSaveSection, k, i);
            if (!f.close()) bad = true;
        }
    };
    std::thread a(writer, "bull"), b(writer, "lion");
    // meanwhile, every read sees a whole file with all thirteen keys
    for (int i = 0; i < 150; ++i) {
        eng::IniFile f;
        f.open(path());
        for (const Level& l : levels())
            if (!f.key_exists(kSaveSection, l.save_key)) bad = true;
        f.close();
    }
    a.join();
    b.join();
    EXPECT_FALSE(bad);
    EXPECT_EQ(key("eagle"), 120);
    size_t files = 0;
    for (const auto& ent : fs::directory_iterator(dir)) ++files, (void)ent;
    EXPECT_EQ(files, 1u);  // no temporary left behind
}

// ---------------------------------------------------------------- two copies of the game

// Another copy of the game in the middle of a save: it holds the lock on the save folder (a lock
// of its own open file, exactly as a second process's) until it lets go.
struct OtherCopy {
    int fd = -1;
    explicit OtherCopy(const std::string& dir) {
        fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_EQ(::flock(fd, LOCK_EX), 0);
    }
    // what it saves while it holds the lock
    void writes(const std::string& path, const std::string& text) const { ASSERT_TRUE(eng::write_file_atomic(path, text)); }
    void lets_go() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ~OtherCopy() { lets_go(); }
};

std::string with(std::string text, const std::string& key, const std::string& value) {
    const size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return text + key + "=" + value + "\n";
    const size_t end = text.find('\n', at + 1);
    return text.replace(at + 1, end - at - 1, key + "=" + value);
}

struct RaceCase {
    const char* name;
    const char* file_now;  // the eagle's key as the other copy left it ("" for none)
    double player;
    double want;
};

class ScoreRace : public Saves, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(ScoreRace, AWinIsSavedOnlyWhenItBeatsWhatTheFileHoldsThen) {
    const RaceCase& c = GetParam();
    put(fixture("plain.ini"));  // eagle 120
    Globals g;
    g.save_dir = dir;
    load_scores(g);  // the level select opened: the slot holds 120
    ASSERT_EQ(g.high[1], 120);
    // meanwhile a second window won the eagle too
    std::string now = fixture("plain.ini");
    now = *c.file_now ? with(now, "eagle", c.file_now) : now.replace(now.find("eagle=120\n"), 10, "");
    put(now);
    g.rightDraw = level(1).right_draw;
    g.player_score = c.player;
    write_score(g);
    EXPECT_EQ(key("eagle"), c.want);
    EXPECT_EQ(key("shark"), 95);
}

INSTANTIATE_TEST_SUITE_P(Copies, ScoreRace,
                         ::testing::Values(RaceCase{"lower_than_the_other_copys", "179", 143, 179},
                                           RaceCase{"higher_than_the_other_copys", "179", 200, 200},
                                           RaceCase{"equal_to_the_other_copys", "143", 143, 143},
                                           RaceCase{"key_gone_since", "", 143, 143},
                                           RaceCase{"not_a_number_now", "junk", 143, 143}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Saves, AWriteWaitsForAnotherCopysLockAndIsThenMergedIntoItsFile) {
    put(fixture("plain.ini"));
    Globals g;
    g.save_dir = dir;
    load_scores(g);
    load_music(g);
    OtherCopy other(dir);
    g.rightDraw = level(1).right_draw;
    g.player_score = 143;
    write_score(g);
    g.play_music = 1;
    save_music(g);
    // nothing is written past the other copy's lock
    EXPECT_EQ(slurp(path()), fixture("plain.ini"));
    EXPECT_EQ(eng::pending_write_files(), 1);
    // this copy reads its own wins meanwhile (the next level opens)
    load_scores(g);
    load_music(g);
    EXPECT_EQ(g.high[1], 143);
    EXPECT_EQ(g.unlocked[2], 1);
    EXPECT_EQ(g.play_music, 1);
    // the other copy saves its own win and a better eagle, then lets go
    std::string theirs = with(with(fixture("plain.ini"), "eagle", "179"), "kangaroo", "77");
    other.writes(path(), theirs);
    eng::retry_pending_writes(0);
    EXPECT_EQ(eng::pending_write_files(), 1);  // still held: still waiting
    other.lets_go();
    EXPECT_EQ(eng::retry_pending_writes(0), 0);
    EXPECT_EQ(key("eagle"), 179);   // the better score stays
    EXPECT_EQ(key("kangaroo"), 77);  // the other copy's win stays
    EXPECT_EQ(key("music"), 1);      // this copy's switch went in
    EXPECT_EQ(key("shark"), 95);
}

TEST_F(Saves, TheGameStepsOnWhileAnotherCopyHoldsTheLockAndSavesOnceItLetsGo) {
    put(fixture("plain.ini"));
    OtherCopy other(dir);
    Play r(dir, "rmMainMenu");
    r.g.play_music = 1;
    save_music(r.g);
    r.step(40);
    EXPECT_EQ(key("music"), 1);  // read back in this process
    EXPECT_EQ(slurp(path()), fixture("plain.ini"));
    other.lets_go();
    r.step(40);  // the engine retries as it steps
    EXPECT_EQ(eng::pending_write_files(), 0);
    EXPECT_NE(slurp(path()).find("music=1\n"), std::string::npos);
}

TEST_F(Saves, AFirstStartUnderAnotherCopysLockNeverReplacesTheFileThatCopyMakes) {
    OtherCopy other(dir);
    Globals g;
    g.save_dir = dir;
    prepare_save(g);
    load_scores(g);
    EXPECT_FALSE(fs::exists(path()));
    EXPECT_EQ(g.high[1], 0);  // a first start all the same
    // the other copy made the file and won the eagle before letting go
    const std::string theirs = with(fixture("plain.ini"), "eagle", "179");
    other.writes(path(), theirs);
    other.lets_go();
    EXPECT_EQ(eng::retry_pending_writes(0), 0);
    EXPECT_EQ(slurp(path()), theirs);
}

TEST_F(Saves, TemporariesAreTidiedOnlyUnderTheLock) {
    put(fixture("plain.ini"));
    const std::string dead = dir + "/Grimbeak.ini.tmp.999999999.1";
    std::ofstream(dead) << "[scores]\neagle=1\n";
    Globals g;
    g.save_dir = dir;
    {
        OtherCopy other(dir);
        prepare_save(g);
        EXPECT_TRUE(fs::exists(dead));
    }
    prepare_save(g);
    EXPECT_FALSE(fs::exists(dead));
}

// ---------------------------------------------------------------- where and how the file is kept

TEST_F(Saves, AWriteKeepsTheFilesPermissions) {
    for (fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0644), fs::perms(0444)}) {
        put(fixture("plain.ini"));
        fs::permissions(path(), mode);
        Globals g;
        g.save_dir = dir;
        g.play_music = 1;
        save_music(g);
        EXPECT_EQ(key("music"), 1);
        EXPECT_EQ(fs::status(path()).permissions() & fs::perms::all, mode) << int(mode);
    }
}

TEST_F(Saves, ALinkedSaveFileIsWrittenThroughToItsTarget) {
    for (const bool relative : {true, false}) {
        fs::remove_all(dir);
        fs::create_directories(dir + "/save");
        fs::create_directories(dir + "/synced");
        const std::string target = dir + "/synced/real.ini";
        std::ofstream(target) << fixture("plain.ini");
        fs::permissions(target, fs::perms(0600));
        const std::string link = dir + "/save/" + kSaveFileName;
        fs::create_symlink(relative ? "../synced/real.ini" : target, link);
        Globals g;
        g.save_dir = dir + "/save";
        prepare_save(g);
        load_scores(g);
        g.rightDraw = level(3).right_draw;
        g.player_score = 300;
        write_score(g);
        EXPECT_TRUE(fs::is_symlink(link)) << relative;
        EXPECT_EQ(slurp(target), with(fixture("plain.ini"), "camel", "300"));
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0600));
        size_t files = 0;
        for (const auto& sub : {"/save", "/synced"})
            for (const auto& ent : fs::directory_iterator(dir + sub)) ++files, (void)ent;
        EXPECT_EQ(files, 2u);  // the link and its target, no temporary
    }
}

struct HomeCase {
    const char* name;
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset; "@dir": the test's folder; "@file": a file in it
    const char* want;  // under the test's folder ("@dir/..."), or "" for no save
};

class SaveFolder : public Saves, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(SaveFolder, EmptyVariablesReadAsUnsetAndNoHomeMeansNoSave) {
    const HomeCase& c = GetParam();
    std::ofstream(dir + "/a_file") << "x";
    auto expand = [&](const char* v) -> std::string {
        std::string s = v;
        if (s.rfind("@dir", 0) == 0) s = dir + s.substr(4);
        if (s == "@file") s = dir + "/a_file";
        return s;
    };
    if (c.xdg) ::setenv("XDG_DATA_HOME", expand(c.xdg).c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (c.home) ::setenv("HOME", expand(c.home).c_str(), 1);
    else ::unsetenv("HOME");
    ::testing::internal::CaptureStderr();
    const std::string got = default_save_dir();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, expand(c.want));
    if (*c.want) {
        EXPECT_TRUE(fs::is_directory(got));
        EXPECT_EQ(said, "");
    } else {
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("without saving"), std::string::npos) << said;
        // the game plays on, and what it saved lasts as long as it runs
        Globals g;
        prepare_save(g);
        load_scores(g);
        EXPECT_EQ(g.high[1], 0);
        g.rightDraw = level(1).right_draw;
        g.player_score = 50;
        write_score(g);
        load_scores(g);
        EXPECT_EQ(g.high[1], 50);
        EXPECT_EQ(g.unlocked[2], 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Env, SaveFolder,
    ::testing::Values(HomeCase{"data_home_set", "@dir/data", "@dir", "@dir/data/Grimbeak/Grimbeak/"},
                      HomeCase{"data_home_empty", "", "@dir", "@dir/.local/share/Grimbeak/Grimbeak/"},
                      HomeCase{"data_home_relative", "data", "@dir", "@dir/.local/share/Grimbeak/Grimbeak/"},
                      HomeCase{"data_home_unset", nullptr, "@dir", "@dir/.local/share/Grimbeak/Grimbeak/"},
                      HomeCase{"no_home", nullptr, nullptr, ""}, HomeCase{"home_empty", "", "", ""},
                      HomeCase{"home_a_file", nullptr, "@file", ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ParseDecimal, TakesTheFormatsNumbersAndNothingElse) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    for (const Case& c : std::vector<Case>{{"0", true, 0},       {"-10", true, -10},   {"+7", true, 7},
                                           {"12.5", true, 12.5}, {".5", true, 0.5},     {"5.", true, 5},
                                           {"1e3", true, 1000},  {"2E-1", true, 0.2},   {"", false, 0},
                                           {"-", false, 0},      {".", false, 0},       {"1e", false, 0},
                                           {"0x10", false, 0},   {"nan", false, 0},     {"inf", false, 0},
                                           {"1e999", false, 0},  {"12abc", false, 0},   {" 1", false, 0},
                                           {"1,5", false, 0},    {"--1", false, 0},     {"1e+", false, 0}}) {
        double v = -99;
        EXPECT_EQ(eng::parse_decimal(c.text, v), c.ok) << c.text;
        if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else EXPECT_EQ(v, -99) << c.text;
    }
}

}  // namespace
