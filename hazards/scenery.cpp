#include "hazards/scenery.h"

#include <string>

namespace grimbeak {

namespace {
// clang-format off
constexpr AnimatedScenery kScenery[] = {
    // room         animator       layers                 frames
    {"rmEagle",    "objNYCBG",    "bgCityTraffic",        6},   // cars on the bridge, boats on the river
    {"rmShark",    "objSharkBG",  "bgShoreWaves",         4},   // waves rolling in, glints on the sea
    {"rmKangaroo", "objAusBG",    "bgOutbackShimmer",     3},   // heat shimmer and drifting dust
    {"rmLion",     "objRomeBG",   "bgColosseumBanners",   2},   // banners in the wind on the top wall
};
// clang-format on
}  // namespace

std::span<const AnimatedScenery> animated_scenery() { return kScenery; }

void dress_animated_room(eng::RoomDef& r) {
    for (const AnimatedScenery& a : kScenery) {
        if (r.name != a.room) continue;
        // the still picture goes behind; the ring takes the first places, its first layer shown
        for (auto& b : r.backdrops) b.behind = true;
        std::vector<eng::BackdropLayer> ring;
        for (int i = 0; i < a.frames; ++i)
            ring.push_back({.sprite = a.frame_prefix + std::to_string(i), .visible = i == 0});
        r.backdrops.insert(r.backdrops.begin(), ring.begin(), ring.end());
        r.instances.push_back({.kind = a.animator});
    }
}

}  // namespace grimbeak
