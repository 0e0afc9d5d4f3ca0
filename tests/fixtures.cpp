/*
 * Supplies what the engine tests share: scratch folders on disk, rectangular sprites, rooms, and
 * object kinds that write down the events they receive. The recording kinds append "tag:event"
 * lines to one process-wide list, so a test can compare the exact order in which the engine called
 * them. Nothing here empties that list, so a test that needs a fresh start clears it itself. The
 * kinds have to be registered before a room that places them by name is started.
 */
#include "tests/fixtures.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "engine/canvas.h"

namespace fx {

namespace {
// The process id in the name keeps test programs running side by side out of each other's folders.
// Removal uses the error_code form so that a failed delete cannot throw out of the destructor.
struct ProcessFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("grimbeak_tests_" + std::to_string(::getpid()));
    ~ProcessFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
}  // namespace

// The root is created on the first call and removed at normal process exit. Asking for the same
// name again empties its folder, and names that differ only in '#', ' ' or '_' share one: "a#b"
// and "a b" both become "a_b".
std::string scratch_dir(const std::string& name) {
    static ProcessFolder root;
    std::string safe = name;
    for (char& c : safe)
        if (c == '#' || c == ' ') c = '_';
    const std::filesystem::path dir = root.path / safe;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

const eng::Sprite* rect_sprite(const std::string& name, int w, int h, double ox, double oy) {
    eng::Sprite& s = eng::SpriteStore::get().add(name);
    s.width = w; s.height = h; s.origin_x = ox; s.origin_y = oy;
    s.mask_kind = eng::MaskKind::Rect;
    // The bounds are inclusive, so a 20 x 20 sprite is solid from 0 to 19 on both axes.
    s.set_mask(0, eng::Mask::rectangle(w, h, 0, 0, w - 1, h - 1));
    return &s;
}

std::vector<std::string>& log() {
    static std::vector<std::string> l;
    return l;
}

void FxRecorder::create() { log().push_back(tag + ":create"); }
void FxRecorder::alarm(int n) { log().push_back(tag + ":alarm" + std::to_string(n)); }
void FxRecorder::key_press(eng::Key k) { log().push_back(tag + ":press-" + eng::key_name(k)); }
void FxRecorder::key_release(eng::Key k) { log().push_back(tag + ":release-" + eng::key_name(k)); }
void FxRecorder::step() { log().push_back(tag + ":step"); }
void FxRecorder::collision(eng::Instance& o) { log().push_back(tag + ":collide-" + o.kind->name()); }
void FxRecorder::draw(eng::Canvas&) { log().push_back(tag + ":draw"); }
void FxRecorder::room_start() { log().push_back(tag + ":room_start"); }
void FxRecorder::room_end() { log().push_back(tag + ":room_end"); }
void FxRecorder::destroy() { log().push_back(tag + ":destroy"); }
void FxRecorder::outside_room() { log().push_back(tag + ":outside"); }
// The tag has to be set before the base call, which logs it; this way the line reads "o:create".
void FxOther::create() {
    tag = "o";
    FxRecorder::create();
}

// The registry and sprite store outlive a single test, so every call after the first returns at
// once.
void register_fixtures() {
    static bool done = false;
    if (done) return;
    done = true;
    // The origin is at the centre: an instance at (100, 100) covers 90 to 109 both ways.
    rect_sprite("fxBlock", 20, 20, 10, 10);
    // a ground piece 200 x 40 with its top edge at local y 0
    rect_sprite("fxGroundSpr", 200, 40, 0, 0);
    auto& r = eng::Registry::get();
    r.add<FxSolid>({.name = "fxSolid"});
    r.add<FxGround>({.name = "fxGround", .parent = "fxSolid", .sprite = "fxGroundSpr"});
    r.add<FxRecorder>({.name = "fxRecorder", .sprite = "fxBlock"});
    r.add<FxBox>({.name = "fxBox", .parent = "fxRecorder", .sprite = "fxBlock", .collides = {"fxSolid"}});
    r.add<FxPersistent>({.name = "fxPersistent", .parent = "fxRecorder", .persistent = true});
    r.add<FxOther>({.name = "fxOther", .parent = "fxRecorder", .sprite = "fxBlock"});
    // Linking comes after the last add, once every kind named as a parent or collision target is
    // present.
    r.link();
}

void add_room(eng::Engine& e, const std::string& name, int w, int h, std::vector<eng::Placement> placed,
              std::function<void(eng::Engine&)> creation) {
    eng::RoomDef d;
    d.name = name;
    d.width = w;
    d.height = h;
    d.instances = std::move(placed);
    d.creation = std::move(creation);
    e.add_room(std::move(d));
}

}  // namespace fx
