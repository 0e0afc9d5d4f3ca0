// Small fixture kinds and sprites for engine tests: a ground block, a box that records the events
// it gets, and helpers to build rooms in code.
#pragma once
#include <string>
#include <vector>

#include "engine/engine.h"

namespace fx {

// A rectangular sprite with a full rectangle or a precise mask drawn by a predicate.
const eng::Sprite* rect_sprite(const std::string& name, int w, int h, double ox, double oy);
template <class F> const eng::Sprite* shape_sprite(const std::string& name, int w, int h, double ox, double oy, F solid) {
    eng::Sprite& s = eng::SpriteStore::get().add(name);
    s.width = w; s.height = h; s.origin_x = ox; s.origin_y = oy;
    std::vector<uint8_t> a(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a[size_t(y * w + x)] = solid(x, y) ? 255 : 0;
    s.set_mask(0, eng::Mask::from_alpha(w, h, a, eng::MaskKind::Precise));
    return &s;
}

// Every event an instance of FxRecorder gets goes into this log, as "name:event".
std::vector<std::string>& log();

class FxRecorder : public eng::Instance {
public:
    std::string tag = "r";
    void create() override;
    void alarm(int n) override;
    void key_press(eng::Key k) override;
    void key_release(eng::Key k) override;
    void step() override;
    void collision(eng::Instance& o) override;
    void draw(eng::Canvas&) override;
    void room_start() override;
    void room_end() override;
    void destroy() override;
    void outside_room() override;
};
class FxSolid : public eng::Instance {};
class FxGround : public FxSolid {};
class FxBox : public FxRecorder {};
class FxPersistent : public FxRecorder {};
class FxOther : public FxRecorder {
public:
    void create() override;
};

// A folder of this test process's own, made empty on first use: TMP/grimbeak_tests_PID/NAME (NAME
// may hold slashes). Everything a test writes goes under it, so two suites can run side by side;
// the process's folder is removed when the process ends.
std::string scratch_dir(const std::string& name);

// Registers the fixture kinds once.
void register_fixtures();
// An engine with one room of the given size holding nothing; placed instances may be added.
void add_room(eng::Engine& e, const std::string& name, int w, int h,
              std::vector<eng::Placement> placed = {}, std::function<void(eng::Engine&)> creation = {});

}  // namespace fx
