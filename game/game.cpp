/*
 * Starts the game's shared parts once per process and then fits out engines with rooms. boot_game
 * loads the sprite manifests, sets up the collision shape loader, checks the art and registers the
 * kinds in process-wide stores. setup_engine can then be called for each engine: it attaches the
 * globals and adds the paths and rooms. A level room does its work later, when its creation
 * callback places the contestants' walk-ons. check_art sets up a throwaway engine the same way, to
 * read the sprite names out of the room definitions.
 */
#include "game/game.h"

#include <cstdlib>
#include <filesystem>

#include "core/depths.h"
#include "core/back.h"
#include "core/clock.h"
#include "core/hits.h"
#include "core/levels.h"
#include "core/player.h"
#include "core/solid.h"
#include "core/walk_on.h"
#include "engine/sdl/frontend.h"
#include "engine/sdl/svg.h"
#include "game/demo.h"
#include "items/food.h"
#include "items/items.h"
#include "hazards/basics.h"
#include "hazards/colosseum.h"
#include "hazards/outback.h"
#include "hazards/palace.h"
#include "hazards/penguin.h"
#include "hazards/scenery.h"
#include "hazards/shore.h"
#include "menus/menus.h"
#include "menus/music.h"
#include "opponents/opponent.h"
#include "opponents/roster.h"
#include "results/results.h"
#include "story/story.h"
#include "tutorial/tutorial.h"

