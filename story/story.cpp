/*
 * Gives the engine the names, sprites and depths of the story's object kinds and lays out the
 * three rooms that use them. Names link the parts: a room's instance list and a panel's next both
 * ask for a kind by its string, so those strings have to match the names registered here. The
 * panels are registered from their table, and each room holds just what starts its scene, as later
 * objects are created while it runs.
 */
#include "story/story.h"

#include <utility>

#include "story/conclusion.h"
#include "story/flash.h"
#include "story/opening.h"
#include "story/orbs.h"

namespace grimbeak {

namespace {
// drawing depths: larger is further back
constexpr int kDepthPlanet = 10, kDepthPanel = 0, kDepthVeil = -10, kDepthOrb = -10, kDepthFlash = -100;
// the ending's layers, between the scene and the flashes
constexpr int kDepthCamera = -5, kDepthBlackBox = -20, kDepthCaption = -30, kDepthBlackScreen = -40, kDepthFace = -50;

const eng::SpriteRef bgStory{"bgStory"}, bgOrbs{"bgOrbs"}, bgConclusion0{"bgConclusion0"},
    bgConclusion1{"bgConclusion1"};

constexpr double kPlanetX = kStoryRoomWidth / 2.0, kPlanetY = kStoryRoomHeight / 2.0 + 60;

template <int N> void add_panel(eng::Registry& r) {
    const StoryPanel& p = story_panels()[N - 1];
    // Only the chicken's picture serves as an object sprite; draw() paints the others as
    // backdrops. Captions and the fade have a null picture, so this test also guards the pointer
    // below.
    const bool chicken = p.look == PanelLook::WalkingChicken;
    // The fade has to lie in front of the captions it covers, so it alone gets the veil's depth of
    // -10.
    r.add<ObjStory<N>>({.name = p.name,
                        .sprite = chicken ? p.picture->name : "",
                        .depth = p.look == PanelLook::FadeToBlack ? kDepthVeil : kDepthPanel});
}

// The sequence runs 0..11 and the panels 1..12, hence N + 1.
template <int... N> void add_panels(eng::Registry& r, std::integer_sequence<int, N...>) {
    (add_panel<N + 1>(r), ...);
}
}  // namespace

void register_story_kinds(eng::Registry& r) {
    // the opening story
    add_panels(r, std::make_integer_sequence<int, kStoryPanelCount>{});
    r.add<ObjStoryEnd>({.name = "objStoryEnd", .visible = false});
    r.add<ObjStoryEndIt>({.name = "objStoryEndIt", .visible = false});
    r.add<ObjPlanet>({.name = "objPlanet", .sprite = "sprPlanet", .depth = kDepthPlanet});
    // the orb award and its flashes
    r.add<ObjChickenOrb>({.name = "objChickenOrb", .sprite = "sprChickenStand", .depth = kDepthPanel});
    // In front of ObjChickenOrb, whose draw() also paints the veil, so the orb is not darkened.
    r.add<ObjOrb>({.name = "objOrb", .sprite = "sprOrb", .depth = kDepthOrb});
    r.add<ObjWhiteFlash>({.name = "objWhiteFlash", .depth = kDepthFlash});
    r.add<ObjWhiteFlash1>({.name = "objWhiteFlash1", .depth = kDepthFlash});
    // the ending
    r.add<ObjChickenEnd>({.name = "objChickenEnd", .sprite = "sprChickenWalkR", .depth = kDepthPanel});
    r.add<ObjOrbFly>({.name = "objOrbFly", .sprite = "sprOrb", .depth = kDepthOrb});
    r.add<ObjViewFinder>({.name = "objViewFinder", .depth = kDepthCamera});
    r.add<ObjBlackBox>({.name = "objBlackBox", .depth = kDepthBlackBox});
    r.add<ObjConc1>({.name = "objConc1", .depth = kDepthCaption});
    r.add<ObjConc2>({.name = "objConc2", .depth = kDepthCaption});
    r.add<ObjConc3>({.name = "objConc3", .depth = kDepthCaption});
    r.add<ObjBlackRectangle>({.name = "objBlackRectangle", .depth = kDepthBlackScreen});
    r.add<ObjGrimbeakFace>({.name = "objGrimbeakFace", .sprite = "sprGrimbeakFace", .depth = kDepthFace});
}

void add_story_rooms(eng::Engine& e) {
    eng::RoomDef story;
    story.name = "rmStory";
    story.width = kStoryRoomWidth;
    story.height = kStoryRoomHeight;
    story.backdrops.push_back({.sprite = bgStory.name});
    story.instances.push_back({.kind = "objPlanet", .x = kPlanetX, .y = kPlanetY});
    // Only the first panel is placed; each later one is created by the one before it.
    story.instances.push_back({.kind = "objStory1", .x = kStoryRoomWidth / 2.0, .y = 10});
    story.instances.push_back({.kind = "objStoryEndIt"});
    e.add_room(std::move(story));

    eng::RoomDef orbs;
    orbs.name = "rmOrbs";
    orbs.width = kStoryRoomWidth;
    orbs.height = kStoryRoomHeight;
    orbs.backdrops.push_back({.sprite = bgOrbs.name});
    orbs.creation = [](eng::Engine& en) {
        // The chicken moves itself into place in create(), so 0, 0 does not matter. The orb starts
        // above the top edge until its first step puts it on the spiral.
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
    // The order of these two calls sets the layer numbers.
    conclusion.backdrops.push_back({.sprite = bgConclusion1.name});
    conclusion.creation = [](eng::Engine& en) {
        en.create<ObjChickenEnd>(kConclusionChickenStartX, kConclusionGroundY);
        // The view follows by id, and once the objViewFinder is destroyed it stays where it was.
        en.view().follow = en.create<ObjViewFinder>(en.room_width() / 2.0, kConclusionGroundY)->id;
    };
    e.add_room(std::move(conclusion));
}

}  // namespace grimbeak
