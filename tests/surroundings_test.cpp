// What every room shows around itself, at the screen shapes people hold: tablets at 4:3, monitors
// at 16:10, 16:9 and 21:9, phones at 19.5:9 and 20:9 (also at a phone's 2400 x 1080). Each room is drawn for real (levels mid-match,
// and once more with the view turned by a shake; the others as they open) and fails on
// - a pixel of the clear colour (the test paints it a colour no art uses);
// - a ground line that steps across the room's edge (levels and the tutorial): the rows just
//   outside the edge must line up with the rows just inside without any vertical shift;
// - a hairline running down the room's edge (a seam where scene and surroundings meet), or down
//   the ground where the ground piece meets its copies beside the room;
// - a strip beside the room that is the mirror image of the room's own edge strip: the strip
//   outside and the flipped strip inside, less their row and column means, correlate above
//   kMirrorLimit. Mirrored copies score about 1; side scenery drawn for the sides scores low.
// Set GRIMBEAK_SURROUNDINGS_SHOTS=DIR to keep every picture (DIR/ROOM_WxH.png) for looking at.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/clock.h"
#include "core/levels.h"
#include "core/solid.h"
#include "draw/fonts.h"
#include "engine/screen.h"
#include "engine/sdl/frontend.h"
#include "engine/sprite.h"
#include "story/opening.h"
#include "tests/game_fixture.h"

namespace {

constexpr eng::Color kMarker{255, 0, 254};
// Mirrored copies score 0.8 to 1 (today's mirrored scenery: up to 0.97 to 1.00 in every room but
// four); a symmetric pattern that runs on in step across the edge (the Colosseum's arcade) reaches
// about 0.65 without being a copy.
constexpr double kMirrorLimit = 0.75;
// A hairline down the room's edge in more than this share of its rows is a seam (today's mirrored
// scenery: 0.22 to 0.6 in most rooms; a paving joint that falls on the edge: about 0.15).
constexpr double kSeamLimit = 0.2;
// In the ground piece's band, where the piece meets its copies, the same art runs on across the edge:
// a hairline there in more than this share of the band's rows is a seam (the piece's half covered
// last column drawn over its copy, at 2400 x 1080: stadium 1.0, palace 0.62, ice 0.19; without it at
// most 0.03).
constexpr double kGroundSeamLimit = 0.1;

struct Shape { const char* name; int w, h; };
const Shape kShapes[] = {{"4:3", 1024, 768},    {"16:10", 1152, 720}, {"16:9", 1280, 720},
                         {"19.5:9", 1560, 720}, {"20:9", 1600, 720},  {"21:9", 1680, 720},
                         // a phone's own pixels: where a piece's edge falls within a pixel differs with the size
                         {"20:9 at 2400", 2400, 1080}};

// Backdrops still waiting for their hand-drawn surroundings: their rooms are drawn and their figures
// printed but not held against them, until the manifest names their surroundings. Empty once every
// room is done.
constexpr std::array<const char*, 0> kAwaitingSurroundings{};

bool awaiting(const std::string& backdrop) {
    for (const char* n : kAwaitingSurroundings)
        if (backdrop == n) return true;
    return false;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]; }
    double grey(int x, int y) const {
        const uint8_t* p = at(x, y);
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
};

// Correlation of two equally sized grey strips (w x h, row by row), each less its row means and
// its column means: bands that run straight across the edge (sky, a road, layers of ground) drop
// out, and what is left scores 1 for a mirror image, about 0 for unrelated drawings; 0 when plain.
double strip_correlation(std::vector<double> a, std::vector<double> b, int w, int h) {
    auto centre = [&](std::vector<double>& v) {
        std::vector<double> row(size_t(h), 0), col(size_t(w), 0);
        double all = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double p = v[size_t(y) * size_t(w) + size_t(x)];
                row[size_t(y)] += p / w;
                col[size_t(x)] += p / h;
                all += p / (double(w) * h);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) v[size_t(y) * size_t(w) + size_t(x)] += all - row[size_t(y)] - col[size_t(x)];
    };
    centre(a);
    centre(b);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    // strips with next to no drawing in them say nothing either way
    const double n = double(w) * double(h);
    if (aa / n < 4 || bb / n < 4) return 0;
    return ab / std::sqrt(aa * bb);
}

struct Figures {
    long clear = 0;
    double mirror[4] = {0, 0, 0, 0};  // left, right, top, bottom; 0 where the screen shows no strip
    int ground_shift[2] = {0, 0};     // left, right edge: the rows outside best match the inside shifted by this
    double seam[2] = {0, 0};          // left, right edge: the share of rows where a hairline runs down the edge
    double ground_seam[2] = {0, 0};   // the same in the ground piece's band, where it meets its copies
};

