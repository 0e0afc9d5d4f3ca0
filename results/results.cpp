#include "results/results.h"

#include "core/depths.h"
#include "core/levels.h"
#include "results/scales.h"

namespace grimbeak {

namespace {
// Taller than a level room: the baskets hang 200 px below a beam that tips by up to 30 degrees,
// and the weights are written 90 px above the bottom, clear of the lower basket.
constexpr int kScalesRoomHeight = 720;
const eng::SpriteRef bgScales{"bgScales"};
}  // namespace

void register_results_kinds(eng::Registry& r) {
    r.add<ObjScaleBar>({.name = "objScaleBar", .sprite = "sprScaleBar", .depth = depth::kScale});
    r.add<ObjScaleOver>({.name = "objScaleOver", .visible = false});
    r.add<ObjRedFirework>({.name = "objRedFirework", .depth = depth::kFireworks});
    r.add<ObjBlueFirework>({.name = "objBlueFirework", .depth = depth::kFireworks});
}

void add_results_rooms(eng::Engine& e) {
    eng::RoomDef scales;
    scales.name = "rmScales";
    scales.width = kLevelRoomWidth;
    scales.height = kScalesRoomHeight;
    scales.clear_color = {250, 220, 150};
    scales.backdrops.push_back({.sprite = bgScales.name});
    scales.instances.push_back({.kind = "objScaleBar", .x = kLevelRoomWidth / 2.0, .y = kScalesRoomHeight / 3.0});
    e.add_room(std::move(scales));
}

}  // namespace grimbeak
