// Which rooms' art is made ready before a change: the weigh-in late in a match, the room of the
// level select's middle entry once the row rests, and only the contestants the weigh-in shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/room_art.h"
#include "menus/level_select.h"
#include "tests/game_fixture.h"

namespace {

using Strings = std::vector<std::string>;

struct RoomArt : gt::GameTest {};

bool has(const std::vector<const eng::Sprite*>& art, const std::string& name) {
    return std::any_of(art.begin(), art.end(), [&](const eng::Sprite* s) { return s->name == name; });
}

TEST_F(RoomArt, TheWeighInIsMadeReadyInTheLastThirtySecondsOfAMatch) {
    to_match_start("rmEagle");
    EXPECT_EQ(grimbeak::next_rooms(e), Strings{});
    g.time = 31;
    EXPECT_EQ(grimbeak::next_rooms(e), Strings{});
    g.time = 30;
    EXPECT_EQ(grimbeak::next_rooms(e), Strings{"rmScales"});
    // the weigh-in's art: the scale, the chicken and this level's opponent, not the other nine
    const auto art = grimbeak::room_art(e, "rmScales");
    EXPECT_TRUE(has(art, "sprScaleBar"));
    EXPECT_TRUE(has(art, "sprWeighChicken"));
    EXPECT_TRUE(has(art, "sprWeighEagle"));
    EXPECT_FALSE(has(art, "sprWeighLion"));
    EXPECT_FALSE(has(art, "sprWeighShark"));
}

// A room's art holds the pictures it draws, not every picture its folders hold: the backdrops of
// the other rooms sharing a folder (they come with those rooms' own backdrops), nor the picture
// that asks to turn the device (drawn only on a screen taller than wide).
TEST_F(RoomArt, ARoomMakesReadyNoOtherRoomsBackdropFromItsFolders) {
    start("rmMainMenu");
    struct Case { const char* room; std::vector<const char*> drawn, not_drawn; };
    const Case cases[] = {
        {"rmMainMenu", {"sprFoodMenu"}, {"bgLevelSelect", "bgAbout", "bgMenu", "sprTurnDevice"}},
        {"rmLevelSelect", {"sprEagle"}, {"bgMenu", "bgAbout", "sprTurnDevice"}},
        {"rmStory", {"sprPlanet"}, {"bgScales", "bgOrbs", "bgNYC1"}},
        {"rmScales", {"sprScaleBar"}, {"bgStory", "bgOrbs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        const auto art = grimbeak::room_art(e, c.room);
        for (const char* n : c.drawn) EXPECT_TRUE(has(art, n)) << n;
        for (const char* n : c.not_drawn) EXPECT_FALSE(has(art, n)) << n;
    }
}

TEST_F(RoomArt, TheLevelSelectMakesTheMiddleEntrysRoomReadyOnceAtRest) {
    struct Case { int item; bool unlocked; Strings want; };
    const Case cases[] = {
        {0, true, {"rmTutorial"}}, {1, true, {"rmEagle"}}, {10, true, {"rmLion"}},
        {5, false, {}},            {11, true, {"rmMainMenu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        start("rmLevelSelect");
        auto* sel = e.first<grimbeak::ObjLevelSelect>();
        ASSERT_NE(sel, nullptr);
        ASSERT_GE(run_until([&] { return sel->car.at_rest(); }, 200), 0);
        sel->car.menu_item = c.item;  // the row resting on that entry
        g.unlocked[size_t(std::clamp(c.item, 1, 10))] = c.unlocked ? 1 : 0;
        EXPECT_EQ(grimbeak::next_rooms(e), c.want);
        // while the row slides, nothing is asked for
        sel->car.target_offset = sel->car.current_offset - 300;
        EXPECT_EQ(grimbeak::next_rooms(e), Strings{});
    }
}

}  // namespace

namespace {

// The story's panel pictures are made ready with the room (their surroundings included): the one
// on the screen or coming next and the one after it, none once the last has gone; other rooms
// have no such pictures.
TEST_F(RoomArt, TheStoryMakesReadyItsNextTwoPanelPictures) {
    auto names = [&] {
        Strings v;
        for (const auto& b : grimbeak::room_pictures(e, "rmStory")) v.push_back(b.sprite);
        return v;
    };
    EXPECT_EQ(names(), (Strings{"bgNYC1", "bgEgypt"}));  // before the story
    start("rmStory");
    EXPECT_EQ(names(), (Strings{"bgNYC1", "bgEgypt"}));
    struct Case { const char* panel; Strings want; };
    const Case cases[] = {{"objStory4", {"bgEgypt", "bgRome2"}}, {"objStory5", {"bgRome2"}}, {"objStory6", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        ASSERT_GE(run_until([&] { return e.count(eng::Registry::get().find(c.panel)) > 0; }, 3000), 0);
        EXPECT_EQ(names(), c.want);
    }
    for (const auto& b : grimbeak::room_pictures(e, "rmStory"))
        EXPECT_NE(eng::SpriteStore::get().find(b.sprite), nullptr) << b.sprite;
    EXPECT_TRUE(grimbeak::room_pictures(e, "rmEagle").empty());
}

}  // namespace
