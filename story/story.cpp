/*
 * Registers the object kinds of the opening story, the orb award and the ending with the engine,
 * and builds the three rooms they play in. The twelve panel kinds are generated from the table
 * story_panels(), while the others are listed by hand. Rooms refer to kinds either by name, as in
 * the story room's instance list, or by type, in the creation callbacks of the other two. A name
 * in an instance list therefore has to match a registered one exactly.
 */
#include "story/story.h"

#include <utility>

#include "core/depths.h"
#include "story/conclusion.h"
#include "story/flash.h"
#include "story/opening.h"
#include "story/orbs.h"

namespace grimbeak {

namespace {
const eng::SpriteRef bgStory{"bgStory"}, bgOrbs{"bgOrbs"}, bgConclusion0{"bgConclusion0"},
    bgConclusion1{"bgConclusion1"};

// The centre of the room across and 60 below its middle: (600, 380) in a 1200 by 640 room.
constexpr double kPlanetX = kStoryRoomWidth / 2.0, kPlanetY = kStoryRoomHeight / 2.0 + 60;

// N counts from 1 like the objStoryN names, the table from 0, so panel 1 reads entry 0.
template <int N> void add_panel(eng::Registry& r) {
    const StoryPanel& p = story_panels()[N - 1];
    // Only the walking chicken takes its object sprite from the table; for other looks the picture
    // pointer is not read here, so a caption may leave it null.
    const bool chicken = p.look == PanelLook::WalkingChicken;
    r.add<ObjStory<N>>({.name = p.name,
                        .sprite = chicken ? p.picture->name : "",
                        .depth = p.look == PanelLook::FadeToBlack ? depth::kStoryVeil : depth::kStoryPanel});
}

// The sequence runs 0..11, so N + 1 registers panels 1..12, in that order.
template <int... N> void add_panels(eng::Registry& r, std::integer_sequence<int, N...>) {
    (add_panel<N + 1>(r), ...);
}
}  // namespace

void register_story_kinds(eng::Registry& r) {
    // the opening story
    add_panels(r, std::make_integer_sequence<int, kStoryPanelCount>{});
    r.add<ObjStoryEnd>({.name = "objStoryEnd", .visible = false});
    r.add<ObjStoryEndIt>({.name = "objStoryEndIt", .visible = false});
    r.add<ObjPlanet>({.name = "objPlanet", .sprite = "sprPlanet", .depth = depth::kPlanet});
    // the orb award and its flashes
    r.add<ObjChickenOrb>({.name = "objChickenOrb", .sprite = "sprChickenStand", .depth = depth::kStoryPanel});
    r.add<ObjOrb>({.name = "objOrb", .sprite = "sprOrb", .depth = depth::kOrb});
    r.add<ObjWhiteFlash>({.name = "objWhiteFlash", .depth = depth::kWhiteFlash});
    r.add<ObjWhiteFlash1>({.name = "objWhiteFlash1", .depth = depth::kWhiteFlash});
    // the ending
    r.add<ObjChickenEnd>({.name = "objChickenEnd", .sprite = "sprChickenWalkR", .depth = depth::kStoryPanel});
    r.add<ObjOrbFly>({.name = "objOrbFly", .sprite = "sprOrb", .depth = depth::kOrb});
    r.add<ObjViewFinder>({.name = "objViewFinder", .depth = depth::kEndCamera});
    r.add<ObjBlackBox>({.name = "objBlackBox", .depth = depth::kEndBlackBox});
    r.add<ObjConc1>({.name = "objConc1", .depth = depth::kEndCaption});
    r.add<ObjConc2>({.name = "objConc2", .depth = depth::kEndCaption});
    r.add<ObjConc3>({.name = "objConc3", .depth = depth::kEndCaption});
    r.add<ObjBlackRectangle>({.name = "objBlackRectangle", .depth = depth::kEndBlackScreen});
    r.add<ObjGrimbeakFace>({.name = "objGrimbeakFace", .sprite = "sprGrimbeakFace", .depth = depth::kEndFace});
}

void add_story_rooms(eng::Engine& e) {
    eng::RoomDef story;
    story.name = "rmStory";
    story.width = kStoryRoomWidth;
    story.height = kStoryRoomHeight;
    story.backdrops.push_back({.sprite = bgStory.name});
    story.instances.push_back({.kind = "objPlanet", .x = kPlanetX, .y = kPlanetY});
    // Only the first panel is placed; each later one is created by the panel before it.
    story.instances.push_back({.kind = "objStory1", .x = kStoryRoomWidth / 2.0, .y = 10});
    story.instances.push_back({.kind = "objStoryEndIt"});
    e.add_room(std::move(story));

    eng::RoomDef orbs;
    orbs.name = "rmOrbs";
    orbs.width = kStoryRoomWidth;
    orbs.height = kStoryRoomHeight;
    orbs.backdrops.push_back({.sprite = bgOrbs.name});
    // The callback captures nothing and uses the engine passed to it, so it can outlive this
    // function.
    orbs.creation = [](eng::Engine& en) {
        en.create<ObjChickenOrb>(0, 0);
        en.create<ObjOrb>(en.room_width() / 2.0, -100);
    };
    e.add_room(std::move(orbs));

    eng::RoomDef conclusion;
    conclusion.name = "rmConclusion";
    conclusion.width = kConclusionRoomWidth;
    conclusion.height = kConclusionRoomHeight;
    conclusion.view_w = kConclusionViewWidth;
    conclusion.view_h = kConclusionViewHeight;
    // layer 1, the oppressed world, is seen until the orbs burst; layer 0, the freed one, after
    conclusion.backdrops.push_back({.sprite = bgConclusion0.name, .visible = false});
    // The order of the two pushes gives the layers their indices, which must agree with
    // kLayerFreed (0) and kLayerOppressed (1).
    conclusion.backdrops.push_back({.sprite = bgConclusion1.name});
    conclusion.creation = [](eng::Engine& en) {
        en.create<ObjChickenEnd>(kConclusionChickenStartX, kConclusionGroundY);
        // The view follows an instance id, so the target has to be created before it can be
        // assigned.
        en.view().follow = en.create<ObjViewFinder>(en.room_width() / 2.0, kConclusionGroundY)->id;
    };
    e.add_room(std::move(conclusion));
}

}  // namespace grimbeak
