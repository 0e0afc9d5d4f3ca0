// The outlined-text helpers: the rim copies at the four diagonal offsets, then the letters, in the
// colours of each style; and the same seen in pixels on an offscreen frame.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "draw/fonts.h"
#include "draw/outline.h"
#include "engine/engine.h"
#include "engine/sdl/frontend.h"
#include "tests/fixtures.h"

using namespace grimbeak;

namespace {

TEST(Outline, FourRimCopiesThenTheLettersInEachStylesColours) {
    struct Case {
        const char* name;
        void (*draw)(eng::Canvas&);
        eng::Color rim, letters;
        double scale;
    };
    const Case cases[] = {
        {"draw_outline", [](eng::Canvas& c) { draw_outline(c, "Hi#there", 100, 50); }, eng::c_white, eng::c_black, 1},
        {"draw_outline1", [](eng::Canvas& c) { draw_outline1(c, "Hi#there", 100, 50); }, eng::c_black, eng::c_white, 1},
        {"draw_outline_transformed", [](eng::Canvas& c) { draw_outline_transformed(c, "Hi#there", 100, 50, 3); },
         eng::c_white, eng::c_black, 3},
        {"draw_outline_transformed1", [](eng::Canvas& c) { draw_outline_transformed1(c, "Hi#there", 100, 50, 1.3); },
         eng::c_black, eng::c_white, 1.3},
        {"draw_multi_outline_transformed",
         [](eng::Canvas& c) { draw_multi_outline_transformed(c, "Hi#there", 100, 50, 2, eng::c_yellow, eng::c_red); },
         eng::c_yellow, eng::c_red, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        eng::RecordingCanvas c;
        c.set_alpha(0.4);  // the caller's opacity applies to every copy
        k.draw(c);
        ASSERT_EQ(c.ops.size(), 5u);
        const double dx[] = {1, -1, -1, 1, 0}, dy[] = {1, -1, 1, -1, 0};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(c.ops[i].name, "Hi#there");
            EXPECT_DOUBLE_EQ(c.ops[i].x, 100 + dx[i]);  // one room pixel whatever the scale
            EXPECT_DOUBLE_EQ(c.ops[i].y, 50 + dy[i]);
            EXPECT_DOUBLE_EQ(c.ops[i].xscale, k.scale);
            EXPECT_EQ(c.ops[i].color, i < 4 ? k.rim : k.letters);
            EXPECT_DOUBLE_EQ(c.ops[i].alpha, 0.4);
        }
        EXPECT_EQ(c.state.color, k.letters);  // left at the letter colour for the caller
    }
}

TEST(Outline, SpriteLineStopsShortOfTheEnd) {
    eng::Sprite& s = eng::SpriteStore::get().add("fxRope");
    s.width = s.height = 2;
    struct Case { double x2, y2, spacing; size_t copies; };
    for (Case k : {Case{10, 0, 1, 10}, Case{0, 0, 1, 0}, Case{0, 9, 3, 3}, Case{0, 10, 3, 4}}) {
        eng::RecordingCanvas c;
        draw_sprite_line(c, s, 0, 0, k.x2, k.y2, k.spacing);
        EXPECT_EQ(c.ops.size(), k.copies) << k.x2 << "," << k.y2;
        if (!c.ops.empty() && k.y2 > 0) {
            EXPECT_NEAR(c.ops[0].angle, 270, 1e-9);  // straight down the screen
            EXPECT_NEAR(c.ops[1].y, k.spacing, 1e-9);
        }
    }
}

// In pixels: a big "I" in draw_outline on grey shows white just outside the black stem.
TEST(Outline, TheRimShowsAroundTheLettersOnScreen) {
    class Writer : public eng::Instance {
    public:
        void draw(eng::Canvas& c) override {
            c.set_font("fntTimer");
            c.set_halign(eng::HAlign::Center);
            c.set_valign(eng::VAlign::Middle);
            draw_outline_transformed(c, "I", 300, 160, 6);
        }
    };
    eng::Registry::get().add<Writer>({.name = "fxWriter"});
    eng::Registry::get().link();
    eng::Engine e;
    eng::RoomDef r;
    r.name = "rmText";
    r.width = 600;
    r.height = 320;
    r.clear_color = {128, 128, 128};
    r.instances.push_back({.kind = "fxWriter"});
    e.add_room(r);
    std::string err;
    auto off = eng::sdl::Offscreen::make(600, 320, game_fonts(), err);
    ASSERT_TRUE(off) << err;
    e.set_display(600, 320);
    e.set_canvas(&off->canvas());
    e.start("rmText");
    e.step();
    const std::string path = fx::scratch_dir("draw") + "/outline.png";
    ASSERT_TRUE(off->save_png(path, err)) << err;
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* px = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    auto at = [&](int x, int y) {
        const uint8_t* p = static_cast<const uint8_t*>(px->pixels) + y * px->pitch + x * 4;
        return int(p[0]) + p[1] + p[2];
    };
    // walk the middle row from the left: grey, then white rim, then the black stem
    int y = 160, x = 200;
    while (x < 300 && std::abs(at(x, y) - 3 * 128) < 30) ++x;
    ASSERT_LT(x, 300) << "no text drawn";
    // (edges are antialiased, so allow a pixel of blend on each side of the rim)
    EXPECT_GT(std::max({at(x, y), at(x + 1, y), at(x + 2, y)}), 3 * 170) << "a light rim just outside the letters";
    int stem = x;
    while (stem < 320 && at(stem, y) > 3 * 60) ++stem;
    EXPECT_LT(at(stem, y), 3 * 60) << "black letters inside the rim";
    EXPECT_LE(stem - x, 4) << "the rim is about one pixel wide";
    SDL_FreeSurface(px);
}

}  // namespace
