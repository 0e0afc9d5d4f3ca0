/*
 * Registers the falling power-ups, their spawner and the temporary food spawner with the engine,
 * tying each class to its name, parent, sprite and depth. The names matter beyond this point,
 * since the food spawner creates "objPowerUps" by its string.
 */
#include "items/items.h"

#include <string>
#include <vector>

#include "core/depths.h"
#include "core/clock.h"
#include "items/frenzy.h"
#include "items/powerups.h"

namespace grimbeak {

namespace {

// A falling item of the power-up spawner: caught by the chicken's mask and every opponent's.
template <class T> void add_falling(eng::Registry& r, const char* name, const char* sprite) {
    // The collides list is what brings the masks to ParPowerUp::collision(); an item without it
    // would fall through everyone.
    r.add<T>({.name = name, .parent = "parPowerUp", .sprite = sprite, .depth = depth::kFallingItems,
              .collides = {"objPlayerMask", "parOpponentMask"}});
}
}  // namespace

void register_items_kinds(eng::Registry& r) {
    r.add<ParPowerUp>({.name = "parPowerUp", .parent = "objFruit", .depth = depth::kFallingItems});
    add_falling<ObjSpeedUp>(r, "objSpeedUp", "sprSpeedUp");
    add_falling<ObjSpeedDown>(r, "objSpeedDown", "sprSpeedDown");
    add_falling<ObjJumpUp>(r, "objJumpUp", "sprJumpUp");
    add_falling<ObjJumpDown>(r, "objJumpDown", "sprJumpDown");
    add_falling<ObjSizeUp>(r, "objSizeUp", "sprSizeUp");
    add_falling<ObjSizeDown>(r, "objSizeDown", "sprSizeDown");
    add_falling<ObjFoodFrenzy>(r, "objFoodFrenzy", "sprFoodFrenzy");
    r.add<ObjPowerUps>({.name = "objPowerUps", .visible = false});
    end_at_time_up("objFoodFrenzy");
    end_at_time_up("objPowerUps");
    // Not passed to end_at_time_up(): ObjTempFood looks for ObjTimeUp itself and destroys itself
    // then.
    r.add<ObjTempFood>({.name = "objTempFood", .depth = depth::kBanners});
}

}  // namespace grimbeak