const char* const kSide[4] = {"left", "right", "top", "bottom"};

struct Surroundings : gt::GameTest {
    std::string dir;
    void SetUp() override {
        gt::GameTest::SetUp();
        dir = ::testing::TempDir() + "/grimbeak_surroundings_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void mark(const std::string& room) {
        eng::RoomDef r = *e.find_room(room);
        r.clear_color = kMarker;
        e.add_room(std::move(r));
    }

    // The next step drawn at the shape, as a picture (and kept when asked for).
    Picture draw(const Shape& s, const std::string& what, double angle = 0) {
        Picture pic;
        std::string err;
        auto off = eng::sdl::Offscreen::make(s.w, s.h, grimbeak::game_fonts(), err);
        EXPECT_TRUE(off) << err;
        if (!off) return pic;
        e.set_display(s.w, s.h);
        if (angle != 0) {
            e.view().angle = angle;
        } else {
            // upright: a stampede's own shake would turn the picture the edges are read from
            for (const char* k : {"objRumble", "objShortRumble"})
                if (const eng::Kind* kind = eng::Registry::get().find(k)) e.destroy_all(kind);
            e.view().angle = 0;
            e.view().turn_reach = 0;
        }
        e.set_canvas(&off->canvas());
        canvas.clear();
        e.step();
        e.set_canvas(&canvas);
        std::string path = dir + "/" + what + "_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
        if (const char* keep = std::getenv("GRIMBEAK_SURROUNDINGS_SHOTS"); keep && *keep) {
            std::filesystem::create_directories(keep);
            path = std::string(keep) + "/" + what + "_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
        }
        EXPECT_TRUE(off->save_png(path, err)) << err;
        SDL_Surface* raw = IMG_Load(path.c_str());
        EXPECT_NE(raw, nullptr) << path;
        if (!raw) return pic;
        SDL_Surface* px = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(raw);
        pic.w = px->w;
        pic.h = px->h;
        pic.rgb.resize(size_t(pic.w) * size_t(pic.h) * 3);
        for (int y = 0; y < pic.h; ++y)
            std::copy_n(static_cast<const uint8_t*>(px->pixels) + size_t(y) * size_t(px->pitch), size_t(pic.w) * 3,
                        pic.rgb.begin() + long(size_t(y) * size_t(pic.w) * 3));
        SDL_FreeSurface(px);
        return pic;
    }

