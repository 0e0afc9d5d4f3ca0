// Makes every collision shape of the game's art once, at build time, into a folder that ships with
// the art (the build tree's masks/, share/grimbeak/masks, the browser's data), in the same form as the
// per-user shape cache. The game reads them first, so its first run never rasterizes art for
// collisions. The folder is made afresh: shapes of art that changed or went do not linger.
//
//   grimbeak_shapes ASSET_DIR OUT_DIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/sdl/frontend.h"
#include "engine/sdl/svg.h"
#include "engine/sprite.h"
#include "game/game.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: grimbeak_shapes ASSET_DIR OUT_DIR\n");
        return 2;
    }
    const std::string assets = argv[1], out = argv[2];
    std::string err;
    if (!grimbeak::load_assets(assets, err)) {
        std::fprintf(stderr, "grimbeak_shapes: %s\n", err.c_str());
        return 1;
    }
    namespace fs = std::filesystem;
    const fs::path tmp = fs::path(out).string() + ".new";
    std::error_code ec;
    fs::remove_all(tmp, ec);
    fs::create_directories(tmp, ec);
    if (ec) {
        std::fprintf(stderr, "grimbeak_shapes: cannot make %s: %s\n", tmp.c_str(), ec.message().c_str());
        return 1;
    }
    eng::sdl::install_svg_mask_loader();
    eng::sdl::set_shipped_mask_dir("");
    eng::sdl::set_mask_cache_dir(tmp.string());
    auto& store = eng::SpriteStore::get();
    int shapes = 0;
    for (const std::string& name : store.names()) {
        const eng::Sprite* s = store.find(name);
        if (!s || s->is_background || s->files.empty() || s->mask_kind == eng::MaskKind::None) continue;
        (void)s->build_mask();  // each frame's shape goes into the folder through the loader
        ++shapes;
    }
    const long made = eng::sdl::raster_stats().rasterized;
    fs::remove_all(out, ec);
    fs::rename(tmp, out, ec);
    if (ec) {
        std::fprintf(stderr, "grimbeak_shapes: cannot move the shapes to %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    std::printf("grimbeak_shapes: %d sprites, %ld frame shapes in %s\n", shapes, made, out.c_str());
    return 0;
}
