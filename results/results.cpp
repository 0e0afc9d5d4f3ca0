#include "results/results.h"

#include "core/levels.h"
#include "results/scales.h"

namespace grimbeak {

void register_results_kinds(eng::Registry& r) { r.add<ObjScaleStandIn>({.name = "objScaleStandIn"}); }

void add_results_rooms(eng::Engine& e) {
    eng::RoomDef scales;
    scales.name = "rmScales";
    scales.width = kLevelRoomWidth;
    scales.height = kLevelRoomHeight;
    scales.clear_color = {250, 220, 150};
    scales.instances.push_back({.kind = "objScaleStandIn"});
    e.add_room(std::move(scales));
}

}  // namespace grimbeak
