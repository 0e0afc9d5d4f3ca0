// No contestant is ever held by the shape of a level: every rise of every ground can be walked
// up, and a pose or size change that makes a shape reach into a wall frees the mover instead of
// pinning it there. Every contestant's real poses on every level's real ground and walls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/levels.h"
#include "core/motion.h"
#include "core/player.h"
#include "core/solid.h"
#include "game/game.h"
#include "items/food.h"
#include "opponents/opponent.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {

// A mover with the movement step's own values and nothing else: the shapes are the test's.
class FxReachWalker : public GameObject {
public:
    Motion m;
};

struct Contestant {
    std::string name;
    std::vector<const eng::Sprite*> poses;
    const eng::Sprite* walk_left = nullptr;
    const eng::Sprite* walk_right = nullptr;
};

std::vector<Contestant> contestants() {
    std::vector<Contestant> out;
    auto& store = eng::SpriteStore::get();
    auto add = [&](const std::string& who, const std::string& prefix, std::vector<std::string> poses) {
        Contestant c{who, {}, nullptr, nullptr};
        for (const auto& p : poses)
            if (const eng::Sprite* s = store.find(prefix + p)) c.poses.push_back(s);
        c.walk_left = store.find(prefix + "WalkL");
        c.walk_right = store.find(prefix + "WalkR");
        out.push_back(c);
    };
    add("chicken", "sprChicken",
        {"Stand", "StandOpen", "WalkL", "WalkR", "OpenL", "OpenR", "Jump", "JumpOpen", "Duck", "DuckOpen"});
    for (const Level& l : levels()) {
        const OpponentSpec* s = opponent_spec(l.opponent);
        add(l.opponent, s->prefix,
            {"Stand", "StandOpen", "WalkL", "WalkR", "OpenL", "OpenR", "Jump", "JumpOpen", "JumpL", "JumpR",
             "JumpOpenL", "JumpOpenR", "Crouch", "CrouchOpen"});
    }
    return out;
}

// How far a sprite's shape reaches left and right of its origin at scale 1.
double reach(const eng::Sprite& s, int side) {
    const eng::Mask& m = s.mask(0);
    return side < 0 ? s.origin_x - m.left : m.right + 1 - s.origin_x;
}

struct ReachTest : gt::GameTest {
    static void SetUpTestSuite() {
        gt::GameTest::SetUpTestSuite();
        static bool once = false;
        if (once) return;
        once = true;
        eng::Registry::get().add<FxReachWalker>({.name = "fxReachWalker"});
        eng::Registry::get().link();
    }

    // A room with nothing but the level's ground, settled as the level settles it, and its walls.
    struct Stage {
        Globals g;
        eng::Engine en;
        FxReachWalker* w = nullptr;
        explicit Stage(const Level& l) {
            setup_engine(en, g);
            en.set_display(1200, 640);
            eng::RoomDef r;
            r.name = std::string("rmReach") + l.room;
            r.width = kLevelRoomWidth;
            r.height = kLevelRoomHeight;
            lay_ground(r, l.ground_sprite, l.ground_y);
            const double walking_y = l.spawn_y(kLevelRoomHeight);
            r.creation = [walking_y](eng::Engine& e) { settle_grounds(e, e.room_width() / 3.0, walking_y); };
            en.add_room(r);
            en.start(r.name);
            w = en.create<FxReachWalker>(600, 100);
        }
        // Puts the walker in a pose at x, high up, and lets it fall onto the ground.
        void drop(const eng::Sprite* pose, double x, double scl = 1) {
            w->sprite_index = pose;
            w->image_xscale = w->image_yscale = scl;
            w->x = x;
            w->y = 200;
            w->m = Motion{};
            for (int i = 0; i < 100 && (w->m.free == 1 || i < 2); ++i) motion(*w, w->m, {});
        }
        void walk(int dir, int steps = 1) {
            for (int i = 0; i < steps; ++i) motion(*w, w->m, {.left = dir < 0, .right = dir > 0});
        }
        bool inside_solid() const { return en.place_meeting<ParSolid>(*w, w->x, w->y); }
    };
};

