/*
 * Brings the menus into the engine in two halves. register_menus_kinds ties object classes to
 * names, with their sprite, depth and pointer settings, and add_menus_rooms builds five rooms and
 * lists by those names what stands in them. The strings are all that links the halves, so a kind
 * renamed in one must be renamed in the other. menu_room gives the rooms their common size and
 * colour.
 */
#include "menus/menus.h"

#include "core/depths.h"
#include "core/levels.h"
#include "menus/about.h"
#include "menus/level_select.h"
#include "menus/main_menu.h"
#include "menus/music.h"
#include "menus/parade.h"
#include "menus/settings_screen.h"
#include "menus/startup.h"

namespace grimbeak {

namespace {
constexpr eng::Color kMenuSky{150, 210, 250};  // behind the backdrops while their art is missing

eng::RoomDef menu_room(const char* name, const char* backdrop) {
    eng::RoomDef r;
    r.name = name;
    r.width = kMenuRoomWidth;
    r.height = kMenuRoomHeight;
    r.clear_color = kMenuSky;
    if (backdrop) r.backdrops.push_back({.sprite = backdrop});
    return r;
}
}  // namespace

void register_menus_kinds(eng::Registry& r) {
    r.add<ObjSaveFile>({.name = "objSaveFile", .visible = false});
    r.add<ObjMusic>({.name = "objMusic", .visible = false, .persistent = true});
    r.add<ObjMainMenu>({.name = "objMainMenu"});
    r.add<ObjTitle>({.name = "objTitle"});
    r.add<ObjFacebook>({.name = "objFacebook", .sprite = "sprSocial", .depth = depth::kMenuButtons, .pointer = true});
    r.add<ObjMusicSwitch>({.name = "objMusicSwitch", .sprite = "sprMusicSwitch", .depth = depth::kMenuButtons, .pointer = true});
    r.add<ObjSettingsButton>({.name = "objSettingsButton", .sprite = "sprSettings", .depth = depth::kMenuButtons, .pointer = true});
    r.add<ObjSettings>({.name = "objSettings"});
    register_parade_kinds(r);
    r.add<ObjLevelSelect>({.name = "objLevelSelect"});
    r.add<ObjAbout>({.name = "objAbout"});
}

void add_menus_rooms(eng::Engine& e) {
    // start-up: the save loader, and the music controller that lives for the whole run
    eng::RoomDef boot = menu_room("rmInit", nullptr);
    boot.instances.push_back({.kind = "objSaveFile"});
    boot.creation = [](eng::Engine& en) {
        // ObjMusic is persistent and outlives a change of room, so without this check entering the
        // room again would add a second controller.
        if (!en.exists<ObjMusic>()) en.create<ObjMusic>(0, 0);
    };
    e.add_room(std::move(boot));

    eng::RoomDef menu = menu_room("rmMainMenu", "bgMenu");
    menu.instances.push_back({.kind = "objMainMenu"});
    menu.instances.push_back({.kind = "objTitle"});
    // ObjFacebook::create spawns the music switch and the settings button, which is why neither is
    // listed here; without this line the menu would lose both.
    menu.instances.push_back({.kind = "objFacebook", .x = kMenuRoomWidth - 10.0, .y = kMenuRoomHeight - 10.0});
    // This also zeroes item_default and offset_default, so after a visit here the level select
    // opens on its first entry.
    menu.creation = main_menu_room_start;
    e.add_room(std::move(menu));

    eng::RoomDef settings = menu_room("rmSettings", "bgAbout");
    settings.instances.push_back({.kind = "objSettings"});
    e.add_room(std::move(settings));

    eng::RoomDef select = menu_room("rmLevelSelect", "bgLevelSelect");
    select.instances.push_back({.kind = "objLevelSelect"});
    e.add_room(std::move(select));

    eng::RoomDef about = menu_room("rmAbout", "bgAbout");
    about.instances.push_back({.kind = "objAbout"});
    e.add_room(std::move(about));

}

}  // namespace grimbeak
