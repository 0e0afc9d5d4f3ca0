// The level table and the level food table: the one place every part of the game reads them.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace grimbeak {

inline constexpr int kLevelCount = 10;
// The weigh-in picture ids: leftDraw holds the chicken's in every level, rightDraw the level's
// opponent's, and a score is saved under the level whose id rightDraw holds. The scale shows the
// chicken's picture itself and each opponent's from its row (opponents/roster.cpp, `weigh_in`).
inline constexpr int kChickenPicture = 74;
inline constexpr int kEaglePicture = 109, kSharkPicture = 84, kCamelPicture = 160, kPenguinPicture = 30,
                     kKangarooPicture = 52, kElephantPicture = 185, kPandaPicture = 15, kMonkeyPicture = 145,
                     kBullPicture = 60, kLionPicture = 169;
inline constexpr int kLevelRoomWidth = 1200;
inline constexpr int kLevelRoomHeight = 640;

enum class EntryHeight { Ground575, Ground605, RoomBottom };
enum class WalkOnHeight { RoomHeightMinus65, SpawnY };

struct Level {
    int number;
    const char* title;           // shown by the level select once unlocked
    const char* room;
    const char* opponent;
    const char* save_key;
    int right_draw;              // weigh-in picture id; also the level's identity when saving
    EntryHeight entry;
    // the opponent's walk-on
    const char* walk_on;
    double walk_on_anim;         // frames per step; 1 is the engine default
    WalkOnHeight walk_on_height;
    const char* stand_sprite;
    const char* walk_sprite;
    std::vector<const char*> match_objects;  // created by the walk-on, in this order
    // food: the 2, 3 and 4 point dishes
    const char* food2;
    const char* food3;
    const char* food4;
    // the room's look
    const char* backdrop;
    const char* ground_sprite;
    double ground_y;             // where the ground sprite's top-left corner sits

    double spawn_y(int room_height) const {
        switch (entry) {
            case EntryHeight::Ground575: return 575;
            case EntryHeight::Ground605: return 605;
            case EntryHeight::RoomBottom: return room_height;
        }
        return 575;
    }
};

const std::array<Level, kLevelCount>& levels();
const Level& level(int number);                              // 1..10
const Level* level_by_room(const std::string& room);         // null outside the ten level rooms
const Level* level_by_right_draw(double right_draw);

}  // namespace grimbeak