// Against each wall, a contestant stands in its slimmest pose flush with the wall; then it takes
// each of its poses in turn, at normal and at the big size, and walks away from the wall.
TEST_F(ReachTest, EveryPoseAtBothWallsWalksAwayFromTheWall) {
    const double big = 1.5;  // the size power-up
    for (const Level& l : levels()) {
        Stage st(l);
        for (const Contestant& c : contestants()) {
            for (int side : {-1, 1}) {
                const eng::Sprite* slim = c.poses.front();
                for (const eng::Sprite* p : c.poses)
                    if (reach(*p, side) < reach(*slim, side)) slim = p;
                const double wall_face = side < 0 ? 0 : kLevelRoomWidth;
                for (const eng::Sprite* pose : c.poses)
                    for (double scl : {1.0, big}) {
                        SCOPED_TRACE(std::string(l.room) + " " + pose->name + (side < 0 ? " left" : " right") +
                                     " wall, size " + std::to_string(scl));
                        st.drop(slim, wall_face - side * reach(*slim, side));
                        ASSERT_EQ(st.w->m.free, 0);
                        st.w->m.max_speed_walking = st.w->m.acc_speed = 10;
                        st.walk(side);  // pressing into the wall: flush, not moving
                        const double flush_x = st.w->x;
                        EXPECT_NEAR(flush_x, wall_face - side * reach(*slim, side), 1.0);
                        st.w->sprite_index = pose;
                        st.w->image_xscale = st.w->image_yscale = scl;
                        st.walk(-side, 3);
                        EXPECT_GT(-side * (st.w->x - flush_x), 10) << "held at the wall";
                        EXPECT_FALSE(st.inside_solid());
                    }
            }
        }
    }
}

// Every contestant walks the whole ground of every level from wall to wall and back, in its
// walking poses, at normal size and at the big size: no rise stops it.
TEST_F(ReachTest, EveryContestantWalksEveryGroundFromWallToWall) {
    for (const Level& l : levels()) {
        Stage st(l);
        for (const Contestant& c : contestants()) {
            ASSERT_TRUE(c.walk_left && c.walk_right) << c.name;
            for (double scl : {1.0, 1.5}) {
                SCOPED_TRACE(std::string(l.room) + " " + c.name + " size " + std::to_string(scl));
                st.drop(c.walk_right, 20 + reach(*c.walk_right, -1) * scl, scl);
                st.w->m.max_speed_walking = st.w->m.acc_speed = 10;
                const double far_right = kLevelRoomWidth - reach(*c.walk_right, 1) * scl;
                int steps = 0;
                for (; steps < 200 && st.w->x < far_right - 1; ++steps) st.walk(1);
                EXPECT_GE(st.w->x, far_right - 1) << "stopped at x " << st.w->x;
                st.w->sprite_index = c.walk_left;
                const double far_left = reach(*c.walk_left, -1) * scl;
                for (steps = 0; steps < 200 && st.w->x > far_left + 1; ++steps) st.walk(-1);
                EXPECT_LE(st.w->x, far_left + 1) << "stopped at x " << st.w->x;
            }
        }
    }
}

// The lion of the last level: standing flush with the left wall, it turns to food on its right.
// Its walking pose reaches 25 px further left than its standing one, into the wall.
TEST_F(ReachTest, TheLionStandingAtTheLeftWallTurnsRightAndWalksOff) {
    to_match_start("rmLion");
    clear_food();
    e.destroy_all(eng::Registry::get().find("objRomeGen"));  // no gods for this one
    auto* lion = e.first<Opponent>();
    ASSERT_NE(lion, nullptr);
    const eng::Sprite* stand = eng::SpriteStore::get().find("sprLionStand");
    const eng::Sprite* walk = eng::SpriteStore::get().find("sprLionWalkR");
    ASSERT_GT(reach(*walk, -1), reach(*stand, -1) + 20);
    lion->target = eng::kNone;
    ASSERT_GT(run_until([&] { return lion->m.free == 0; }, 200), 0);
    lion->sprite_index = stand;
    lion->x = reach(*stand, -1);
    lion->y = g.spawn_y;  // the flat ground by the wall
    lion->move_left = lion->move_right = 0;
    lion->should_jump = 0;
    lion->m.hsp = lion->m.vsp = 0;
    auto* food = e.create<ObjFoodTwo>(900, 100);
    food->vspeed = 0;
    lion->target = food->id;
    run(1);
    EXPECT_EQ(lion->sprite_index->name, walk->name);  // turned: now reaching into the wall
    run(10);
    EXPECT_GT(lion->x, reach(*walk, -1) + 50) << "the lion is held at the wall";
}

}  // namespace
