/*
 * Boots the game once per process, then gives each test its own engine, globals and recording
 * canvas to step and read back. SetUp must come first, then start or to_match_start, before steps
 * mean anything.
 */
#include "tests/game_fixture.h"

#include "engine/sdl/frontend.h"
#include "game/game.h"
#include "tests/fixtures.h"

namespace gt {

void load_game() {
    static bool done = false;
    if (done) return;
    // Set before booting, so a failed boot is reported once and not tried again by later tests.
    done = true;
    std::string err;
    if (!grimbeak::boot_game(grimbeak::default_asset_dir(), err)) FAIL() << err;
}

void GameTest::SetUp() {
    load_game();
    canvas.keep = true;
    grimbeak::setup_engine(e, g);
    g.save_dir = fx::scratch_dir("game_save");  // never the player's own save
    e.set_canvas(&canvas);
    e.set_display(1200, 640);
}

void GameTest::start(const std::string& room, uint64_t seed) {
    // Seeding comes first so that random draws made while the room starts already follow the seed.
    e.seed(seed, true);
    e.start(room);
}

void GameTest::run(int steps) {
    for (int i = 0; i < steps; ++i) {
        // Leaves only the final step's drawing for texts(); run_until does no such clearing.
        canvas.clear();
        e.step();
    }
}

void GameTest::to_match_start(const char* room, uint64_t seed) {
    if (started) {
        // The seed is ignored on this path: the random sequence simply runs on.
        e.goto_room(room);
        e.step();
    } else {
        start(room, seed);
        started = true;
    }
    ASSERT_GT(run_until([&] { return e.exists(eng::Registry::get().find("objDrawer")); }), 0) << room;
}

void GameTest::clear_food() {
    // Kinds that aren't registered are skipped.
    for (const char* k : {"objFruitController", "objFruit", "objPowerUps"})
        if (const eng::Kind* kind = eng::Registry::get().find(k)) e.destroy_all(kind);
}

std::vector<std::string> GameTest::texts() const {
    std::vector<std::string> v;
    for (const auto& op : canvas.ops)
        if (op.kind == eng::RecordingCanvas::Op::Text) v.push_back(op.name);
    return v;
}

const eng::Sprite* flat_ground_sprite(const std::string& name, int w, int h) {
    eng::Sprite& s = eng::SpriteStore::get().add(name);
    s.width = w;
    s.height = h;
    // Corners are inclusive: width 10 covers columns 0 to 9.
    s.set_mask(0, eng::Mask::rectangle(w, h, 0, 0, w - 1, h - 1));
    return &s;
}

}  // namespace gt
