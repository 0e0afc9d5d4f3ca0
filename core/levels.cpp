#include "core/levels.h"

namespace grimbeak {

const std::array<Level, kLevelCount>& levels() {
    using E = EntryHeight;
    using H = WalkOnHeight;
    static const std::array<Level, kLevelCount> table{{
        {1, "Eve the Eagle", "rmEagle", "objEagle", "objEagleWalkOn", "eagle", kEaglePicture, E::Ground575,
         1.0, H::RoomHeightMinus65, "sprEagleStand", "sprEagleWalkL",
         {"objEagle", "objFruitController", "objDrawer"},
         "sprHotDog", "sprBurger", "sprPizza", "bgCity", "sprGroundCity", 530},
        {2, "Shredder the Shark", "rmShark", "objShark", "objSharkWalkOn", "shark", kSharkPicture, E::RoomBottom,
         0.25, H::SpawnY, "sprSharkStand", "sprSharkWalkL",
         {"objShark", "objFruitController", "objDrawer", "objCannonballGen"},
         "sprWatermelon", "sprCoconut", "sprCrab", "bgShore", "sprGroundShore", 640},
        {3, "Kameel the Camel", "rmCamel", "objCamel", "objCamelWalkOn", "camel", kCamelPicture, E::Ground575,
         0.25, H::RoomHeightMinus65, "sprCamelStand", "sprCamelWalkL",
         {"objCamel", "objFruitController", "objDrawer", "objSandGen"},
         "sprHummus", "sprLamb", "sprGyro", "bgDesert", "sprGroundDesert", 530},
        {4, "Pickles the Penguin", "rmPenguin", "objPenguin", "objPenguinWalkOn", "penguin", kPenguinPicture, E::Ground575,
         0.33, H::SpawnY, "sprPenguinStand", "sprPenguinWalkL",
         {"objPenguin", "objFruitController", "objSlidingController", "objDrawer"},
         "sprPopsicle", "sprFishy", "sprCrab", "bgIce", "sprGroundIce", 530},
        {5, "Flip the Kangaroo", "rmKangaroo", "objKangaroo", "objKangarooWalkOn", "kangaroo", kKangarooPicture, E::Ground605,
         0.25, H::RoomHeightMinus65, "sprKangaStand", "sprKangaWalkL",
         {"objKangaroo", "objFruitController", "objDrawer", "objCrocGen", "objBoomerGen"},
         "sprLammington", "sprShrimp", "sprSteak", "bgOutback", "sprGroundOutback", 530},
        {6, "Elly the Elephant", "rmElephant", "objElephant", "objElephantWalkOn", "elephant", kElephantPicture, E::Ground575,
         0.5, H::SpawnY, "sprElephantStand", "sprElephantWalkL",
         {"objElephant", "objFruitController", "objDrawer", "objGuardController"},
         "sprMango", "sprSamosa", "sprChickenMasala", "bgPalace", "sprGroundPalace", 530},
        {7, "Jin the Panda", "rmPanda", "objPanda", "objPandaWalkOn", "panda", kPandaPicture, E::RoomBottom,
         0.25, H::SpawnY, "sprPandaStand", "sprPandaWalkL",
         {"objPanda", "objFruitController", "objDrawer", "objNinjaGen"},
         "sprRice", "sprLoMein", "sprOrangeChicken", "bgBamboo", "sprGroundBamboo", 640},
        {8, "Maxy the Monkey", "rmMonkey", "objMonkey", "objMonkeyWalkOn", "monkey", kMonkeyPicture, E::Ground575,
         0.25, H::RoomHeightMinus65, "sprMonkeyStand", "sprMonkeyWalkL",
         {"objMonkey", "objFruitController", "objDrawer", "objMonkeySquadGen", "objTumbleGen"},
         "sprOrange", "sprApple", "sprBanana", "bgJungle", "sprGroundJungle", 530},
        {9, "Bruno the Bull", "rmBull", "objBull", "objBullWalkOn", "bull", kBullPicture, E::Ground575,
         0.25, H::SpawnY, "sprBullStand", "sprBullWalkL",
         {"objBull", "objFruitController", "objDrawer", "objStampedeGen", "objStrikerController"},
         "sprChurro", "sprNachos", "sprBurrito", "bgStadium", "sprGroundStadium", 530},
        {10, "Lance the Lion", "rmLion", "objLion", "objLionWalkOn", "lion", kLionPicture, E::Ground575,
         0.25, H::SpawnY, "sprLionStand", "sprLionWalkL",
         {"objLion", "objFruitController", "objDrawer", "objRomeGen"},
         "sprBreadstick", "sprPasta", "sprPizza", "bgColosseum", "sprGroundColosseum", 530},
    }};
    return table;
}

const Level& level(int number) { return levels()[size_t(number - 1)]; }

const Level* level_by_room(const std::string& room) {
    for (const auto& l : levels())
        if (room == l.room) return &l;
    return nullptr;
}

const Level* level_by_right_draw(double right_draw) {
    for (const auto& l : levels())
        if (right_draw == l.right_draw) return &l;
    return nullptr;
}

}  // namespace grimbeak
