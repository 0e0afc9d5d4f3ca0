// The SDL front end drawn offscreen: sprites land where they should at the output scale, the view
// fills the output around its safe margin, text draws in its colour, masks come from the SVG art.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "engine/engine.h"
#include "engine/screen.h"
#include "engine/sdl/audio.h"
#include "engine/sdl/frontend.h"
#include "engine/sdl/sdl_canvas.h"

namespace {

namespace fs = std::filesystem;

struct Rgb { int r, g, b; };

class Picture {
public:
    explicit Picture(const std::string& path) {
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (raw) {
            s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Picture() { if (s_) SDL_FreeSurface(s_); }
    bool ok() const { return s_ != nullptr; }
    int w() const { return s_->w; }
    int h() const { return s_->h; }
    Rgb at(int x, int y) const {
        const uint8_t* p = static_cast<const uint8_t*>(s_->pixels) + y * s_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }

private:
    SDL_Surface* s_ = nullptr;
};

::testing::AssertionResult near(Rgb got, Rgb want, int tol = 12) {
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                         << "," << want.g << "," << want.b << ")";
}

// A folder with the fixture art: a red bar 20 x 10 with its origin at the middle of its left
// edge, and a triangle pointing up.
struct TempDir {
    fs::path path;
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

const fs::path& art_dir() {
    static TempDir dir{[] {
        fs::path d = fs::temp_directory_path() / ("grimbeak_sdl_test_" + std::to_string(SDL_GetTicks64()) + "_" +
                                                  std::to_string(::getpid()));
        fs::create_directories(d);
        std::ofstream(d / "bar.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
                                        R"(<rect x="0" y="0" width="20" height="10" fill="#ff0000"/></svg>)";
        std::ofstream(d / "tri.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">)"
                                        R"(<path d="M10 0 L20 20 L0 20 Z" fill="#00ff00"/></svg>)";
        std::ofstream(d / "manifest.txt") << "sprite sdlFxBar 0 5 precise bar.svg\n"
                                             "sprite sdlFxTri 10 20 precise tri.svg\n";
        std::string err;
        EXPECT_TRUE(eng::SpriteStore::get().load_manifest((d / "manifest.txt").string(), err)) << err;
        return d;
    }()};
    return dir.path;
}

class SdlFxBlock : public eng::Instance {};
class SdlFxLabel : public eng::Instance {
public:
    void draw(eng::Canvas& c) override {
        c.set_font("fntTest");
        c.set_color(eng::Color{255, 230, 0});
        c.set_halign(eng::HAlign::Center);
        c.set_valign(eng::VAlign::Middle);
        c.text(x, y, "Hop!", 1, 1, 0, -1, -1);
    }
};

const eng::Kind* block_kind() {
    art_dir();
    auto& r = eng::Registry::get();
    r.add<SdlFxBlock>({.name = "sdlFxBlock", .sprite = "sdlFxBar"});
    r.add<SdlFxLabel>({.name = "sdlFxLabel"});
    r.link();
    return eng::kind_of<SdlFxBlock>();
}

std::string out_png(const std::string& name) { return (art_dir() / name).string(); }

// Runs one step of a room into an offscreen output and saves it.
// `max_pixels` > 0 caps the drawing size as a window does.
void render(eng::RoomDef room, int out_w, int out_h, const std::string& png,
            const std::vector<eng::sdl::FontSpec>& fonts = {}, long max_pixels = 0) {
    eng::Engine e;
    std::string name = room.name;
    e.add_room(std::move(room));
    std::string err;
    auto off = eng::sdl::Offscreen::make(out_w, out_h, fonts, err);
    ASSERT_TRUE(off) << err;
    if (max_pixels > 0) dynamic_cast<eng::sdl::SdlCanvas&>(off->canvas()).set_max_pixels(max_pixels);
    e.set_display(out_w, out_h);
    e.set_canvas(&off->canvas());
    e.start(name);
    e.step();
    ASSERT_TRUE(off->save_png(png, err)) << err;
    e.set_canvas(nullptr);
}

// Where a room point of an unturned view at (0, 0) lands in an output.
struct Mapped { int x, y; };
Mapped to_output(double view_w, double view_h, int out_w, int out_h, double rx, double ry) {
    eng::ViewFit f = eng::fit_view(view_w, view_h, out_w, out_h);
    return {int(std::lround(f.off_x + rx * f.scale)), int(std::lround(f.off_y + ry * f.scale))};
}

TEST(SdlFrontend, SpriteScaledRotatedAndHalfTransparentAtTheOutputScale) {
    const eng::Kind* k = block_kind();
    eng::RoomDef room;
    room.name = "sdlSprite";
    room.width = room.height = 200;
    room.clear_color = eng::Color{0, 0, 255};
    room.creation = [k](eng::Engine& e) {
        eng::Instance* i = e.create(k, 100, 100);
        i->image_xscale = 2;
        i->image_yscale = 2;
        i->image_angle = 90;  // counter-clockwise: the bar now points up from its origin
        i->image_alpha = 0.5;
    };
    std::string png = out_png("sprite.png");
    render(room, 400, 400, png);  // nearly two output pixels per room pixel
    Picture p(png);
    ASSERT_TRUE(p.ok());
    auto at = [&](double rx, double ry) {
        Mapped m = to_output(200, 200, 400, 400, rx, ry);
        return p.at(m.x, m.y);
    };
    // the bar covers room x 90..110, y 60..100
    Rgb half{128, 0, 128};
    EXPECT_TRUE(near(at(100, 80), half));
    EXPECT_TRUE(near(at(91.5, 61.5), half));
    EXPECT_TRUE(near(at(108.5, 98.5), half));
    Rgb blue{0, 0, 255};
    EXPECT_TRUE(near(at(100, 58), blue));    // beyond its tip
    EXPECT_TRUE(near(at(100, 102), blue));   // below the origin
    EXPECT_TRUE(near(at(88, 80), blue));     // beside it
    EXPECT_TRUE(near(at(112, 80), blue));
    EXPECT_TRUE(near(at(115, 97.5), blue));  // where the unturned bar would be
}

// On a room change a memory-tight front end lets the art of the rooms left behind go, but keeps
// what the new room drew or had made ready for it.
TEST(SdlFrontend, ReleasingUnusedArtKeepsWhatTheNewRoomPrepared) {
    const eng::Kind* k = block_kind();
    eng::Engine e;
    eng::RoomDef one;
    one.name = "sdlRelOne";
    one.width = one.height = 100;
    one.creation = [k](eng::Engine& en) { en.create(k, 50, 50); };
    eng::RoomDef two;
    two.name = "sdlRelTwo";
    two.width = two.height = 100;
    e.add_room(std::move(one));
    e.add_room(std::move(two));
    std::string err;
    auto off = eng::sdl::Offscreen::make(100, 100, {}, err);
    ASSERT_TRUE(off) << err;
    auto& c = dynamic_cast<eng::sdl::SdlCanvas&>(off->canvas());
    e.set_display(100, 100);
    e.set_canvas(&c);
    e.start("sdlRelOne");
    c.set_room("sdlRelOne");
    e.step();  // draws the bar
    ASSERT_EQ(c.stats().sprite_textures, 1u);
    e.goto_room("sdlRelTwo");
    e.step();
    c.set_room("sdlRelTwo");
    c.prepare(*eng::SpriteStore::get().find("sdlFxTri"));  // made ready for the new room, not drawn yet
    for (int i = 0; i < 4; ++i) e.step();
    c.release_unused(2);
    EXPECT_EQ(c.stats().sprite_textures, 1u);  // the triangle stays, the bar went
    e.set_canvas(nullptr);
}

TEST(SdlFrontend, ViewFitsInsideTheSafeMarginAndTheClearColourFillsTheRest) {
    eng::RoomDef room;
    room.name = "sdlFill";
    room.width = 1200;
    room.height = 640;
    room.clear_color = eng::Color{0, 200, 0};
    std::string png = out_png("fill.png");
    render(room, 600, 600, png);
    Picture p(png);
    ASSERT_TRUE(p.ok());
    // no bars: every edge of the square output shows the room's clear colour
    Rgb green{0, 200, 0};
    for (int x : {0, 300, 599})
        for (int y : {0, 140, 300, 460, 599}) EXPECT_TRUE(near(p.at(x, y), green, 0)) << x << "," << y;
}

// A backdrop drawn wider and taller than its room: 300 x 200 with its origin 50 px in from the left
// and the top, so that it reaches 50 room px beyond every edge of a 200 x 100 room. Blue, red,
// yellow from left to right.
void wide_backdrop() {
    static bool done = false;
    if (done) return;
    done = true;
    art_dir();
    std::ofstream(art_dir() / "wide.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200" viewBox="0 0 300 200">)"
           R"(<rect x="0" y="0" width="50" height="200" fill="#0000ff"/>)"
           R"(<rect x="50" y="0" width="200" height="200" fill="#ff0000"/>)"
           R"(<rect x="250" y="0" width="50" height="200" fill="#ffff00"/></svg>)";
    std::ofstream(art_dir() / "wide.txt") << "background sdlFxWide 50 50 none wide.svg\n";
    std::string err;
    EXPECT_TRUE(eng::SpriteStore::get().load_manifest((art_dir() / "wide.txt").string(), err)) << err;
}

// The level select's row moving on from one entry to another: the art made ready for the room
// no longer next goes, but not what the room still next or the room being drawn needs.
TEST(SdlFrontend, ARoomNoLongerNextLetsGoOfTheArtMadeReadyForIt) {
    const eng::Kind* k = block_kind();
    eng::Engine e;
    eng::RoomDef here;
    here.name = "sdlHere";
    here.width = here.height = 100;
    here.creation = [k](eng::Engine& en) { en.create(k, 50, 50); };  // draws the bar
    e.add_room(std::move(here));
    std::string err;
    auto off = eng::sdl::Offscreen::make(100, 100, {}, err);
    ASSERT_TRUE(off) << err;
    auto& c = dynamic_cast<eng::sdl::SdlCanvas&>(off->canvas());
    e.set_display(100, 100);
    e.set_canvas(&c);
    e.start("sdlHere");
    c.set_room("sdlHere");
    e.step();
    std::unique_ptr<eng::Tasks> tasks = eng::make_inline_tasks();
    const eng::Sprite* bar = eng::SpriteStore::get().find("sdlFxBar");
    const eng::Sprite* tri = eng::SpriteStore::get().find("sdlFxTri");
    wide_backdrop();
    const eng::Sprite* wide = eng::SpriteStore::get().find("sdlFxWide");
    // "one" would draw the bar and the triangle, "two" the triangle and the wide picture
    const double scale = c.scale_for_view(100, 100);
    c.set_preparing("one");
    c.prepare_async(*bar, *tasks, scale);
    c.prepare_async(*tri, *tasks, scale);
    c.set_preparing("two");
    c.prepare_async(*tri, *tasks, scale);
    c.prepare_async(*wide, *tasks, scale);
    c.set_preparing("");
    tasks->finish();
    for (int i = 0; i < 4; ++i) e.step();
    const size_t all = c.stats().sprite_textures;
    ASSERT_EQ(all, 3u);
    c.let_go_of("two", {"one", "sdlHere"});
    EXPECT_EQ(c.stats().sprite_textures, 2u);  // the wide picture went; the triangle is still one's
    c.let_go_of("one", {"sdlHere"});
    EXPECT_EQ(c.stats().sprite_textures, 1u);  // the bar stays: this room draws it
    e.step();
    EXPECT_EQ(c.stats().sprite_textures, 1u);
    e.set_canvas(nullptr);
}

TEST(SdlFrontend, WideBackdropReachesBeyondTheRoomFromItsOrigin) {
    wide_backdrop();
    eng::RoomDef room;
    room.name = "sdlWide";
    room.width = 200;
    room.height = 100;
    room.clear_color = eng::Color{0, 200, 0};
    room.backdrops.push_back({.sprite = "sdlFxWide"});
    std::string png = out_png("wide.png");
    render(room, 800, 200, png);
    Picture p(png);
    ASSERT_TRUE(p.ok());
    auto at = [&](double rx) {
        Mapped m = to_output(200, 100, 800, 200, rx, 50);
        return p.at(m.x, m.y);
    };
    EXPECT_TRUE(near(at(-25), Rgb{0, 0, 255}, 0));
    EXPECT_TRUE(near(at(5), Rgb{255, 0, 0}, 0));
    EXPECT_TRUE(near(at(195), Rgb{255, 0, 0}, 0));
    EXPECT_TRUE(near(at(225), Rgb{255, 255, 0}, 0));
    EXPECT_TRUE(near(at(-60), Rgb{0, 200, 0}, 0));  // beyond the picture: the clear colour
}

// A scene whose edges round to one pixel more or less than its raster (the view's place on the
// output is not a whole pixel) still covers exactly its part of the output, to its last column
// and row, with its surroundings beyond: the frame copies the raster as it is instead of
// stretching it.
TEST(SdlFrontend, ASceneCoversItsWholePixelsWhateverItsEdgesRoundTo) {
    art_dir();
    std::ofstream(art_dir() / "scene.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)"
           R"(<rect x="0" y="0" width="200" height="100" fill="#ff0000"/></svg>)";
    std::ofstream(art_dir() / "scene_around.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200" viewBox="-100 -50 400 200">)"
           R"(<rect x="-100" y="-50" width="400" height="200" fill="#0000ff"/></svg>)";
    std::ofstream(art_dir() / "scene.txt") << "background sdlFxScene 0 0 none scene.svg around=scene_around.svg\n";
    std::string err;
    ASSERT_TRUE(eng::SpriteStore::get().load_manifest((art_dir() / "scene.txt").string(), err)) << err;
    for (int w = 301; w <= 317; ++w) {
        const int h = 233;  // taller than the room's shape: the scene is centred with a fractional offset
        SCOPED_TRACE(w);
        eng::RoomDef room;
        room.name = "sdlScene" + std::to_string(w);
        room.width = 200;
        room.height = 100;
        room.clear_color = eng::Color{0, 200, 0};
        room.backdrops.push_back({.sprite = "sdlFxScene"});
        const std::string png = out_png("scene.png");
        render(room, w, h, png);
        Picture p(png);
        ASSERT_TRUE(p.ok());
        const eng::ViewFit f = eng::fit_view(200, 100, w, h);
        const int x0 = int(std::floor(f.off_x + 0.5)), x1 = int(std::floor(f.off_x + 200 * f.scale + 0.5));
        const int y0 = int(std::floor(f.off_y + 0.5)), y1 = int(std::floor(f.off_y + 100 * f.scale + 0.5));
        const Rgb red{255, 0, 0}, green{0, 0, 255};  // the scene, its surroundings
        for (int x : {x0, (x0 + x1) / 2, x1 - 1}) {
            EXPECT_TRUE(near(p.at(x, y0), red, 0)) << x << "," << y0;
            EXPECT_TRUE(near(p.at(x, y1 - 1), red, 0)) << x << "," << y1 - 1;
            if (y0 > 0) {
                EXPECT_TRUE(near(p.at(x, y0 - 1), green, 0)) << x << "," << y0 - 1;
            }
            if (y1 < h) {
                EXPECT_TRUE(near(p.at(x, y1), green, 0)) << x << "," << y1;
            }
        }
        for (int y : {y0, (y0 + y1) / 2, y1 - 1}) {
            EXPECT_TRUE(near(p.at(x0, y), red, 0)) << x0 << "," << y;
            EXPECT_TRUE(near(p.at(x1 - 1, y), red, 0)) << x1 - 1 << "," << y;
        }
    }
}

// A flip-book page (a see-through picture wider than the display, drawn in pieces over the
// scene) keeps only the band of its pieces that shows, and draws it where the whole piece would.
TEST(SdlFrontend, AFlipBookPageKeepsOnlyWhatShowsOfItsPieces) {
    art_dir();
    std::ofstream(art_dir() / "band.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="100" viewBox="0 0 1000 100">)"
           R"(<rect x="0" y="40" width="1000" height="10" fill="#ff0000"/></svg>)";
    std::ofstream(art_dir() / "band.txt") << "background sdlFxBand 400 0 none band.svg\n";
    std::string err;
    ASSERT_TRUE(eng::SpriteStore::get().load_manifest((art_dir() / "band.txt").string(), err)) << err;
    eng::Engine e;
    eng::RoomDef room;
    room.name = "sdlBand";
    room.width = 200;
    room.height = 100;
    room.clear_color = eng::Color{0, 0, 255};
    room.backdrops.push_back({.sprite = "sdlFxBand"});
    e.add_room(std::move(room));
    auto off = eng::sdl::Offscreen::make(800, 200, {}, err);
    ASSERT_TRUE(off) << err;
    auto& c = dynamic_cast<eng::sdl::SdlCanvas&>(off->canvas());
    e.set_display(800, 200);
    e.set_canvas(&c);
    e.start("sdlBand");
    e.step();
    // the display shows 400 x 100 room px at 2 output px each: pieces of about 800 x 200 pixels,
    // of which a tenth shows
    EXPECT_LT(c.texture_bytes(), size_t(800 * 200 * 4) / 4);
    const std::string png = out_png("band.png");
    ASSERT_TRUE(off->save_png(png, err)) << err;
    e.set_canvas(nullptr);
    Picture p(png);
    ASSERT_TRUE(p.ok());
    for (double rx : {-90.0, 10.0, 190.0, 290.0}) {
        SCOPED_TRACE(rx);
        auto at = [&](double ry) {
            Mapped m = to_output(200, 100, 800, 200, rx, ry);
            return p.at(std::clamp(m.x, 0, 799), m.y);
        };
        EXPECT_TRUE(near(at(45), Rgb{255, 0, 0}, 0));
        EXPECT_TRUE(near(at(38), Rgb{0, 0, 255}, 0));
        EXPECT_TRUE(near(at(52), Rgb{0, 0, 255}, 0));
    }
}

// A turned view is enlarged to cover the output: no corner shows what is behind the picture,
// while an instance drawn fixed on the screen stays where it is unturned.
class SdlFxFixed : public eng::Instance {
public:
    void draw(eng::Canvas& c) override {
        c.set_color(eng::Color{255, 0, 255});
        c.rect(0, 0, 19, 9);
    }
};

TEST(SdlFrontend, TurnedViewCoversTheCornersAndFixedDrawingStaysUpright) {
    block_kind();
    eng::Registry::get().add<SdlFxFixed>({.name = "sdlFxFixed", .screen_fixed = true});
    eng::Registry::get().link();
    eng::RoomDef room;
    room.name = "sdlTurned";
    room.width = 200;
    room.height = 100;
    room.clear_color = eng::Color{0, 200, 0};
    wide_backdrop();
    room.backdrops.push_back({.sprite = "sdlFxWide"});  // red over the room, wider blue and yellow sides
    room.creation = [](eng::Engine& e) {
        e.view().angle = 5;
        e.create(eng::kind_of<SdlFxFixed>(), 0, 0);
    };
    std::string png = out_png("turned.png");
    render(room, 400, 200, png);
    Picture p(png);
    ASSERT_TRUE(p.ok());
    for (int x : {0, 399})
        for (int y : {0, 199}) {
            Rgb c = p.at(x, y);
            EXPECT_FALSE(c.g > 150 && c.r < 60 && c.b < 60) << "clear colour in the corner " << x << "," << y;
        }
    // the fixed rectangle covers room x 0..20, y 0..10 of the unturned view
    Mapped a = to_output(200, 100, 400, 200, 2, 2), b = to_output(200, 100, 400, 200, 18, 8);
    EXPECT_TRUE(near(p.at(a.x, a.y), Rgb{255, 0, 255}, 0));
    EXPECT_TRUE(near(p.at(b.x, b.y), Rgb{255, 0, 255}, 0));
}

// While a shake swings through upright, the view stays enlarged for the angle it reaches, so the
// picture does not pump in and out; what is fixed on the screen is not enlarged.
TEST(SdlFrontend, UprightMomentOfAShakeStaysEnlarged) {
    block_kind();
    eng::Registry::get().add<SdlFxFixed>({.name = "sdlFxFixed", .screen_fixed = true});
    eng::Registry::get().link();
    eng::RoomDef room;
    room.name = "sdlReach";
    room.width = 200;
    room.height = 100;
    room.clear_color = eng::Color{0, 200, 0};
    wide_backdrop();
    room.backdrops.push_back({.sprite = "sdlFxWide"});
    room.creation = [](eng::Engine& e) {
        e.view().turn_reach = 5;
        e.create(eng::kind_of<SdlFxFixed>(), 0, 0);
    };
    std::string png = out_png("reach.png");
    render(room, 400, 200, png);
    Picture p(png);
    ASSERT_TRUE(p.ok());
    // unenlarged, room x -3 is the blue side; enlarged about the centre, that pixel shows the red room
    Mapped m = to_output(200, 100, 400, 200, -3, 50);
    EXPECT_TRUE(near(p.at(m.x, m.y), Rgb{255, 0, 0}, 0));
    Mapped a = to_output(200, 100, 400, 200, 2, 2), b = to_output(200, 100, 400, 200, 18, 8);
    EXPECT_TRUE(near(p.at(a.x, a.y), Rgb{255, 0, 255}, 0));
    EXPECT_TRUE(near(p.at(b.x, b.y), Rgb{255, 0, 255}, 0));
}

TEST(SdlFrontend, TextDrawsInItsColourAlignedOnItsPoint) {
    block_kind();
    eng::RoomDef room;
    room.name = "sdlText";
    room.width = 300;
    room.height = 100;
    room.creation = [](eng::Engine& e) { e.create(eng::kind_of<SdlFxLabel>(), 150, 50); };
    std::string png = out_png("text.png");
    render(room, 600, 200, png, {{"fntTest", "DejaVu Sans", 32, true}});
    Picture p(png);
    ASSERT_TRUE(p.ok());
    int n = 0, l = p.w(), r = -1, t = p.h(), b = -1;
    for (int y = 0; y < p.h(); ++y)
        for (int x = 0; x < p.w(); ++x) {
            Rgb c = p.at(x, y);
            if (c.r > 200 && c.g > 180 && c.b < 60) {
                ++n;
                l = std::min(l, x); r = std::max(r, x); t = std::min(t, y); b = std::max(b, y);
            }
        }
    EXPECT_GT(n, 1500);  // "Hop!" at 64 output pixels
    // the block's box is centred on (150, 50) room = (300, 100) output
    EXPECT_NEAR((l + r) / 2.0, 300, 6);
    EXPECT_NEAR((t + b) / 2.0, 100, 14);
    EXPECT_GT(b - t, 36);  // drawn at the output scale, not at room size
}

TEST(SdlFrontend, MissingFontIsReportedAndDrawingStillWorks) {
    std::string err;
    EXPECT_TRUE(eng::sdl::check_fonts({{"fntTest", "DejaVu Sans", 20}}, err)) << err;
    std::vector<eng::sdl::FontSpec> bad{{"fntGone", "No Such Family Grimbeak", 20}};
    EXPECT_FALSE(eng::sdl::check_fonts(bad, err));
    EXPECT_NE(err.find("fntGone"), std::string::npos);
    EXPECT_EQ(err.find('\n'), std::string::npos);
    auto off = eng::sdl::Offscreen::make(100, 50, bad, err);
    ASSERT_TRUE(off);
    eng::View v;
    v.w = 100;
    v.h = 50;
    off->canvas().begin(v, eng::c_black);
    off->canvas().set_font("fntGone");
    off->canvas().text(5, 5, "ok", 1, 1, 0, -1, -1);
    off->canvas().set_font("unknown name");
    off->canvas().text(5, 25, "ok", 1, 1, 0, -1, -1);
    EXPECT_GT(off->canvas().text_width("ok"), 0);
    off->canvas().end();
}

TEST(SdlFrontend, MaskComesFromTheSvgShape) {
    art_dir();
    eng::sdl::install_svg_mask_loader();
    std::string err;
    EXPECT_TRUE(eng::sdl::validate_sprites(err)) << err;
    const eng::Sprite* s = eng::SpriteStore::get().find("sdlFxTri");
    ASSERT_TRUE(s);
    const eng::Mask& m = s->mask(0);
    eng::SpriteStore::get().set_alpha_loader(nullptr);
    ASSERT_TRUE(m.precise);
    EXPECT_EQ(m.w, 20);
    EXPECT_EQ(m.h, 20);
    EXPECT_TRUE(m.at(10, 2));    // the tip
    EXPECT_TRUE(m.at(10, 10));
    EXPECT_TRUE(m.at(1, 19));    // the base corners
    EXPECT_TRUE(m.at(18, 19));
    EXPECT_FALSE(m.at(2, 2));    // beside the tip
    EXPECT_FALSE(m.at(17, 2));
    EXPECT_FALSE(m.at(3, 12));   // outside the left edge (x < 10 - y/2)
    EXPECT_LE(m.top, 1);  // the very tip covers less than half a pixel
    EXPECT_EQ(m.bottom, 19);
}

// A sine tone of `seconds` at 44100 Hz, stereo, peaking at `level` of full scale.
eng::sdl::Sound test_tone(double hz, double seconds, double level = 0.275) {
    eng::sdl::Sound s;
    const size_t n = size_t(seconds * s.rate);
    s.samples.resize(n * 2);
    for (size_t i = 0; i < n; ++i)
        s.samples[2 * i] = s.samples[2 * i + 1] =
            static_cast<int16_t>(std::lround(level * 32767 * std::sin(2 * std::numbers::pi * hz * double(i) / s.rate)));
    return s;
}

TEST(SdlFrontend, TestToneAndSilentFallback) {
    eng::sdl::Sound s = test_tone(440, 0.5);
    EXPECT_EQ(s.samples.size(), size_t(44100));
    EXPECT_NEAR(s.seconds(), 0.5, 1e-9);
    std::map<std::string, eng::sdl::Sound> sounds;
    sounds["sndBeep"] = s;
    eng::sdl::SdlAudio audio(std::move(sounds));  // the dummy driver, or no device: it works either way
    audio.play("sndBeep", false);
    EXPECT_TRUE(audio.is_playing("sndBeep"));
    audio.stop("sndBeep");
    EXPECT_FALSE(audio.is_playing("sndBeep"));
    audio.play("sndBeep", true);
    audio.pause(true);
    audio.pause(false);
    audio.stop_all();
    EXPECT_FALSE(audio.is_playing("sndBeep"));
}

}  // namespace

namespace {

// The music is turned down while a ducking effect sounds, further while two do, and comes back
// once they have ended; effects that do not duck, and the music itself, leave it alone.
TEST(SdlFrontend, TheMusicDucksUnderEffectsAndComesBack) {
    std::map<std::string, eng::sdl::Sound> sounds;
    sounds["sndSong"] = test_tone(220, 2.0);
    sounds["sndBig"] = test_tone(660, 0.2);
    sounds["sndSmall"] = test_tone(880, 0.1);
    sounds["sndPlain"] = test_tone(440, 0.1);
    eng::sdl::SdlAudio audio(std::move(sounds));  // with or without a device
    audio.set_duck("sndBig", 0.35);
    audio.set_duck("sndSmall", 0.5);
    audio.play_music("sndSong", true);
    audio.advance(1.0 / 30);
    EXPECT_DOUBLE_EQ(audio.music_gain_target(), 1.0);
    audio.play("sndPlain", false);
    EXPECT_DOUBLE_EQ(audio.music_gain_target(), 1.0);
    audio.play("sndBig", false);
    EXPECT_NEAR(audio.music_gain_target(), 0.35, 1e-6);
    audio.play("sndSmall", false);
    EXPECT_NEAR(audio.music_gain_target(), 0.2, 1e-6);  // 0.35 x 0.5, held at the deepest dip
    // the small one stops first: the dip is the big one's alone
    audio.stop("sndSmall");
    audio.advance(1.0 / 30);
    EXPECT_TRUE(audio.is_playing("sndBig"));
    EXPECT_NEAR(audio.music_gain_target(), 0.35, 1e-6);
    // then the big one ends by itself (on a device in real time: waited for, however busy the
    // machine, within a generous limit)
    for (int i = 0; i < 2000 && audio.is_playing("sndBig"); ++i) {
        audio.advance(1.0 / 30);
        if (audio.device_open()) SDL_Delay(5);
    }
    EXPECT_FALSE(audio.is_playing("sndBig"));
    audio.advance(1.0 / 30);
    EXPECT_DOUBLE_EQ(audio.music_gain_target(), 1.0);
    EXPECT_TRUE(audio.is_playing("sndSong"));
    audio.stop_all();
}

// Loud effects together are turned down just enough that their peaks and the ducked music's
// cannot add up to full scale; one quiet effect is left as it is.
TEST(SdlFrontend, EffectsSoundingTogetherAreTurnedDownBeforeTheyCouldClip) {
    std::map<std::string, eng::sdl::Sound> sounds;
    sounds["sndSong"] = test_tone(220, 3.0, 0.7);
    sounds["sndA"] = test_tone(660, 1.0, 0.7);
    sounds["sndB"] = test_tone(770, 1.0, 0.7);
    sounds["sndQuiet"] = test_tone(880, 1.0, 0.2);
    eng::sdl::SdlAudio audio(std::move(sounds));
    for (const char* n : {"sndA", "sndB", "sndQuiet"}) audio.set_duck(n, 0.5);
    audio.play_music("sndSong", true);
    audio.play("sndQuiet", false);
    EXPECT_DOUBLE_EQ(audio.effects_gain(), 1.0);
    audio.stop("sndQuiet");
    for (const auto& playing : std::vector<std::vector<const char*>>{{"sndA"}, {"sndA", "sndB"}, {"sndA", "sndB", "sndQuiet"}}) {
        double peaks = 0;
        for (const char* n : playing) {
            audio.play(n, false);
            peaks += std::string(n) == "sndQuiet" ? 0.2 : 0.7;
        }
        SCOPED_TRACE(playing.size());
        EXPECT_LT(audio.effects_gain(), 1.0);
        EXPECT_LE(peaks * audio.effects_gain() + 0.7 * audio.music_gain_target(), 0.981);
        EXPECT_GT(peaks * audio.effects_gain() + 0.7 * audio.music_gain_target(), 0.95);  // no more than needed
    }
    audio.stop_all();
}

}  // namespace

namespace {

// The drawing-size cap: a frame on a larger output is drawn at about the capped size, in the
// output's shape, and scaled up once; what is fixed on the screen is drawn at the output's size.
TEST(SdlFrontend, DrawingSizeIsCappedInTheOutputsShape) {
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(surf);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surf);
    ASSERT_TRUE(r);
    {
        eng::sdl::SdlCanvas c(r, {});
        struct Case { long cap; int w, h, want_w, want_h; };
        const Case cases[] = {
            {0, 3840, 2160, 3840, 2160},            // no cap
            {1920L * 1080, 1280, 720, 1280, 720},   // below the cap: the output's own size
            {1920L * 1080, 1920, 1080, 1920, 1080}, // at the cap
            {1920L * 1080, 3840, 2160, 1920, 1080},
            {1920L * 1080, 2400, 1080, 2146, 965},  // a phone's shape keeps its shape
            {1920L * 1080, 2532, 1170, 2118, 978},
        };
        for (const Case& k : cases) {
            c.set_max_pixels(k.cap);
            int w = 0, h = 0;
            c.drawing_size(k.w, k.h, w, h);
            EXPECT_EQ(w, k.want_w) << k.w << "x" << k.h;
            EXPECT_EQ(h, k.want_h) << k.w << "x" << k.h;
            EXPECT_LE(double(w) * h, k.cap > 0 ? double(k.cap) : 1e18);
            EXPECT_NEAR(double(w) / h, double(k.w) / k.h, 0.01);
        }
        // the art for the next room is made at the capped scale too
        c.set_max_pixels(16 * 16);
        EXPECT_NEAR(c.scale_for_view(64, 64), eng::fit_view(64, 64, 16, 16).scale, 1e-9);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surf);
}

TEST(SdlFrontend, CappedFrameShowsTheRoomScaledUpAndFixedDrawingAtFullSize) {
    block_kind();
    eng::Registry::get().add<SdlFxFixed>({.name = "sdlFxFixed", .screen_fixed = true});
    eng::Registry::get().link();
    wide_backdrop();
    for (double angle : {0.0, 5.0}) {
        eng::RoomDef room;
        room.name = angle == 0 ? "sdlCapped" : "sdlCappedTurned";
        room.width = 200;
        room.height = 100;
        room.clear_color = eng::Color{0, 200, 0};
        room.backdrops.push_back({.sprite = "sdlFxWide"});
        room.creation = [angle](eng::Engine& e) {
            e.view().angle = angle;
            e.create(eng::kind_of<SdlFxFixed>(), 0, 0);
        };
        std::string png = out_png(room.name + ".png");
        render(room, 800, 400, png, {}, 200 * 100);  // drawn at 200 x 100, shown at 800 x 400
        Picture p(png);
        ASSERT_TRUE(p.ok());
        ASSERT_EQ(p.w(), 800);
        ASSERT_EQ(p.h(), 400);
        // the room fills the output as it would uncapped; no corner is left undrawn
        for (int x : {0, 799})
            for (int y : {0, 399}) {
                Rgb c = p.at(x, y);
                EXPECT_FALSE(c.r < 30 && c.g < 30 && c.b < 30) << "nothing drawn at " << x << "," << y;
            }
        Mapped mid = to_output(200, 100, 800, 400, 100, 50);
        EXPECT_TRUE(near(p.at(mid.x, mid.y), Rgb{255, 0, 0}, 20));
        // the fixed rectangle (room x 0..20, y 0..10) has the output's own sharp edge: a pixel
        // inside it is fully magenta, one pixel outside it not magenta at all
        Mapped in = to_output(200, 100, 800, 400, 19.4, 5), out = to_output(200, 100, 800, 400, 20.6, 5);
        EXPECT_TRUE(near(p.at(in.x, in.y), Rgb{255, 0, 255}, 0)) << angle;
        Rgb o = p.at(out.x, out.y);
        EXPECT_FALSE(o.r > 200 && o.b > 200) << angle;
    }
}

}  // namespace

namespace {

// A big picture whose raster is still being made: the quarter-size stand-in made first is shown
// scaled up, and the frame counts as complete; once the full raster is there it is used.
TEST(SdlFrontend, ABigPictureStillInTheMakingShowsItsStandIn) {
    art_dir();
    std::ofstream(art_dir() / "big.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="800" height="400" viewBox="0 0 800 400">)"
                                            R"(<rect x="0" y="0" width="800" height="400" fill="#0000ff"/></svg>)";
    std::ofstream(art_dir() / "big.txt") << "sprite sdlFxBig 0 0 rect big.svg\n";
    std::string err;
    ASSERT_TRUE(eng::SpriteStore::get().load_manifest((art_dir() / "big.txt").string(), err)) << err;
    const eng::Sprite* big = eng::SpriteStore::get().find("sdlFxBig");
    ASSERT_TRUE(big);
    auto off = eng::sdl::Offscreen::make(800, 400, {}, err);
    ASSERT_TRUE(off) << err;
    auto& c = dynamic_cast<eng::sdl::SdlCanvas&>(off->canvas());
    std::unique_ptr<eng::Tasks> tasks = eng::make_inline_tasks();
    eng::View view;
    view.w = 800;
    view.h = 400;
    auto frame = [&] {
        c.allow_incomplete(true);
        c.begin(view, eng::Color{0, 200, 0});
        c.sprite(*big, 0, 0, 0, 1, 1, 0, eng::c_white, 1);
        c.end();
    };
    frame();  // the output's size is known from the first frame on
    c.drop_textures();
    c.prepare_async(*big, *tasks, c.scale_for_view(800, 400));
    ASSERT_EQ(tasks->pending(), 3);  // the stand-in, then the full raster in two bands of rows
    tasks->poll(0);                  // one slice: the stand-in only
    ASSERT_EQ(tasks->pending(), 2);
    frame();
    EXPECT_FALSE(c.incomplete());
    EXPECT_EQ(c.stats().stand_ins, 1);
    const std::string png = out_png("standin.png");
    ASSERT_TRUE(off->save_png(png, err)) << err;
    {
        Picture p(png);
        ASSERT_TRUE(p.ok());
        Mapped m = to_output(800, 400, 800, 400, 400, 200);
        EXPECT_TRUE(near(p.at(m.x, m.y), Rgb{0, 0, 255}, 8));  // the picture, not the clear colour
    }
    tasks->finish();
    frame();
    EXPECT_FALSE(c.incomplete());
    EXPECT_EQ(c.stats().stand_ins, 1);  // the full raster now
}

}  // namespace

namespace {

// The next room's backdrops are made ready before its first frame: working out that frame posts
// the rasters it will need, and the frame itself then makes none.
// A hidden layer (a flip-book's later pages, shown by an animator) is made ready as well.
TEST(SdlFrontend, TheNextRoomsBackdropsAreMadeBeforeItsFirstFrame) {
  for (const bool visible : {true, false}) {
    SCOPED_TRACE(visible);
    wide_backdrop();
    std::string err;
    auto off = eng::sdl::Offscreen::make(800, 200, {}, err);
    ASSERT_TRUE(off) << err;
    auto& c = dynamic_cast<eng::sdl::SdlCanvas&>(off->canvas());
    std::unique_ptr<eng::Tasks> tasks = eng::make_inline_tasks();
    std::vector<eng::BackdropLayer> layers{{.sprite = "sdlFxWide", .visible = visible}};
    c.prepare_backdrops_async(layers, 200, 100, 200, 100, *tasks);
    EXPECT_GE(tasks->pending(), 1);
    EXPECT_EQ(c.stats().rasterized, 0);  // posted, not made on the spot
    tasks->finish();
    const long made = c.stats().rasterized;
    EXPECT_GE(made, 1);
    eng::View view;
    view.w = 200;
    view.h = 100;
    c.set_room_size(200, 100);
    c.begin(view, eng::Color{0, 200, 0});
    c.background(*eng::SpriteStore::get().find("sdlFxWide"), 0, 0, false, false, 1);
    c.end();
    EXPECT_EQ(c.stats().rasterized, made);  // the frame found them all ready
    EXPECT_EQ(c.stats().sprite_textures, size_t(made));
  }
}

}  // namespace

namespace {

// Without threads a big scene or picture is rasterized in bands of rows, one piece of work each, so
// that no single slice between two frames makes the whole picture; the bands put together are the
// picture made in one piece.
TEST(SdlFrontend, ABigSceneIsMadeInBandsWithoutThreadsAndLooksAsMadeInOnePiece) {
    art_dir();
    std::ofstream(art_dir() / "bands.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="500" viewBox="0 0 1000 500">)"
           R"(<rect x="0" y="0" width="1000" height="500" fill="#203080"/>)"
           R"(<circle cx="500" cy="250" r="237.3" fill="#e04020"/>)"
           R"(<path d="M0 10 L1000 490 L1000 470 L0 30 Z" fill="#f0e060"/></svg>)";
    std::ofstream(art_dir() / "bands_around.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="1000" viewBox="-500 -250 2000 1000">)"
           R"(<rect x="-500" y="-250" width="2000" height="1000" fill="#203080"/></svg>)";
    // the same picture with its own box elsewhere, as a plain picture
    std::ofstream(art_dir() / "bands_plain.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="500" viewBox="-100 -50 1000 500">)"
           R"svg(<g transform="translate(-100,-50)"><rect x="0" y="0" width="1000" height="500" fill="#203080"/>)svg"
           R"(<circle cx="500" cy="250" r="237.3" fill="#e04020"/>)"
           R"(<path d="M0 10 L1000 490 L1000 470 L0 30 Z" fill="#f0e060"/></g></svg>)";
    std::ofstream(art_dir() / "bands.txt") << "background sdlFxBands 0 0 none bands.svg around=bands_around.svg\n"
                                              "sprite sdlFxBandsPlain 0 0 none bands_plain.svg\n";
    std::string err;
    ASSERT_TRUE(eng::SpriteStore::get().load_manifest((art_dir() / "bands.txt").string(), err)) << err;
    for (const char* id : {"sdlFxBands", "sdlFxBandsPlain"}) {
        SCOPED_TRACE(id);
        const eng::Sprite* scene = eng::SpriteStore::get().find(id);
        ASSERT_TRUE(scene);
        eng::View view;
        view.w = 1000;
        view.h = 500;
        auto shot = [&](eng::Tasks* tasks, const std::string& name) {
            auto off = eng::sdl::Offscreen::make(1000, 500, {}, err);
            EXPECT_TRUE(off) << err;
            auto& c = dynamic_cast<eng::sdl::SdlCanvas&>(off->canvas());
            auto frame = [&] {
                c.allow_incomplete(tasks != nullptr);
                c.begin(view, eng::Color{0, 200, 0});
                c.sprite(*scene, 0, 0, 0, 1, 1, 0, eng::c_white, 1);
                c.end();
            };
            frame();
            if (tasks) {
                c.drop_textures();
                c.prepare_async(*scene, *tasks, c.scale_for_view(1000, 500));
                // a quarter-size stand-in, then the scene's 500,000 pixels in bands
                EXPECT_GE(tasks->pending(), 4);
                int slices = 0;
                while (tasks->pending() > 0) {
                    tasks->poll(0);  // one piece of work
                    ++slices;
                    if (tasks->pending() > 0) {
                        EXPECT_EQ(c.stats().sprite_textures, 1u) << "the scene was there after " << slices << " slices";
                    }
                }
                EXPECT_GE(slices, 4);
                frame();
                EXPECT_FALSE(c.incomplete());
            }
            const std::string png = out_png(name);
            EXPECT_TRUE(off->save_png(png, err)) << err;
            return png;
        };
        std::unique_ptr<eng::Tasks> inline_tasks = eng::make_inline_tasks();
        Picture banded(shot(inline_tasks.get(), std::string(id) + "_inline.png")), whole(shot(nullptr, std::string(id) + "_whole.png"));
        ASSERT_TRUE(banded.ok() && whole.ok());
        // the rasterizer steps along an edge from where it enters the raster, so a long slanted edge
        // may sit a fraction of a pixel apart in a band: its pixels differ there, nothing else does
        double sum = 0;
        long far = 0;
        for (int y = 0; y < whole.h(); ++y)
            for (int x = 0; x < whole.w(); ++x) {
                Rgb a = banded.at(x, y), b = whole.at(x, y);
                const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                sum += d;
                far += d > 40;
            }
        const double pixels = double(whole.w()) * whole.h();
        EXPECT_LT(sum / pixels, 0.5);
        EXPECT_LT(double(far) / pixels, 0.002);
    }
}

}  // namespace

namespace {

// Without threads, a frame that may wait no longer for a big raster still coming in bands never
// makes it in one piece: within its raster budget it shows a quarter-size one (made first, when
// there is nothing to stand in) and makes the raster's next bands itself in the frames after; past the budget it stays incomplete (the window keeps the
// last frame up); with the spreading off (a screenshot's last frame) it makes the raster whole.
// The raster finished band by band in the draws looks as the one made in one piece.
TEST(SdlFrontend, AFrameThatMayNotWaitShowsAStandInWhileTheBandsGoOn) {
    art_dir();
    std::ofstream(art_dir() / "spread.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="500" viewBox="0 0 1000 500">)"
           R"(<rect x="0" y="0" width="1000" height="500" fill="#203080"/>)"
           R"(<circle cx="500" cy="250" r="237.3" fill="#e04020"/>)"
           R"(<path d="M0 10 L1000 490 L1000 470 L0 30 Z" fill="#f0e060"/></svg>)";
    std::ofstream(art_dir() / "spread.txt") << "sprite sdlFxSpread 0 0 none spread.svg\n";
    std::string err;
    ASSERT_TRUE(eng::SpriteStore::get().load_manifest((art_dir() / "spread.txt").string(), err)) << err;
    const eng::Sprite* scene = eng::SpriteStore::get().find("sdlFxSpread");
    ASSERT_TRUE(scene);
    eng::View view;
    view.w = 1000;
    view.h = 500;
    struct Case {
        const char* name;
        bool spread;
        double budget_ms;
        bool prepared = true;  // made ready in the background first
        bool after_held = false;  // the frame before the handing over was held back
    };
    for (const Case& k : {Case{"within the budget", true, 1e9}, Case{"past the budget", true, 0},
                          Case{"past the budget, after a frame held back", true, 0, true, true},
                          Case{"spreading off", false, 1e9}, Case{"not made ready", true, 1e9, false}}) {
        SCOPED_TRACE(k.name);
        auto off = eng::sdl::Offscreen::make(1000, 500, {}, err);
        ASSERT_TRUE(off) << err;
        auto& c = dynamic_cast<eng::sdl::SdlCanvas&>(off->canvas());
        auto frame = [&] {
            c.begin(view, eng::Color{0, 200, 0});
            c.sprite(*scene, 0, 0, 0, 1, 1, 0, eng::c_white, 1);
            c.end();
        };
        frame();  // the output's size is known from the first frame on
        const double full_px = c.stats().drawn_px;  // made whole in that draw
        const std::string whole_png = out_png(std::string("spread_whole_") + (k.spread ? "on" : "off") + std::to_string(int(k.budget_ms > 0)) + ".png");
        ASSERT_TRUE(off->save_png(whole_png, err)) << err;
        c.drop_textures();
        std::unique_ptr<eng::Tasks> tasks = eng::make_inline_tasks();
        if (k.prepared) c.prepare_async(*scene, *tasks, c.scale_for_view(1000, 500));  // a quarter-size one, then bands
        c.spread_work(k.spread ? tasks.get() : nullptr);
        c.set_raster_budget_ms(k.budget_ms);
        c.allow_incomplete(false);  // may not wait
        const long made_before = c.stats().rasterized;
        const double px_before = c.stats().drawn_px;
        frame();
        if (!k.spread) {
            EXPECT_FALSE(c.incomplete());
            EXPECT_EQ(c.stats().rasterized, made_before + 1);  // the whole raster, in the draw
            EXPECT_EQ(c.stats().stand_ins, 0);
            tasks->finish();
            EXPECT_EQ(c.stats().warmed, 0);
            continue;
        }
        if (k.budget_ms == 0) {
            EXPECT_TRUE(c.incomplete());
            EXPECT_EQ(c.stats().rasterized, made_before);  // nothing made in the draw
            c.set_last_shown(!k.after_held);
            tasks->finish();
            // what was handed over between frames was drawn once out of sight as it came (the
            // quarter-size raster and the full one), and the frame shows none of that; after a
            // frame held back nothing is (drawing elsewhere would send the held frame's drawing,
            // still queued, to the screen)
            EXPECT_EQ(c.stats().handed, 2);
            EXPECT_EQ(c.stats().warmed, k.after_held ? 0 : 2);
            frame();
            EXPECT_FALSE(c.incomplete());
            const std::string png = out_png("spread_handed.png");
            ASSERT_TRUE(off->save_png(png, err)) << err;
            Picture handed(png), whole(whole_png);
            ASSERT_TRUE(handed.ok() && whole.ok());
            long far = 0;
            for (int y = 0; y < whole.h(); ++y)
                for (int x = 0; x < whole.w(); ++x) {
                    Rgb a = handed.at(x, y), b = whole.at(x, y);
                    far += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 40;
                }
            EXPECT_LT(double(far) / (double(whole.w()) * whole.h()), 0.002);
            continue;
        }
        // a quarter-size raster made and shown for the whole, and no band yet (the bands posted,
        // where nothing had been): the frame can be shown at once
        EXPECT_FALSE(c.incomplete());
        EXPECT_GE(tasks->pending(), 2);
        EXPECT_EQ(c.stats().stand_ins, 1);
        EXPECT_EQ(c.stats().sprite_textures, 1u);
        EXPECT_LE(c.stats().drawn_px - px_before, full_px / 16 + 1000);  // a band is not counted: only rasters
        {
            const std::string png = out_png("spread_standin.png");
            ASSERT_TRUE(off->save_png(png, err)) << err;
            Picture p(png);
            ASSERT_TRUE(p.ok());
            EXPECT_TRUE(near(p.at(500, 250), Rgb{0xe0, 0x40, 0x20}, 24));  // the picture, scaled up
        }
        // each later frame makes one band more; the last band finishes the raster
        int frames = 1;
        while (c.stats().sprite_textures < 2 && frames < 10) {
            frame();
            ++frames;
            EXPECT_FALSE(c.incomplete());
        }
        EXPECT_EQ(frames, 1 + int(std::ceil(full_px / (160.0 * 1024))));  // then one band a frame (bands of 160 K pixels)
        EXPECT_GE(frames, 3);
        const long stand_ins = c.stats().stand_ins;
        frame();
        EXPECT_EQ(c.stats().stand_ins, stand_ins);  // the full raster now
        const std::string png = out_png("spread_bands.png");
        ASSERT_TRUE(off->save_png(png, err)) << err;
        tasks->finish();  // the bands' own pieces of work find it done
        Picture banded(png), whole(whole_png);
        ASSERT_TRUE(banded.ok() && whole.ok());
        double sum = 0;
        long far = 0;
        for (int y = 0; y < whole.h(); ++y)
            for (int x = 0; x < whole.w(); ++x) {
                Rgb a = banded.at(x, y), b = whole.at(x, y);
                const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                sum += d;
                far += d > 40;
            }
        const double pixels = double(whole.w()) * whole.h();
        EXPECT_LT(sum / pixels, 0.5);
        EXPECT_LT(double(far) / pixels, 0.002);
    }
}

}  // namespace
