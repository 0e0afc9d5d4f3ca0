#include "menus/menus.h"

#include "menus/level_select.h"
#include "menus/music.h"

namespace grimbeak {

void register_menus_kinds(eng::Registry& r) {
    r.add<ObjMusic>({.name = "objMusic", .visible = false, .persistent = true});
    r.add<ObjLevelSelectStandIn>({.name = "objLevelSelectStandIn"});
}

void add_menus_rooms(eng::Engine& e) {
    eng::RoomDef select;
    select.name = "rmLevelSelect";
    select.width = 600;
    select.height = 320;
    select.clear_color = {150, 210, 250};
    select.instances.push_back({.kind = "objLevelSelectStandIn"});
    e.add_room(std::move(select));
    eng::RoomDef boot;
    boot.name = "rmInit";
    boot.width = 600;
    boot.height = 320;
    boot.creation = [](eng::Engine& en) { en.goto_room("rmLevelSelect"); };
    e.add_room(std::move(boot));
}

}  // namespace grimbeak
