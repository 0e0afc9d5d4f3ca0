// The moving scenery of the city, shore, outback and Colosseum levels: the still backdrop stays
// behind while the level's animator pages the flip-book layers in front of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/levels.h"
#include "core/solid.h"
#include "game/room_art.h"
#include "hazards/scenery.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {

struct Scenery : gt::GameTest {
    // the backdrops drawn in the last step, in drawing order
    std::vector<std::string> drawn() const {
        std::vector<std::string> v;
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Background) v.push_back(op.name);
        return v;
    }
};

TEST_F(Scenery, FourLevelsPageTheirLayersInFrontOfTheStillBackdrop) {
    ASSERT_EQ(animated_scenery().size(), 4u);
    for (const AnimatedScenery& a : animated_scenery()) {
        SCOPED_TRACE(a.room);
        const Level* l = level_by_room(a.room);
        ASSERT_NE(l, nullptr);
        to_match_start(a.room);
        ASSERT_TRUE(e.exists(eng::Registry::get().find(a.animator)));
        ASSERT_EQ(int(e.backdrops().size()), a.frames + 1);
        // the animator was created with the room: its first change 60 steps in, then every 15;
        // whatever step the match starts at, every frame of the ring comes round in turn
        std::vector<int> seen;
        for (int i = 0; i < 15 * a.frames * 2; ++i) {
            run(1);
            const std::vector<std::string> d = drawn();
            ASSERT_EQ(d.size(), 2u) << "the still picture and one layer of the ring";
            EXPECT_EQ(d[0], l->backdrop);
            const std::string& layer = d[1];
            ASSERT_EQ(layer.rfind(a.frame_prefix, 0), 0u) << layer;
            const int frame = std::stoi(layer.substr(std::string(a.frame_prefix).size()));
            if (seen.empty() || seen.back() != frame) seen.push_back(frame);
        }
        ASSERT_GE(seen.size(), size_t(a.frames));
        for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], (seen[i - 1] + 1) % a.frames);
    }
}

TEST_F(Scenery, TheOtherLevelsKeepOneStillBackdrop) {
    for (const Level& l : levels()) {
        bool animated = false;
        for (const AnimatedScenery& a : animated_scenery()) animated |= std::string(a.room) == l.room;
        if (animated) continue;
        SCOPED_TRACE(l.room);
        to_match_start(l.room);
        ASSERT_EQ(e.backdrops().size(), 1u);
        EXPECT_EQ(e.backdrops()[0].sprite, l.backdrop);
    }
}

// Beside the room each ground is drawn again at its own height: as its side piece where it has one
// (the same ground without its humps, stump or markings), else as itself; and the side piece is made
// ready with the room's other art.
TEST_F(Scenery, GroundsAreDrawnBesideTheRoomAsTheirSidePieces) {
    struct Case { const char* room; const char* piece; const char* beside; };
    const Case cases[] = {{"rmPenguin", "sprGroundIce", "sprGroundIceSide"},
                          {"rmBull", "sprGroundStadium", "sprGroundStadiumSide"},
                          {"rmTutorial", "sprGroundStadium", "sprGroundStadiumSide"},
                          {"rmShark", "sprGroundShore", "sprGroundShore"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        if (&c == cases) {
            start(c.room);
        } else {
            e.goto_room(c.room);  // the next room on the same engine
            run(1);
        }
        run(1);
        const auto* gr = e.first<ObjGround>();
        ASSERT_NE(gr, nullptr);
        std::vector<std::pair<std::string, double>> ops;
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Sprite && op.y == gr->y && op.name.rfind("sprGround", 0) == 0)
                ops.emplace_back(op.name, op.x);
        using P = std::pair<std::string, double>;
        EXPECT_EQ(ops, (std::vector<P>{{c.beside, gr->x - 1199}, {c.piece, gr->x}, {c.beside, gr->x + 1199}}));
        const auto art = room_art(e, c.room);
        EXPECT_TRUE(std::any_of(art.begin(), art.end(), [&](const eng::Sprite* s) { return s->name == c.beside; }));
    }
}

}  // namespace