    static long clear_pixels(const Picture& p) {
        long n = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const uint8_t* c = p.at(x, y);
                if (c[0] == kMarker.r && c[1] == kMarker.g && c[2] == kMarker.b) ++n;
            }
        return n;
    }

    // Where the room's view lies on the picture.
    eng::ViewFit fit(const Shape& s) const { return eng::fit_view(e.view().w, e.view().h, s.w, s.h); }

    // The four strips beside the view against the view's own flipped edge strips.
    void mirror_figures(const Picture& p, const eng::ViewFit& f, Figures& out) const {
        const int L = int(std::floor(f.off_x)), R = int(std::ceil(f.off_x + e.view().w * f.scale));
        const int T = int(std::floor(f.off_y)), B = int(std::ceil(f.off_y + e.view().h * f.scale));
        const int m = 3, most = 64;
        for (int side = 0; side < 4; ++side) {
            const bool vertical = side < 2;  // a strip beside the left or right edge
            const int room_lo = vertical ? std::max(0, T) : std::max(0, L);
            const int room_hi = vertical ? std::min(p.h, B) : std::min(p.w, R);
            const int outside = side == 0 ? L - m : side == 1 ? p.w - R - m : side == 2 ? T - m : p.h - B - m;
            const int width = std::min(most, outside);
            if (width < 6 || room_hi - room_lo < 16) continue;
            const int along = room_hi - room_lo;
            // the mirror line may lie a pixel or two off the edge: the best of a few offsets counts
            double best = 0;
            for (int d = -3; d <= 3; ++d) {
                std::vector<double> a(size_t(width) * size_t(along)), b(a.size());
                for (int j = 0; j < along; ++j)
                    for (int i = 0; i < width; ++i) {
                        // i counts away from the edge on both sides of it
                        int ox, oy, ix, iy;
                        if (side == 0) { ox = L - m - 1 - i; ix = L + m + i + d; oy = iy = room_lo + j; }
                        else if (side == 1) { ox = R + m + i; ix = R - m - 1 - i + d; oy = iy = room_lo + j; }
                        else if (side == 2) { oy = T - m - 1 - i; iy = T + m + i + d; ox = ix = room_lo + j; }
                        else { oy = B + m + i; iy = B - m - 1 - i + d; ox = ix = room_lo + j; }
                        const size_t k = vertical ? size_t(j) * size_t(width) + size_t(i) : size_t(i) * size_t(along) + size_t(j);
                        a[k] = p.grey(ox, oy);
                        b[k] = p.grey(std::clamp(ix, 0, p.w - 1), std::clamp(iy, 0, p.h - 1));
                    }
                best = std::max(best, vertical ? strip_correlation(a, b, width, along) : strip_correlation(a, b, along, width));
            }
            out.mirror[side] = best;
        }
    }

    // A hairline down the room's edge: one or two columns at the edge that differ from the columns on
    // both sides of them while those two agree (a seam where scene and surroundings meet), as the
    // share of the picture's rows T..B-1 it runs through.
    static double hairline(const Picture& p, double ex, int T, int B) {
        int most = 0;
        for (int x = int(ex) - 2; x <= int(ex) + 2; ++x) {
            if (x < 1 || x + 2 >= p.w) continue;
            int n = 0;
            for (int y = T; y < B; ++y)
                for (int wd : {1, 2}) {
                    const uint8_t *a = p.at(x - 1, y), *b = p.at(x, y), *c = p.at(x + wd, y);
                    auto d = [](const uint8_t* u, const uint8_t* v) {
                        return std::abs(u[0] - v[0]) + std::abs(u[1] - v[1]) + std::abs(u[2] - v[2]);
                    };
                    if (d(a, b) > 9 && d(b, c) > 9 && d(a, c) < 6) {
                        ++n;
                        break;
                    }
                }
            most = std::max(most, n);
        }
        return B > T ? double(most) / (B - T) : 0;
    }
    void seam_figures(const Picture& p, const eng::ViewFit& f, Figures& out) const {
        const int T = std::max(0, int(std::ceil(f.off_y))), B = std::min(p.h, int(std::floor(f.off_y + e.view().h * f.scale)));
        for (int edge = 0; edge < 2; ++edge)
            out.seam[edge] = hairline(p, f.off_x + (edge == 0 ? 0.0 : e.view().w) * f.scale, T, B);
        // where the ground piece meets its copies beside the room: below its top line, to its bottom
        const auto grounds = e.all<grimbeak::ObjGround>();
        if (grounds.empty()) return;
        const grimbeak::ObjGround* gr = grounds.front();
        const eng::Sprite* s = gr->sprite_index;
        const eng::Mask& mask = s->mask(0);
        int top = 0;
        while (top < mask.h && !mask.at(0, top)) ++top;
        const double piece_top = gr->y - s->origin_y - e.view().y;
        const int gT = std::max(0, int(std::ceil(f.off_y + (piece_top + top + 6) * f.scale)));
        const int gB = std::min(p.h, int(std::floor(f.off_y + (piece_top + s->height - 2) * f.scale)));
        for (int edge = 0; edge < 2; ++edge)
            out.ground_seam[edge] = hairline(p, f.off_x + ((edge == 0 ? 0 : e.room_width()) - e.view().x) * f.scale, gT, gB);
    }

    // The ground line at each room edge: the rows just outside against the rows just inside.
    void ground_figures(const Picture& p, const eng::ViewFit& f, Figures& out) const {
        const auto grounds = e.all<grimbeak::ObjGround>();
        if (grounds.empty()) return;
        const grimbeak::ObjGround* gr = grounds.front();
        const eng::Mask& mask = gr->sprite_index->mask(0);
        int top = 0;
        while (top < mask.h && !mask.at(0, top)) ++top;
        const double line = f.off_y + (gr->y - gr->sprite_index->origin_y + top - e.view().y) * f.scale;
        const int y0 = std::max(1, int(line) - 14), y1 = std::min(p.h - 1, int(line) + 26);
        for (int edge = 0; edge < 2; ++edge) {
            const double ex = f.off_x + ((edge == 0 ? 0 : e.room_width()) - e.view().x) * f.scale;
            const int out_x = edge == 0 ? int(std::floor(ex)) - 3 : int(std::ceil(ex)) + 2;
            const int in_x = edge == 0 ? int(std::ceil(ex)) + 2 : int(std::floor(ex)) - 3;
            if (out_x < 0 || out_x >= p.w || y1 - y0 < 12) continue;
            auto diff = [&](int shift) {
                double d = 0;
                int n = 0;
                for (int y = y0; y < y1; ++y) {
                    const int ys = y + shift;
                    if (ys < 0 || ys >= p.h) continue;
                    const uint8_t *a = p.at(out_x, ys), *b = p.at(in_x, y);
                    d += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
                    ++n;
                }
                return n ? d / n : 1e9;
            };
            int best = 0;
            double best_d = diff(0);
            for (int s = -5; s <= 5; ++s)
                if (diff(s) < best_d - 1.0) {
                    best_d = diff(s);
                    best = s;
                }
            out.ground_shift[edge] = best;
        }
    }

    // The backdrops the last step drew (the still picture first).
    std::vector<std::string> backdrops() {
        std::vector<std::string> v;
        for (const auto& b : e.backdrops())
            if (b.visible) v.push_back(b.sprite);
        return v;
    }

    // Draws the room's present moment at every shape and checks it; `shake`: also turned.
    void check(const std::string& what, bool shake, const std::vector<std::string>& pictures) {
        bool listed = false;
        for (const auto& b : pictures) {
            const eng::Sprite* s = eng::SpriteStore::get().find(b);
            if (!s) continue;
            // once its surroundings are in the manifest a backdrop is checked in full, listed or not
            if (awaiting(b) && !s->has_around()) listed = true;
        }
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(what + " at " + s.name);
            const Picture p = draw(s, what);
            if (p.w == 0) return;
            Figures fig;
            fig.clear = clear_pixels(p);
            const eng::ViewFit f = fit(s);
            mirror_figures(p, f, fig);
            ground_figures(p, f, fig);
            seam_figures(p, f, fig);
            if (!listed) EXPECT_EQ(fig.clear, 0) << "pixels of the clear colour";
            else if (fig.clear) std::printf("awaiting: %s at %s: %ld pixels of the clear colour\n", what.c_str(), s.name, fig.clear);
            if (const char* keep = std::getenv("GRIMBEAK_SURROUNDINGS_SHOTS"); keep && *keep)
                std::printf("figures: %s at %s: clear %ld, mirror %.2f %.2f %.2f %.2f, ground %d %d, seam %.3f %.3f, "
                            "ground seam %.3f %.3f\n",
                            what.c_str(), s.name, fig.clear, fig.mirror[0], fig.mirror[1], fig.mirror[2], fig.mirror[3],
                            fig.ground_shift[0], fig.ground_shift[1], fig.seam[0], fig.seam[1], fig.ground_seam[0],
                            fig.ground_seam[1]);
            for (int side = 0; side < 4; ++side) {
                if (listed) {
                    if (fig.mirror[side] > kMirrorLimit)
                        std::printf("awaiting: %s at %s: %s strip mirrors the room's (%.2f)\n", what.c_str(), s.name,
                                    kSide[side], fig.mirror[side]);
                    continue;
                }
                EXPECT_LE(fig.mirror[side], kMirrorLimit) << "the " << kSide[side] << " strip mirrors the room's edge strip";
            }
            for (int edge = 0; edge < 2 && !listed; ++edge) {
                EXPECT_LE(fig.seam[edge], kSeamLimit) << "a hairline runs down the " << kSide[edge] << " edge";
                EXPECT_LE(fig.ground_seam[edge], kGroundSeamLimit)
                    << "a hairline runs down the ground at the " << kSide[edge] << " edge";
            }
            for (int edge = 0; edge < 2; ++edge) {
                if (listed) {
                    if (fig.ground_shift[edge] != 0)
                        std::printf("awaiting: %s at %s: ground line steps %d px at the %s edge\n", what.c_str(), s.name,
                                    fig.ground_shift[edge], kSide[edge]);
                    continue;
                }
                EXPECT_EQ(fig.ground_shift[edge], 0) << "the ground line steps at the " << kSide[edge] << " edge";
            }
            if (shake) {
                const Picture turned = draw(s, what + "_shake", 5);
                const long n = clear_pixels(turned);
                if (!listed) EXPECT_EQ(n, 0) << "pixels of the clear colour while shaken";
                else if (n) std::printf("awaiting: %s at %s: %ld pixels of the clear colour while shaken\n", what.c_str(), s.name, n);
                e.view().angle = 0;
            }
        }
    }
};

