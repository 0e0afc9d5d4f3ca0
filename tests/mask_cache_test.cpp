// Collision shapes kept on disk: a later build reads exactly the shape the art gives, and a
// damaged or foreign cache file is ignored and made again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/sdl/frontend.h"
#include "engine/sdl/svg.h"
#include "engine/sprite.h"

namespace fs = std::filesystem;

namespace {

struct MaskCacheTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("grimbeak_mask_cache_" + std::to_string(::getpid()));
    fs::path cache = dir / "cache";
    void SetUp() override {
        fs::create_directories(dir);
        // two frames whose union is a ring with a hole and a thin spoke
        std::ofstream(dir / "ring0.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="33" height="21">)"
                                            R"(<circle cx="16" cy="10" r="9" fill="none" stroke="#000" stroke-width="3"/></svg>)";
        std::ofstream(dir / "ring1.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="33" height="21">)"
                                            R"(<rect x="15.3" y="0" width="1.4" height="21" fill="#000"/></svg>)";
        std::ofstream(dir / "manifest.txt") << "sprite mcRing 16 10 precise ring0.svg ring1.svg\n";
        std::string err;
        if (!eng::SpriteStore::get().find("mcRing")) {
            ASSERT_TRUE(eng::SpriteStore::get().load_manifest((dir / "manifest.txt").string(), err)) << err;
        }
        eng::sdl::install_svg_mask_loader();
    }
    void TearDown() override {
        eng::sdl::set_mask_cache_dir("");
        eng::sdl::set_shipped_mask_dir("");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::vector<uint8_t> bits(const eng::Mask& m) { return m.bits; }
};

TEST_F(MaskCacheTest, ACachedShapeIsTheShapeAndDamageIsMadeAgain) {
    const eng::Sprite& s = *eng::SpriteStore::get().find("mcRing");
    eng::sdl::set_mask_cache_dir("");
    const eng::Mask fresh = s.build_mask();
    ASSERT_FALSE(fresh.empty());

    eng::sdl::set_mask_cache_dir(cache.string());
    const long before = eng::sdl::raster_stats().rasterized;
    EXPECT_EQ(bits(s.build_mask()), bits(fresh));  // made and written
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(cache)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 2u);  // one per frame file
    const long made = eng::sdl::raster_stats().rasterized;
    EXPECT_EQ(made - before, 2);
    eng::Mask again = s.build_mask();  // read back, nothing rasterized
    EXPECT_EQ(bits(again), bits(fresh));
    EXPECT_EQ(again.runs, fresh.runs);
    EXPECT_EQ(eng::sdl::raster_stats().rasterized, made);

    // damaged in three ways: cut short, one more byte, another file's header
    const auto size = fs::file_size(files[0]);
    fs::resize_file(files[0], size - 1);
    { std::ofstream(files[1], std::ios::app) << 'x'; }
    EXPECT_EQ(bits(s.build_mask()), bits(fresh));
    EXPECT_EQ(eng::sdl::raster_stats().rasterized, made + 2);
    EXPECT_EQ(fs::file_size(files[0]), size);  // written again whole
    {
        std::fstream f(files[0], std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(8);
        f.put('\x7f');
    }
    EXPECT_EQ(bits(s.build_mask()), bits(fresh));
    EXPECT_EQ(eng::sdl::raster_stats().rasterized, made + 3);
    // the shape's bits zeroed (or one flipped) behind a good header: made again, never trusted
    for (const bool all : {true, false}) {
        const auto whole = fs::file_size(files[0]);
        {
            std::fstream f(files[0], std::ios::in | std::ios::out | std::ios::binary);
            if (all) {
                f.seekp(40);  // past the header
                f << std::string(size_t(whole) - 40, '\0');
            } else {
                f.seekg(std::streamoff(whole) - 1);
                const char last = char(f.get());
                f.seekp(std::streamoff(whole) - 1);
                f.put(char(last ^ 1));
            }
        }
        const long now = eng::sdl::raster_stats().rasterized;
        EXPECT_EQ(bits(s.build_mask()), bits(fresh)) << all;
        EXPECT_EQ(eng::sdl::raster_stats().rasterized, now + 1) << all;
    }
}


// Shapes made at build time ship with the art: read first and never written, and one that does
// not match its file is made from the art instead.
TEST_F(MaskCacheTest, ShippedShapesAreReadFirstNeverWrittenAndDamageFallsBackToTheArt) {
    const eng::Sprite& s = *eng::SpriteStore::get().find("mcRing");
    eng::sdl::set_mask_cache_dir("");
    eng::sdl::set_shipped_mask_dir("");
    const eng::Mask fresh = s.build_mask();
    const fs::path shipped = dir / "shipped";
    eng::sdl::set_mask_cache_dir(shipped.string());  // as grimbeak_shapes makes them
    (void)s.build_mask();
    eng::sdl::set_mask_cache_dir("");
    eng::sdl::set_shipped_mask_dir(shipped.string());
    const long made = eng::sdl::raster_stats().rasterized;
    EXPECT_EQ(bits(s.build_mask()), bits(fresh));
    EXPECT_EQ(eng::sdl::raster_stats().rasterized, made);  // nothing rasterized
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(shipped)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 2u);
    const auto size = fs::file_size(files[0]);
    fs::resize_file(files[0], size - 1);
    EXPECT_EQ(bits(s.build_mask()), bits(fresh));
    EXPECT_EQ(eng::sdl::raster_stats().rasterized, made + 1);
    EXPECT_EQ(fs::file_size(files[0]), size - 1);  // the shipped folder is never written
    eng::sdl::set_shipped_mask_dir("");
}

}  // namespace
