#include "tutorial/tutorial.h"

#include "core/depths.h"
#include "core/levels.h"
#include "core/solid.h"
#include "tutorial/lessons.h"
#include "tutorial/practice_fruit.h"

namespace grimbeak {

namespace {
// the training ground: the stadium's backdrop and turf, placed as in the levels and settled so
// that the turf's walking line lies at y 575 under the chicken, who starts mid-field
constexpr const char* kBackdrop = "bgStadium";
constexpr const char* kGround = "sprGroundStadium";
constexpr double kGroundY = 530, kWalkingLine = 575, kStartX = kLevelRoomWidth / 2.0;
constexpr eng::Color kSky{120, 190, 240};
// the bare falling item that the chicken's nearest-item lookup always finds, far away
constexpr double kDecoyX = -100, kDecoyY = -100;

// The turf's walking line lies under the chicken, who starts mid-field.
void settle_ground(eng::Engine& e) { settle_grounds(e, kStartX, kWalkingLine); }
}  // namespace

void register_tutorial_kinds(eng::Registry& r) {
    r.add<ObjTutorial>({.name = "objTutorial", .depth = depth::kLesson});
    r.add<ObjTutorialFruit>({.name = "objTutorialFruit", .sprite = "sprTutorialFruit", .depth = depth::kTutorialFruit,
                             .collides = {"objPlayer"}});
}

void add_tutorial_rooms(eng::Engine& e) {
    eng::RoomDef r;
    r.name = "rmTutorial";
    r.width = kLevelRoomWidth;
    r.height = kLevelRoomHeight;
    r.clear_color = kSky;
    r.backdrops.push_back({.sprite = kBackdrop});
    lay_ground(r, kGround, kGroundY);  // with the unseen walls at both sides, as in the levels
    r.instances.push_back({.kind = "objFruit", .x = kDecoyX, .y = kDecoyY});
    r.instances.push_back({.kind = "objPlayer", .x = kStartX, .y = kWalkingLine});
    r.instances.push_back({.kind = "objTutorial"});
    r.creation = settle_ground;
    e.add_room(std::move(r));
}

}  // namespace grimbeak
