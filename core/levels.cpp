/*
 * Keeps the ten levels in one constant table and finds a row by level number, by room name or by
 * weigh-in picture id. The three lookups go through levels(), so they read the same rows, and what
 * they return refers into that table instead of being a copy. A row is mostly names and numbers
 * for other code to act on; nothing here creates a room, an object or a sprite. The number lookup
 * relies on the order of the rows, while the other two scan from the first row and give null when
 * nothing matches.
 */
#include "core/levels.h"

namespace grimbeak {

// One row per level. Its opponent's own row (speeds, steering, weigh-in picture, special move)
// is in opponents/roster.cpp under the same name.
const std::array<Level, kLevelCount>& levels() {
    using E = EntryHeight;
    using H = WalkOnHeight;
    // Built once, on the first call, and constant afterwards; a local static also spares callers
    // in other files any worry about the order in which globals are initialised. Rows must stay in
    // number order, because level() goes by position and never reads .number. The fields of a row
    // must follow their order in Level, as designated initialisers require. A row too many does
    // not compile, but a row too few does: it leaves a last entry with null names, which
    // level_by_room would then compare against. Keep kLevelCount and the rows in step.
    static const std::array<Level, kLevelCount> table{{
        {.number = 1, .title = "Eve the Eagle", .room = "rmEagle", .opponent = "objEagle", .save_key = "eagle",
         .right_draw = kEaglePicture, .entry = E::Ground575,
         .walk_on = "objEagleWalkOn", .walk_on_anim = 1.0, .walk_on_height = H::RoomHeightMinus65,
         .stand_sprite = "sprEagleStand", .walk_sprite = "sprEagleWalkL",
         .match_objects = {"objEagle", "objFruitController", "objDrawer"},
         .food2 = "sprHotDog", .food3 = "sprBurger", .food4 = "sprPizza",
         .backdrop = "bgCity", .ground_sprite = "sprGroundCity", .ground_y = 530},
        {.number = 2, .title = "Shredder the Shark", .room = "rmShark", .opponent = "objShark", .save_key = "shark",
         .right_draw = kSharkPicture, .entry = E::RoomBottom,
         .walk_on = "objSharkWalkOn", .walk_on_anim = 0.25, .walk_on_height = H::SpawnY,
         .stand_sprite = "sprSharkStand", .walk_sprite = "sprSharkWalkL",
         .match_objects = {"objShark", "objFruitController", "objDrawer", "objCannonballGen"},
         .food2 = "sprWatermelon", .food3 = "sprCoconut", .food4 = "sprCrab",
         .backdrop = "bgShore", .ground_sprite = "sprGroundShore", .ground_y = 640},
        {.number = 3, .title = "Kameel the Camel", .room = "rmCamel", .opponent = "objCamel", .save_key = "camel",
         .right_draw = kCamelPicture, .entry = E::Ground575,
         .walk_on = "objCamelWalkOn", .walk_on_anim = 0.25, .walk_on_height = H::RoomHeightMinus65,
         .stand_sprite = "sprCamelStand", .walk_sprite = "sprCamelWalkL",
         .match_objects = {"objCamel", "objFruitController", "objDrawer", "objSandGen"},
         .food2 = "sprHummus", .food3 = "sprLamb", .food4 = "sprGyro",
         .backdrop = "bgDesert", .ground_sprite = "sprGroundDesert", .ground_y = 530},
        {.number = 4, .title = "Pickles the Penguin", .room = "rmPenguin", .opponent = "objPenguin", .save_key = "penguin",
         .right_draw = kPenguinPicture, .entry = E::Ground575,
         .walk_on = "objPenguinWalkOn", .walk_on_anim = 0.33, .walk_on_height = H::SpawnY,
         .stand_sprite = "sprPenguinStand", .walk_sprite = "sprPenguinWalkL",
         .match_objects = {"objPenguin", "objFruitController", "objSlidingController", "objDrawer"},
         .food2 = "sprPopsicle", .food3 = "sprFishy", .food4 = "sprCrab",
         .backdrop = "bgIce", .ground_sprite = "sprGroundIce", .ground_y = 530},
        {.number = 5, .title = "Flip the Kangaroo", .room = "rmKangaroo", .opponent = "objKangaroo", .save_key = "kangaroo",
         .right_draw = kKangarooPicture, .entry = E::Ground605,
         .walk_on = "objKangarooWalkOn", .walk_on_anim = 0.25, .walk_on_height = H::RoomHeightMinus65,
         .stand_sprite = "sprKangaStand", .walk_sprite = "sprKangaWalkL",
         .match_objects = {"objKangaroo", "objFruitController", "objDrawer", "objCrocGen", "objBoomerGen"},
         .food2 = "sprLammington", .food3 = "sprShrimp", .food4 = "sprSteak",
         .backdrop = "bgOutback", .ground_sprite = "sprGroundOutback", .ground_y = 530},
        {.number = 6, .title = "Elly the Elephant", .room = "rmElephant", .opponent = "objElephant", .save_key = "elephant",
         .right_draw = kElephantPicture, .entry = E::Ground575,
         .walk_on = "objElephantWalkOn", .walk_on_anim = 0.5, .walk_on_height = H::SpawnY,
         .stand_sprite = "sprElephantStand", .walk_sprite = "sprElephantWalkL",
         .match_objects = {"objElephant", "objFruitController", "objDrawer", "objGuardController"},
         .food2 = "sprMango", .food3 = "sprSamosa", .food4 = "sprChickenMasala",
         .backdrop = "bgPalace", .ground_sprite = "sprGroundPalace", .ground_y = 530},
        {.number = 7, .title = "Jin the Panda", .room = "rmPanda", .opponent = "objPanda", .save_key = "panda",
         .right_draw = kPandaPicture, .entry = E::RoomBottom,
         .walk_on = "objPandaWalkOn", .walk_on_anim = 0.25, .walk_on_height = H::SpawnY,
         .stand_sprite = "sprPandaStand", .walk_sprite = "sprPandaWalkL",
         .match_objects = {"objPanda", "objFruitController", "objDrawer", "objNinjaGen"},
         .food2 = "sprRice", .food3 = "sprLoMein", .food4 = "sprOrangeChicken",
         .backdrop = "bgBamboo", .ground_sprite = "sprGroundBamboo", .ground_y = 640},
        {.number = 8, .title = "Maxy the Monkey", .room = "rmMonkey", .opponent = "objMonkey", .save_key = "monkey",
         .right_draw = kMonkeyPicture, .entry = E::Ground575,
         .walk_on = "objMonkeyWalkOn", .walk_on_anim = 0.25, .walk_on_height = H::RoomHeightMinus65,
         .stand_sprite = "sprMonkeyStand", .walk_sprite = "sprMonkeyWalkL",
         .match_objects = {"objMonkey", "objFruitController", "objDrawer", "objMonkeySquadGen", "objTumbleGen"},
         .food2 = "sprOrange", .food3 = "sprApple", .food4 = "sprBanana",
         .backdrop = "bgJungle", .ground_sprite = "sprGroundJungle", .ground_y = 530},
        {.number = 9, .title = "Bruno the Bull", .room = "rmBull", .opponent = "objBull", .save_key = "bull",
         .right_draw = kBullPicture, .entry = E::Ground575,
         .walk_on = "objBullWalkOn", .walk_on_anim = 0.25, .walk_on_height = H::SpawnY,
         .stand_sprite = "sprBullStand", .walk_sprite = "sprBullWalkL",
         .match_objects = {"objBull", "objFruitController", "objDrawer", "objStampedeGen", "objStrikerController"},
         .food2 = "sprChurro", .food3 = "sprNachos", .food4 = "sprBurrito",
         .backdrop = "bgStadium", .ground_sprite = "sprGroundStadium", .ground_y = 530},
        {.number = 10, .title = "Lance the Lion", .room = "rmLion", .opponent = "objLion", .save_key = "lion",
         .right_draw = kLionPicture, .entry = E::Ground575,
         .walk_on = "objLionWalkOn", .walk_on_anim = 0.25, .walk_on_height = H::SpawnY,
         .stand_sprite = "sprLionStand", .walk_sprite = "sprLionWalkL",
         .match_objects = {"objLion", "objFruitController", "objDrawer", "objRomeGen"},
         .food2 = "sprBreadstick", .food3 = "sprPasta", .food4 = "sprPizza",
         .backdrop = "bgColosseum", .ground_sprite = "sprGroundColosseum", .ground_y = 530},
    }};
    // The table lives until the program exits, so callers may hold on to references and pointers
    // to its rows and must not free them.
    return table;
}

// Levels count from 1 and the array from 0, so level(3) reads index 2, the camel's row. The caller
// must keep the number within 1 to 10, since operator[] does not check it: 0 would become -1 and
// then, as a size_t, a huge index.
const Level& level(int number) { return levels()[size_t(number - 1)]; }

// Compares the text of the names, not their addresses, and case matters: "rmPanda" stops at the
// seventh row, "rmpanda" matches none.
const Level* level_by_room(const std::string& room) {
    // The loop variable has to be a reference: the address returned below must be that of the
    // table's row, not of a copy that ends with the loop pass.
    for (const auto& l : levels())
        if (room == l.room) return &l;
    // Callers have to test for null before reading a field.
    return nullptr;
}

// Takes a double, while the rows hold ints. Each id converts to double exactly, so plain equality
// is enough: 84.0 finds the shark, 84.5 finds nothing.
const Level* level_by_right_draw(double right_draw) {
    // The first match wins, so every level needs an id of its own; a repeated one would hide the
    // later row.
    for (const auto& l : levels())
        if (right_draw == l.right_draw) return &l;
    // Also the answer for the chicken's own id, 74, which no row uses.
    return nullptr;
}

}  // namespace grimbeak
