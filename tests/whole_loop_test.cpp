// A whole session headless: an empty save folder, the story, the menus tapped through, an eagle
// match under the autoplayer, the weigh-in, the orb and the level select with the shark open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/player.h"
#include "engine/ini.h"
#include "game/autoplay.h"
#include "game/game.h"
#include "menus/save.h"
#include "results/scales.h"
#include "story/orbs.h"
#include "tests/game_fixture.h"
#include "tests/fixtures.h"

using namespace grimbeak;

namespace {

// Drives one session on its own engine, like a player with a finger.
struct Driver {
    Globals g;
    eng::Engine e;
    AutoPlayer ap;
    bool autoplay = true;

    Driver(const std::string& save_dir, const std::string& room, uint64_t seed) {
        g.save_dir = save_dir;
        setup_engine(e, g);
        e.set_display(1200, 640);
        e.seed(seed, true);
        e.start(room);
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) e.step();
    }
    void tap(double x, double y) {
        double dx, dy;
        e.room_to_display(x, y, dx, dy);
        e.input().raw_touch_down(dx, dy);
        run(1);
        e.input().raw_touch_up(dx, dy);
        run(1);
    }
    void centre_tap() { tap(e.room_width() / 2.0, e.room_height() / 2.0); }
    void swipe(double x1, double x2, double y) {
        double ax, ay, bx, by;
        e.room_to_display(x1, y, ax, ay);
        e.room_to_display(x2, y, bx, by);
        e.input().raw_touch_down(ax, ay);
        run(1);
        e.input().raw_touch_move(bx, by);
        run(1);
        e.input().raw_touch_up(bx, by);
        run(1);
    }
    // Steps, with the autoplayer at the controls, until the room is `name`.
    bool reach(const std::string& name, int limit = 6000) {
        for (int i = 0; i < limit && e.room_name() != name; ++i) {
            if (autoplay) ap.drive(e);
            e.step();
        }
        return e.room_name() == name;
    }
    template <class P> bool wait_for(P pred, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return true;
            e.step();
        }
        return pred();
    }
    // From the main menu into the eagle level and on to the weigh-in.
    bool play_eagle_from_menu() {
        if (!reach("rmMainMenu")) return false;
        run(12);
        centre_tap();  // "Play Game"
        if (!reach("rmLevelSelect", 10)) return false;
        run(12);
        swipe(400, 300, 160);  // one entry on: the eagle
        run(30);
        centre_tap();
        return reach("rmEagle", 10) && reach("rmScales", 3000);
    }
    void leave_scales() {
        wait_for([&] {
            auto* over = e.first<ObjScaleOver>();
            return over && over->can_exit == 1;
        }, 400);
        centre_tap();
    }
};

std::string fresh_dir(const std::string& name) {
    return fx::scratch_dir("session_" + name);
}

TEST(Session, AWinStoresTheScoreAwardsTheOrbAndOpensTheShark) {
    gt::load_game();
    // The outcome of a seeded session is exact; the autoplayer wins most of them, so the first
    // of a few seeds that wins is played through.
    bool won = false;
    for (uint64_t seed = 1; seed <= 8 && !won; ++seed) {
        SCOPED_TRACE(seed);
        const std::string dir = fresh_dir("win");
        Driver d(dir, "rmInit", seed);
        ASSERT_TRUE(std::filesystem::exists(dir + "/Grimbeak.ini"));
        ASSERT_TRUE(d.reach("rmStory", 5));
        d.centre_tap();  // a touch cannot skip the story on a first run
        EXPECT_EQ(d.e.room_name(), "rmStory");
        ASSERT_TRUE(d.play_eagle_from_menu());
        won = d.g.player_score > d.g.cpu_score;
        if (!won) continue;
        const double score = d.g.player_score;
        d.leave_scales();
        ASSERT_TRUE(d.reach("rmOrbs", 10));
        EXPECT_EQ(d.g.level_num, 1);
        d.wait_for([&] { return !d.e.exists<ObjOrb>(); }, 200);
        d.run(2);
        d.centre_tap();
        ASSERT_TRUE(d.reach("rmLevelSelect", 10));
        EXPECT_EQ(d.g.high[1], score);  // reloaded from the file by the level select
        EXPECT_EQ(d.g.unlocked[2], 1);
        eng::IniFile f;
        f.open(dir + "/Grimbeak.ini");
        EXPECT_EQ(f.read_real("scores", "eagle", -1), score);
        EXPECT_EQ(f.read_real("scores", "cutscene", -1), 1);  // the story was watched to its end
        f.close();
    }
    EXPECT_TRUE(won) << "no seed of eight gave the autoplayer a win";
}

TEST(Session, ALossLeavesEverythingLocked) {
    gt::load_game();
    bool lost = false;
    for (uint64_t seed = 1; seed <= 60 && !lost; ++seed) {
        const std::string dir = fresh_dir("loss");
        Globals g0;
        g0.save_dir = dir;
        create_save_if_missing(g0);
        Driver d(dir, "rmEagle", seed);
        d.autoplay = false;  // a chicken that stands still
        load_scores(d.g);    // as the level select would have done
        ASSERT_TRUE(d.reach("rmScales", 3000));
        if (d.g.player_score > d.g.cpu_score) continue;
        lost = true;
        d.leave_scales();
        ASSERT_TRUE(d.reach("rmLevelSelect", 10));
        EXPECT_EQ(d.g.unlocked[2], 0);
        eng::IniFile f;
        f.open(dir + "/Grimbeak.ini");
        EXPECT_EQ(f.read_real("scores", "eagle", -1), 0);
        f.close();
    }
    EXPECT_TRUE(lost);
}

}  // namespace