struct LevelSurroundings : Surroundings, ::testing::WithParamInterface<int> {};

TEST_P(LevelSurroundings, MidMatchAndShaken) {
    const grimbeak::Level& l = grimbeak::levels()[size_t(GetParam())];
    mark(l.room);
    to_match_start(l.room, 5);
    run(120);
    check(l.room, true, backdrops());
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelSurroundings, ::testing::Range(0, int(grimbeak::kLevelCount)),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(grimbeak::levels()[size_t(i.param)].room); });

struct RoomSurroundings : Surroundings, ::testing::WithParamInterface<const char*> {};

TEST_P(RoomSurroundings, AsItOpens) {
    const std::string room = GetParam();
    mark(room);
    start(room, 5);
    // the orb award's orb spirals in across the strips around the room for 150 steps, and a round
    // sprite lying across the room's edge is its own mirror image: that room is looked at once the
    // orb has burst and its flash has faded
    run(room == "rmOrbs" ? 180 : 3);
    check(room, false, backdrops());
}

INSTANTIATE_TEST_SUITE_P(EveryOtherRoom, RoomSurroundings,
                         ::testing::Values("rmTutorial", "rmMainMenu", "rmLevelSelect", "rmAbout", "rmScales", "rmOrbs",
                                           "rmConclusion"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// The twelve panels of the opening story, each once it is fully shown.
TEST_F(Surroundings, EveryStoryPanel) {
    mark("rmStory");
    start("rmStory", 5);
    for (int n = 1; n <= 12; ++n) {
        const std::string panel = "objStory" + std::to_string(n);
        const eng::Kind* k = eng::Registry::get().find(panel);
        ASSERT_NE(k, nullptr) << panel;
        ASSERT_GE(run_until([&] { return e.exists(k); }, 20000), 0) << panel;
        // well into its showing, before it hands on
        run(std::clamp(grimbeak::story_panels()[size_t(n - 1)].hold / 2, 1, 45));
        ASSERT_TRUE(e.exists(k)) << panel;
        std::vector<std::string> pics = backdrops();
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Background) pics.push_back(op.name);
        check("rmStory_panel" + std::to_string(n), false, pics);
    }
}

}  // namespace