namespace grimbeak {

namespace {

// The kind's name comes from the levels table while its class is fixed by N at compile time, so
// the table's order and these numbers must stay in step.
template <int N> void add_walk_on(eng::Registry& r) {
    r.add<ObjWalkOn<N>>({.name = level(N).walk_on, .parent = "parOpponentWalkOn", .depth = depth::kContestants});
}
}  // namespace

void register_kinds() {
    auto& r = eng::Registry::get();
    // One kind stands for the whole set: boot_game, check_art and setup_engine all call this, and
    // the calls after the first stop here.
    if (r.find("objPlayer")) return;
    // match core
    r.add<ParSolid>({.name = "parSolid", .depth = depth::kGround});
    r.add<ObjGround>({.name = "objGround", .parent = "parSolid", .depth = depth::kGround});
    r.add<ObjWall>({.name = "objWall", .parent = "parSolid", .sprite = "sprWall", .visible = false});
    r.add<ObjPlayer>({.name = "objPlayer", .sprite = "sprChickenStand", .depth = depth::kContestants});
    end_at_time_up("objPlayer");
    r.add<ObjPlayerMask>({.name = "objPlayerMask", .sprite = "sprChickenStand", .visible = false});
    r.add<ObjJumpDuck>({.name = "objJumpDuck"});
    r.add<ObjUp>({.name = "objUp", .sprite = "sprQuit", .pointer = true});
    r.add<ObjDown>({.name = "objDown", .sprite = "sprQuit", .pointer = true});
    r.add<ObjBack>({.name = "objBack", .sprite = "sprQuit", .depth = depth::kQuit, .pointer = true, .screen_fixed = true});
    r.add<ObjDrawer>({.name = "objDrawer", .depth = depth::kBanners, .screen_fixed = true});
    r.add<ObjTimeUp>({.name = "objTimeUp", .depth = depth::kBanners});
    r.add<ObjChickenWalkOn>({.name = "objChickenWalkOn", .sprite = "sprChickenWalkR", .depth = depth::kContestants});
    r.add<ObjOpponentWalkOn>({.name = "parOpponentWalkOn", .depth = depth::kContestants});
    add_walk_on<1>(r);
    add_walk_on<2>(r);
    add_walk_on<3>(r);
    add_walk_on<4>(r);
    // There is no add_walk_on<5>: this walk-on has a class of its own, under the same parent as
    // the others.
    r.add<ObjKangarooWalkOn>({.name = "objKangarooWalkOn", .parent = "parOpponentWalkOn", .depth = depth::kContestants});
    add_walk_on<6>(r);
    add_walk_on<7>(r);
    add_walk_on<8>(r);
    add_walk_on<9>(r);
    add_walk_on<10>(r);
    r.add<ObjGetReady>({.name = "objGetReady", .depth = depth::kBanners});
    r.add<ObjFoodGuide>({.name = "objFoodGuide", .depth = depth::kFoodGuide});
    r.add<ObjPointsRow>({.name = "parPointsRow", .depth = depth::kPointsRows});
    r.add<ObjTwoPoints>({.name = "objTwoPoints", .parent = "parPointsRow", .depth = depth::kPointsRows});
    r.add<ObjThreePoints>({.name = "objThreePoints", .parent = "parPointsRow", .depth = depth::kPointsRows});
    r.add<ObjFourPoints>({.name = "objFourPoints", .parent = "parPointsRow", .depth = depth::kPointsRows});
    // food
    r.add<ObjFruit>({.name = "objFruit", .depth = depth::kFallingItems});
    end_at_time_up("objFruit");
    r.add<ObjFood>({.name = "parFood", .parent = "objFruit", .depth = depth::kFallingItems});
    // The collision list names the mask kinds, not objPlayer: the player is met through the
    // separate invisible objPlayerMask.
    r.add<ObjFoodTwo>({.name = "objFoodTwo", .parent = "parFood", .sprite = "sprHotDog", .depth = depth::kFallingItems,
                       .collides = {"objPlayerMask", "parOpponentMask"}});
    r.add<ObjFoodThree>({.name = "objFoodThree", .parent = "parFood", .sprite = "sprBurger", .depth = depth::kFallingItems,
                         .collides = {"objPlayerMask", "parOpponentMask"}});
    r.add<ObjFoodFour>({.name = "objFoodFour", .parent = "parFood", .sprite = "sprPizza", .depth = depth::kFallingItems,
                        .collides = {"objPlayerMask", "parOpponentMask"}});
    r.add<ObjFruitController>({.name = "objFruitController", .visible = false});
    end_at_time_up("objFruitController");
    // opponents
    register_opponents(r);
    register_hits_kinds(r);
    register_items_kinds(r);
    register_hazard_basics(r);
    register_penguin_hazards(r);
    register_elephant_panda_hazards(r);
    register_lion_hazards(r);
    register_kangaroo_bull_hazards(r);
    register_shark_camel_monkey_hazards(r);
    r.add<ObjDemo>({.name = "objDemo"});
    // the other subsystems
    register_menus_kinds(r);
    register_results_kinds(r);
    register_story_kinds(r);
    register_tutorial_kinds(r);
    // Parents are given by name, so linking waits until the kinds of every subsystem are in.
    r.link();
}

namespace {
const eng::SpriteRef sprTurnDevice{"sprTurnDevice"};

void level_room_creation(eng::Engine& e, const Level& l) {
    Globals& g = e.user_as<Globals>();
    if (std::string(l.room) == "rmCamel") g.spawned = 0;
    if (std::string(l.room) == "rmElephant") e.random().reseed_afresh();
    g.leftDraw = kChickenPicture;
    g.rightDraw = l.right_draw;
    g.spawn_y = l.spawn_y(e.room_height());
    // both contestants walk on at the entry height, on the ground's own top edge
    settle_grounds(e, e.room_width() / 3.0, g.spawn_y);
    e.create<ObjChickenWalkOn>(0, g.spawn_y);
    // The opponent's class differs from level to level, so it is created through the kind named in
    // the table and not through a template argument as the chicken is.
    e.create(&eng::Registry::get().require(l.walk_on), 0, g.spawn_y);
    e.create<ObjFoodGuide>(0, 0);
}
}  // namespace

void setup_engine(eng::Engine& e, Globals& g) {
    // the walls' shape has no art: a plain tall rectangle
    if (!eng::SpriteStore::get().find("sprWall")) {
        // The sprite store is shared by all engines, so the lookup above keeps a second
        // setup_engine from adding the wall again.
        eng::Sprite& wall = eng::SpriteStore::get().add("sprWall");
        wall.width = ObjWall::kThickness;
        wall.height = ObjWall::kHeight;
        wall.mask_kind = eng::MaskKind::Rect;
        // The last two arguments are the far corner's own pixel, hence the -1: a wall 10 wide
        // would cover columns 0 to 9.
        wall.set_mask(0, eng::Mask::rectangle(wall.width, wall.height, 0, 0, wall.width - 1, wall.height - 1));
    }
    register_kinds();
    // Only a pointer is kept, so g has to outlive the engine's use of it. The room callbacks read
    // it back with user_as<Globals>().
    e.user = &g;
    // a window taller than wide shows this instead of the room
    e.set_turn_picture(sprTurnDevice.name, eng::Color{74, 144, 200});
    e.add_path(kanga_enter_path());
    for (const Level& l : levels()) {
        eng::RoomDef r;
        r.name = l.room;
        r.width = kLevelRoomWidth;
        r.height = kLevelRoomHeight;
        r.clear_color = {120, 190, 240};
        r.backdrops.push_back({.sprite = l.backdrop});
        lay_ground(r, l.ground_sprite, l.ground_y);
        // The callback keeps this pointer and not a copy of the level, so the levels table must
        // last as long as the rooms do.
        const Level* lp = &l;
        r.creation = [lp](eng::Engine& en) { level_room_creation(en, *lp); };
        dress_level_room(r);  // the level's own scenery: snow, animated backdrops
        // The definition is moved away here, so backdrops, ground, callback and scenery must all
        // be set before this line.
        e.add_room(std::move(r));
    }
    eng::RoomDef demo;
    demo.name = "rmDemo";
    demo.width = kLevelRoomWidth;
    demo.height = kLevelRoomHeight;
    demo.backdrops.push_back({.sprite = "bgCity"});
    demo.instances.push_back({.kind = "objDemo"});
    e.add_room(std::move(demo));
    add_menus_rooms(e);
    add_tutorial_rooms(e);
    add_results_rooms(e);
    add_story_rooms(e);
    // the music controller lives for the whole run, whichever room the run starts in
    e.on_room_created = [](eng::Engine& en) {
        // This runs for every room created, and the test leaves a controller that is already there
        // alone.
        if (!en.exists<ObjMusic>()) en.create<ObjMusic>(0, 0);
    };
}

// The flag is set only at the end, so a failed start can be tried again. After a success the
// arguments of later calls are ignored, even a different asset_dir. The manifests have to be
// loaded before check_art, which looks names up in the store they fill.
bool boot_game(const std::string& asset_dir, std::string& error, const ShapeFolders& shapes) {
    static bool booted = false;
    if (booted) return true;
    if (!load_assets(asset_dir, error)) return false;
    eng::sdl::install_svg_mask_loader();
    if (!shapes.shipped.empty()) eng::sdl::set_shipped_mask_dir(shapes.shipped);
    if (!shapes.cache.empty()) eng::sdl::set_mask_cache_dir(shapes.cache);
    if (!check_art(error)) return false;
    register_kinds();
    booted = true;
    return true;
}

bool load_assets(const std::string& asset_dir, std::string& error) {
    auto& store = eng::SpriteStore::get();
    // One sprite stands for the whole load, so a second asset folder is not read once this name is
    // in the store.
    if (store.find("sprChickenStand")) return true;  // loaded already
    return store.load_manifests(asset_dir + "/sprites", error);
}

// Gathers names from the code's references, the level and opponent tables, the animated scenery,
// the registered kinds and the rooms, and only then looks them up. The error names the first
// missing one in that order. Duplicates merely cost a second lookup.
bool check_art(std::string& error) {
    register_kinds();
    std::vector<std::string> names;
    for (const char* n : eng::referenced_names()) names.push_back(n);
    for (const Level& l : levels()) {
        for (const char* n : {l.stand_sprite, l.walk_sprite, l.food2, l.food3, l.food4, l.backdrop, l.ground_sprite})
            names.push_back(n);
        if (const OpponentSpec* o = opponent_spec(l.opponent)) names.push_back(o->weigh_in);
    }
    // Frames are numbered from 0: a layer of 3 frames needs the prefix followed by 0, 1 and 2.
    for (const AnimatedScenery& a : animated_scenery())
        for (int i = 0; i < a.frames; ++i) names.push_back(a.frame_prefix + std::to_string(i));
    for (const auto& k : eng::Registry::get().kinds())
        if (!k->info.sprite.empty()) names.push_back(k->info.sprite);
    // every room's backdrops and placed sprites
    {
        // No room is started on this engine, only its definitions are read. Setting it up also
        // puts sprWall in the store. The kinds loop above has already listed that name and no art
        // exists for it, so this block must come before the lookup below.
        eng::Engine probe;
        Globals g;
        setup_engine(probe, g);
        // The level rooms are not listed, since their backdrop and ground names were taken from
        // the levels table above.
        for (const char* room : {"rmInit", "rmStory", "rmMainMenu", "rmLevelSelect", "rmAbout", "rmScales", "rmOrbs",
                                 "rmConclusion", "rmTutorial", "rmDemo"})
            if (const eng::RoomDef* r = probe.find_room(room)) {
                for (const auto& b : r->backdrops) names.push_back(b.sprite);
                for (const auto& p : r->instances)
                    if (!p.sprite.empty()) names.push_back(p.sprite);
            }
    }
    for (const auto& n : names)
        if (!eng::SpriteStore::get().find(n)) {
            error = "sprite " + n + " is used by the game but is not in any manifest under assets/sprites";
            return false;
        }
    return true;
}

#ifndef GRIMBEAK_ASSETS_FROM_BIN
// A build may define another path, relative to the executable's folder. An absolute one replaces
// that folder altogether, as the path / operator does.
#define GRIMBEAK_ASSETS_FROM_BIN "../share/grimbeak"
#endif

std::string default_asset_dir() {
    // An empty variable counts as unset. A value that is set is returned without looking whether
    // the folder exists.
    if (const char* env = std::getenv("GRIMBEAK_ASSETS"); env && *env) return env;
    // an installed game keeps its art in share/grimbeak beside the bin/ folder it runs from
    std::error_code ec;
    // Where this link cannot be read, ec is set instead of an exception thrown, and the build-time
    // folder is used.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For /usr/bin/grimbeak and the default path this gives /usr/share/grimbeak.
        const std::filesystem::path installed = (exe.parent_path() / GRIMBEAK_ASSETS_FROM_BIN).lexically_normal();
        // The test is for the sprites folder inside, because that is what load_assets reads.
        if (std::filesystem::is_directory(installed / "sprites", ec)) return installed.string();
    }
    return GRIMBEAK_ASSET_DIR;
}

const char* first_room() { return "rmInit"; }

}  // namespace grimbeak
