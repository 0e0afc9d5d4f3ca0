// The collision shapes the build makes with the art (build/masks) are exactly the shapes the art
// gives: a game that reads them plays as one that rasterizes its art.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/sdl/svg.h"
#include "engine/sprite.h"
#include "game/game.h"
#include "tests/game_fixture.h"

namespace {

TEST(ShippedShapes, EveryOneIsTheShapeTheArtGives) {
    gt::load_game();
    const std::string shipped = std::string(GRIMBEAK_BUILD_DIR) + "/masks";
    ASSERT_TRUE(std::filesystem::is_directory(shipped)) << shipped;
    auto& store = eng::SpriteStore::get();
    int compared = 0;
    for (const std::string& name : store.names()) {
        const eng::Sprite* s = store.find(name);
        if (!s || s->is_background || s->files.empty() || s->mask_kind == eng::MaskKind::None) continue;
        if (s->dir.rfind(grimbeak::default_asset_dir(), 0) != 0) continue;  // a test's own sprite
        eng::sdl::set_shipped_mask_dir("");
        const eng::Mask art = s->build_mask();
        eng::sdl::set_shipped_mask_dir(shipped);
        const long before = eng::sdl::raster_stats().rasterized;
        const eng::Mask read = s->build_mask();
        EXPECT_EQ(eng::sdl::raster_stats().rasterized, before) << name << ": not in " << shipped;
        EXPECT_EQ(read.bits, art.bits) << name;
        EXPECT_EQ(read.runs, art.runs) << name;
        ++compared;
    }
    eng::sdl::set_shipped_mask_dir("");
    EXPECT_GT(compared, 100);
}

}  // namespace