namespace {

double luminance(const uint8_t* p) {
    auto lin = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}

// The clock reads on every backdrop at every moment: what lies right behind its text (its sign)
// stands apart by at least 4.5 : 1 from both its white rim and its black letters — on the darkest
// and the brightest levels, under a full-screen flash and under the storm's darkening.
TEST_F(Surroundings, TheClockReadsOnEveryBackdrop) {
    struct Moment { const char* room; const char* cover; };  // cover: an instance laid over the room first
    const Moment moments[] = {{"rmEagle", nullptr},  {"rmShark", nullptr},     {"rmCamel", nullptr},
                              {"rmPenguin", nullptr}, {"rmKangaroo", nullptr},  {"rmElephant", nullptr},
                              {"rmPanda", nullptr},   {"rmMonkey", nullptr},    {"rmBull", nullptr},
                              {"rmLion", nullptr},    {"rmLion", "objZeusFlash"}, {"rmLion", "objGrey"},
                              {"rmLion", "objHadesFlash"}};
    const Shape s = kShapes[4];
    for (const Moment& m : moments) {
        SCOPED_TRACE(std::string(m.room) + (m.cover ? std::string(" under ") + m.cover : ""));
        to_match_start(m.room, 5);
        run(40);
        if (m.cover) e.create(&eng::Registry::get().require(m.cover), 0, 0);
        const Picture p = draw(s, std::string("clock_") + m.room + (m.cover ? m.cover : ""));
        ASSERT_GT(p.w, 0);
        const eng::ViewFit f = fit(s);
        // the sign's two rounded ends, beside the text: sample their middles
        const double h = 40;  // about the clock font's line height: the ends' middles lie well inside
        const double cy = (-grimbeak::ObjDrawer::kSignPad + h * grimbeak::ObjDrawer::kSignLine) / 2;
        int sampled = 0;
        for (double rx : {10.0 - grimbeak::ObjDrawer::kSignPad - 4, 10.0 - grimbeak::ObjDrawer::kSignPad}) {
            for (double dy : {-6.0, 0.0, 6.0}) {
                const int px = int(std::lround(f.off_x + rx * f.scale)), py = int(std::lround(f.off_y + (cy + dy) * f.scale));
                const double l = luminance(p.at(px, py));
                EXPECT_GE(1.05 / (l + 0.05), 4.5) << "the white rim against the sign at " << px << "," << py;
                EXPECT_GE((l + 0.05) / 0.05, 4.5) << "the black letters against the sign at " << px << "," << py;
                ++sampled;
            }
        }
        EXPECT_EQ(sampled, 6);
    }
}

}  // namespace
