// The art: every sprite the game refers to is in a manifest, and every frame rasterizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
