// The art: every sprite the game refers to is in a manifest, and every frame rasterizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/sdl/frontend.h"
#include "engine/sprite.h"
#include "game/game.h"
#include "tests/game_fixture.h"

namespace {

TEST(Assets, EverySpriteTheGameUsesIsDrawnAndLoads) {
    gt::load_game();
    std::string err;
    EXPECT_TRUE(grimbeak::check_art(err)) << err;
    EXPECT_TRUE(eng::sdl::validate_sprites(err)) << err;
}

// Every pose of a contestant stands on its origin line: when the movement step swaps one pose
// for another, a pose whose feet reached lower would sink the contestant into the ground.
TEST(Assets, EveryContestantPoseHasItsFeetOnTheBottomRow) {
    gt::load_game();
    const std::regex pose(
        "^spr(Chicken|Eagle|Shark|Camel|Penguin|Kanga|Elephant|Panda|Monkey|Bull|Lion)"
        "(Stand|StandOpen|WalkL|WalkR|OpenL|OpenR|Jump|JumpOpen|JumpL|JumpR|JumpOpenL|JumpOpenR|Crouch|CrouchOpen|Duck|"
        "DuckOpen)$");
    int checked = 0;
    for (const auto& n : eng::SpriteStore::get().names()) {
        if (!std::regex_match(n, pose)) continue;
        const eng::Sprite* s = eng::SpriteStore::get().find(n);
        EXPECT_EQ(s->origin_y, s->height) << n;
        EXPECT_EQ(s->mask(0).bottom, s->height - 1) << n;
        ++checked;
    }
    EXPECT_GT(checked, 100);  // the poses were found at all
}

TEST(Assets, ABrokenManifestNamesTheProblem) {
    const std::string dir = ::testing::TempDir() + "/grimbeak_bad_manifest";
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir + "/manifest.txt") << "sprite sprNowhere 0 0 precise nowhere_0.svg\n";
    }
    std::string err;
    EXPECT_FALSE(eng::SpriteStore::get().load_manifest(dir + "/manifest.txt", err));
    EXPECT_NE(err.find("sprNowhere"), std::string::npos) << err;
    EXPECT_EQ(eng::SpriteStore::get().find("sprNowhere"), nullptr);
}

}  // namespace
