// The player's settings: Settings.ini read and written (also in the save file's damaged forms),
// and what each setting does to a seeded run: the volumes in the audio trace, the calm screen in
// the view's rotation and the flashes, vibration and the steering choice.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/hits.h"
#include "engine/ini.h"
#include "hazards/basics.h"
#include "menus/save.h"
#include "menus/save_settings.h"
#include "menus/settings_screen.h"
#include "story/flash.h"
#include "tests/game_fixture.h"

using namespace grimbeak;
namespace fs = std::filesystem;

namespace {

std::string fresh_dir(const std::string& name) {
    std::string dir = ::testing::TempDir() + "/grimbeak_settings_" + name + "_" + std::to_string(::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

Settings all_changed() {
    Settings s;
    s.music_volume = 30;
    s.effects_volume = 0;
    s.vibration = false;
    s.calm_screen = true;
    s.steer_buttons = true;
    s.fullscreen = true;
    s.window_x = -40;
    s.window_y = 25;
    s.window_w = 900;
    s.window_h = 480;
    return s;
}

}  // namespace

TEST(SettingsFile, AMissingFileReadsAsTodaysGameAndAWriteReadsBack) {
    const std::string dir = fresh_dir("roundtrip");
    const std::string path = dir + "/Settings.ini";
    EXPECT_EQ(read_settings(path), Settings{});
    EXPECT_FALSE(fs::exists(path));  // reading never creates it
    ASSERT_TRUE(write_settings(path, all_changed()));
    EXPECT_EQ(read_settings(path), all_changed());
    for (const auto& entry : fs::directory_iterator(dir)) EXPECT_EQ(entry.path().filename(), "Settings.ini");  // no temporaries left
}

TEST(SettingsFile, DamagedFormsReadAsDefaultsOrWithinRange) {
    const std::string dir = fresh_dir("damaged");
    const std::string path = dir + "/Settings.ini";
    // every damaged form the save file is tested with reads as the defaults here (none has the section)
    for (const auto& entry : fs::directory_iterator(GRIMBEAK_TEST_SAVES)) {
        put(path, slurp(entry.path().string()));
        EXPECT_EQ(read_settings(path), Settings{}) << entry.path();
    }
    struct Case {
        const char* text;
        Settings want;
    };
    Settings loud;
    loud.music_volume = 40;  // 37 rounds to the nearest step
    Settings quiet;
    quiet.music_volume = 0;
    quiet.effects_volume = 100;
    Settings placed;
    placed.window_w = 800;
    placed.window_h = 600;
    placed.window_x = 100000;
    const Case cases[] = {
        {"[settings]\nmusic_volume=37\n", loud},
        {"[settings]\r\nmusic_volume=37\r\n", loud},
        {"\xEF\xBB\xBF[settings]\nmusic_volume=37\n", loud},
        {"[settings]\nmusic_volume=-5\neffects_volume=250\n", quiet},
        {"[settings]\nmusic_volume=nan\neffects_volume=abc\nvibration=yes\ncalm_screen=\n", Settings{}},
        {"[settings]\nwindow_w=10\nwindow_h=600\n", Settings{}},          // too small: no size kept
        {"[settings]\nwindow_w=800\nwindow_h=600\nwindow_x=9e99\n", placed},
        {"[scores]\nmusic_volume=0\n", Settings{}},                        // another section's key
        {"\x01\x02\xff\xfe junk", Settings{}},
    };
    for (const Case& c : cases) {
        put(path, c.text);
        EXPECT_EQ(read_settings(path), c.want) << c.text;
    }
}

TEST(SettingsFile, AFileThatCannotBeReadIsNeverWrittenOver) {
    const std::string dir = fresh_dir("unreadable");
    const std::string path = dir + "/Settings.ini";
    fs::create_directories(path);  // a folder where the file should be
    EXPECT_EQ(read_settings(path), Settings{});
    EXPECT_FALSE(write_settings(path, all_changed()));
    EXPECT_TRUE(fs::is_directory(path));
}

struct SettingsRun : gt::GameTest {
    eng::SilentAudio audio;
    eng::Haptics haptics;
    eng::Platform platform;
    std::string dir;

    void begin(const char* room, const Settings& s, const char* name) {
        if (dir.empty()) dir = fresh_dir(name);
        g.save_dir = dir;
        ASSERT_TRUE(write_settings(settings_path(g), s));
        e.set_audio(&audio);
        e.set_haptics(&haptics);
        e.set_platform(&platform);
        start(room, 4);
    }
};

TEST_F(SettingsRun, TheFileLivesBesideTheSaveWhichKeepsItsThirteenKeys) {
    Settings s;
    dir = fresh_dir("beside");
    const std::string stale = dir + "/Settings.ini.tmp.999999999.1";  // a killed write's (no such process)
    put(stale, "[settings]\nmusic_vol");
    begin("rmSettings", s, "beside");
    EXPECT_FALSE(fs::exists(stale));  // removed as the game starts
    run(2);
    auto* screen = e.first<ObjSettings>();
    ASSERT_NE(screen, nullptr);
    screen->change(ObjSettings::kCalm, 1);
    screen->change(ObjSettings::kMusic, -1);
    EXPECT_EQ(read_settings(dir + "/Settings.ini").calm_screen, true);
    EXPECT_EQ(read_settings(dir + "/Settings.ini").music_volume, 90);
    prepare_save(g);
    eng::IniFile f;
    f.parse(slurp(save_path(g)));
    EXPECT_EQ(f.format().find("calm"), std::string::npos);
    EXPECT_EQ(f.format().find("volume"), std::string::npos);
    int lines = 0;
    for (char ch : slurp(save_path(g))) lines += ch == '=';
    EXPECT_EQ(lines, 13);
}

TEST_F(SettingsRun, VolumesShowInTheAudioTraceAndOffStartsNothing) {
    Settings s;
    s.music_volume = 0;
    s.effects_volume = 50;
    begin("rmEagle", s, "volumes");
    run(400);
    bool effect_at_quarter = false;
    for (const std::string& name : audio.started) {
        EXPECT_NE(name, "sndGame") << "music at volume 0 must not start";
        if (name.size() > 5 && name.substr(name.size() - 5) == "@0.25") effect_at_quarter = true;
        EXPECT_NE(name.find('@'), std::string::npos) << name << " started at full volume";
    }
    EXPECT_TRUE(effect_at_quarter);  // 50 % is a quarter of the power

    s.music_volume = 100;
    s.effects_volume = 0;
    ASSERT_TRUE(write_settings(settings_path(g), s));
    load_settings(e);
    audio.started.clear();
    run(200);
    ASSERT_FALSE(audio.started.empty());
    for (const std::string& name : audio.started) EXPECT_EQ(name, "sndGame");  // the music alone, at full volume
}

// A shake's widest swing and the flashes' first opacity, with the calm screen on or off.
void shake_and_flashes(SettingsRun& t, bool calm) {
    Settings s;
    s.calm_screen = calm;
    t.begin("rmBull", s, calm ? "calm" : "lively");
    t.run(2);
    t.e.create(eng::Registry::get().find("objShortRumble"), 0, 0);
    double widest = 0;
    for (int i = 0; i < 25; ++i) {
        t.e.step();
        widest = std::max(widest, std::fabs(t.e.view().angle));
    }
    EXPECT_EQ(t.e.view().angle, 0);  // upright again after its 20 steps
    if (calm) EXPECT_LE(widest, 1.0001);
    else EXPECT_GT(widest, 4.5);
    auto* red = t.e.create<ObjRedFlash>(0, 0);
    auto* white = t.e.create<ObjWhiteFlash>(0, 0);
    EXPECT_DOUBLE_EQ(red->alph, calm ? kCalmFlash : 1);
    EXPECT_DOUBLE_EQ(white->alph, calm ? kCalmFlash : 1);
}

TEST_F(SettingsRun, ShakesAndFlashesAreFullByDefault) { shake_and_flashes(*this, false); }
TEST_F(SettingsRun, CalmScreenHoldsTheShakeAndTheFlashesDown) { shake_and_flashes(*this, true); }

// The tumble of a knock-out buzzes only with vibration on; the steering choice reaches the device.
void buzz_and_steering(SettingsRun& t, bool on) {
    Settings s;
    s.vibration = on;
    s.steer_buttons = !on;
    t.begin("rmEagle", s, on ? "buzz" : "still");
    t.run(2);
    t.e.create(eng::Registry::get().find("objChickenFly"), 600, 400);
    t.run(1);
    EXPECT_EQ(t.haptics.played.empty(), !on);
    EXPECT_EQ(t.platform.steer_buttons, !on);
}

TEST_F(SettingsRun, VibrationOnBuzzesAndTiltSteersByDefault) { buzz_and_steering(*this, true); }
TEST_F(SettingsRun, VibrationOffPlaysNothingAndButtonsCanBeChosen) { buzz_and_steering(*this, false); }

TEST(Steering, TheSensorSteersUnlessButtonsAreChosenOrItDoesNotWork) {
    struct Case {
        bool chosen, sensor, match, use_sensor, buttons;
    };
    const Case cases[] = {
        {false, true, true, true, false},   // the default: tilt, no buttons
        {false, false, true, false, true},  // no sensor: the buttons stand in
        {true, true, true, false, true},    // chosen: buttons even with a sensor
        {true, true, false, false, false},  // outside a match nothing shows
        {false, true, false, true, false},
    };
    for (const Case& c : cases) {
        const eng::SteeringUse u = eng::steering_use(c.chosen, c.sensor, c.match);
        EXPECT_EQ(u.sensor, c.use_sensor) << c.chosen << c.sensor << c.match;
        EXPECT_EQ(u.buttons, c.buttons) << c.chosen << c.sensor << c.match;
    }
}

// A player in the main menu, by keys or by touch (the mouse acts as a finger).
struct SettingsScreen : SettingsRun {
    void press(eng::Key k) {
        e.input().raw_key(k, true);
        run(1);
        e.input().raw_key(k, false);
        run(2);
    }
    void tap(double x, double y) {  // room pixels
        double dx, dy;
        e.room_to_display(x, y, dx, dy);
        e.input().raw_touch_down(dx, dy);
        run(1);
        e.input().raw_touch_up(dx, dy);
        run(2);
    }
    Settings kept() const { return read_settings(settings_path(g)); }
};

TEST_F(SettingsScreen, EverySettingIsFoundAndChangedByKeys) {
    begin("rmMainMenu", Settings{}, "keys");
    run(15);
    press(eng::Key::Down);  // from the entries to the gear
    ASSERT_TRUE(e.first<ObjSettingsButton>()->focused);
    press(eng::Key::Confirm);
    ASSERT_EQ(e.room_name(), "rmSettings");
    press(eng::Key::Left);  // music 90 %
    press(eng::Key::Down);
    for (int i = 0; i < 10; ++i) press(eng::Key::Left);  // effects down to off
    press(eng::Key::Down);
    press(eng::Key::Confirm);  // vibration off
    press(eng::Key::Down);
    press(eng::Key::Right);  // calm screen on
    press(eng::Key::Down);
    press(eng::Key::Confirm);  // fullscreen on (the desktop build's row)
    EXPECT_TRUE(platform.fullscreen());
    const Settings s = kept();
    EXPECT_EQ(s.music_volume, 90);
    EXPECT_EQ(s.effects_volume, 0);
    EXPECT_FALSE(s.vibration);
    EXPECT_TRUE(s.calm_screen);
    EXPECT_EQ(e.vibration(), false);
    EXPECT_DOUBLE_EQ(audio.music_volume(), 0.81);
    EXPECT_DOUBLE_EQ(audio.effects_volume(), 0);
    press(eng::Key::Backspace);
    EXPECT_EQ(e.room_name(), "rmMainMenu");
}

TEST_F(SettingsScreen, EverySettingIsFoundAndChangedByTouchAndSteeringInTheBrowser) {
    ObjSettings::browser() = true;
    begin("rmMainMenu", Settings{}, "touch");
    run(15);
    auto* gear = e.first<ObjSettingsButton>();
    ASSERT_NE(gear, nullptr);
    auto b = e.bbox(*gear, gear->x, gear->y);
    tap((b.l + b.r) / 2, (b.t + b.b) / 2);
    ASSERT_EQ(e.room_name(), "rmSettings");
    auto* screen = e.first<ObjSettings>();
    ASSERT_NE(screen, nullptr);
    const auto rows = ObjSettings::rows();
    ASSERT_EQ(rows[4], ObjSettings::kSteering);
    auto left_arrow = [&](int row) { tap(410 - 78, screen->row_y(row)); };
    auto value = [&](int row) { tap(410, screen->row_y(row)); };
    left_arrow(0);
    left_arrow(0);  // music 80 %
    left_arrow(1);  // effects 90 %
    value(2);       // vibration off
    value(3);       // calm screen on
    value(4);       // steering by buttons
    const Settings s = kept();
    EXPECT_EQ(s.music_volume, 80);
    EXPECT_EQ(s.effects_volume, 90);
    EXPECT_FALSE(s.vibration);
    EXPECT_TRUE(s.calm_screen);
    EXPECT_TRUE(s.steer_buttons);
    EXPECT_TRUE(platform.steer_buttons);
    tap(300, screen->row_y(5));  // Back
    EXPECT_EQ(e.room_name(), "rmMainMenu");
    ObjSettings::browser() = false;
}

// A gamepad's south button sends Up and Confirm together, its east button Down and Cancel: only
// the Confirm or Cancel counts, where the player stands.
TEST_F(SettingsScreen, AGamepadButtonActsWhereThePlayerStands) {
    begin("rmMainMenu", Settings{}, "pad");
    run(15);
    press(eng::Key::Down);  // the gear, by the d-pad or the arrow key
    ASSERT_TRUE(e.first<ObjSettingsButton>()->focused);
    e.input().raw_key(eng::Key::Up, true);  // the south button
    e.input().raw_key(eng::Key::Confirm, true);
    run(1);
    e.input().raw_key(eng::Key::Up, false);
    e.input().raw_key(eng::Key::Confirm, false);
    run(2);
    ASSERT_EQ(e.room_name(), "rmSettings");
    auto* screen = e.first<ObjSettings>();
    press(eng::Key::Down);
    press(eng::Key::Down);  // on "Vibration"
    ASSERT_EQ(screen->selected, 2);
    e.input().raw_key(eng::Key::Up, true);
    e.input().raw_key(eng::Key::Confirm, true);
    run(1);
    e.input().raw_key(eng::Key::Up, false);
    e.input().raw_key(eng::Key::Confirm, false);
    run(2);
    EXPECT_EQ(screen->selected, 2);
    EXPECT_FALSE(kept().vibration);  // the row it stood on flipped
}
