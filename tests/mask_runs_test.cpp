// Collision by solid runs: each mask row keeps its runs of solid pixels, and the overlap test
// visits only where runs of both shapes meet. The answer must be exactly the per-pixel one.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/engine.h"
#include "tests/fixtures.h"

using namespace eng;

namespace {

// Runs of one row, read back as (first, last) pairs.
std::vector<std::pair<int, int>> runs_of(const Mask& m, int y) {
    std::vector<std::pair<int, int>> v;
    for (int k = 0; k < m.row_runs(y); ++k) v.push_back({m.run_l(y, k), m.run_r(y, k)});
    return v;
}

TEST(MaskRuns, EachRowKeepsItsRunsOfSolidPixels) {
    struct Case {
        const char* row;  // '#' solid
        std::vector<std::pair<int, int>> runs;
    };
    const std::vector<Case> cases = {
        {"..........", {}},
        {"##########", {{0, 9}}},
        {"#........#", {{0, 0}, {9, 9}}},
        {"..###..##.", {{2, 4}, {7, 8}}},
        {".#.#.#.#.#", {{1, 1}, {3, 3}, {5, 5}, {7, 7}, {9, 9}}},
    };
    // all rows in one mask, so empty rows between solid ones are covered too
    const int w = 10, h = int(cases.size());
    std::vector<uint8_t> alpha(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) alpha[size_t(y * w + x)] = cases[size_t(y)].row[x] == '#' ? 255 : 0;
    Mask m = Mask::from_alpha(w, h, alpha, MaskKind::Precise);
    for (int y = 0; y < h; ++y) EXPECT_EQ(runs_of(m, y), cases[size_t(y)].runs) << cases[size_t(y)].row;

    Mask r = Mask::rectangle(8, 6, 2, 1, 5, 3);
    EXPECT_TRUE(runs_of(r, 0).empty());
    EXPECT_EQ(runs_of(r, 2), (std::vector<std::pair<int, int>>{{2, 5}}));
    EXPECT_TRUE(runs_of(r, 5).empty());
}

struct RunsOverlapTest : ::testing::Test {
    Engine e;
    void SetUp() override {
        fx::register_fixtures();
        fx::add_room(e, "rm", 2000, 1000);
        e.start("rm");
    }
};

// Is world pixel (px, py) solid in a's shape at (ax, ay)? The definition, pixel centre by pixel centre.
bool solid(const Instance& a, double ax, double ay, int px, int py) {
    const Sprite& s = *a.collision_sprite();
    double u = (px + 0.5 - ax) / a.image_xscale + s.origin_x;
    double v = (py + 0.5 - ay) / a.image_yscale + s.origin_y;
    return s.mask(0).at(int(std::floor(u)), int(std::floor(v)));
}

// Do a's shape at its place and b's meet anywhere within `reach` pixels of a's origin? The
// definition, pixel centre by pixel centre.
bool meet(const Instance& a, const Instance& b, int reach_x, int reach_y) {
    for (int py = int(a.y) - reach_y; py < int(a.y) + reach_y; ++py)
        for (int px = int(a.x) - reach_x; px < int(a.x) + reach_x; ++px)
            if (solid(a, a.x, a.y, px, py) && solid(b, b.x, b.y, px, py)) return true;
    return false;
}

TEST_F(RunsOverlapTest, TwoDunesAndAShapeBetweenThemAnswerExactlyAsEveryPixel) {
    // a ground of two dunes with open sky between them, the kind of row that used to be scanned
    // pixel by pixel; and a ragged shape with holes and several runs per row
    auto* dunes = fx::shape_sprite("fxDunes", 120, 40, 0, 0, [](int x, int y) {
        int d1 = std::abs(x - 15), d2 = std::abs(x - 100);
        return y >= 30 || y >= 10 + d1 || y >= 12 + d2;
    });
    auto* comb = fx::shape_sprite("fxComb", 13, 11, 6, 10, [](int x, int y) {
        return (x % 3 != 1 && y > 2) || (y == 0 && x > 4 && x < 9) || (x + y) % 7 == 0;
    });
    // positions a little off the binary grid of the scales, so that no pixel centre falls exactly on
    // a shape's edge (where the box's half-open bounds decide, not the shape)
    auto* g = e.create<fx::FxRecorder>(300 + 1.0 / 128, 200 + 1.0 / 128);
    g->sprite_index = dunes;
    auto* c = e.create<fx::FxOther>(0, 0);
    c->sprite_index = comb;
    // scales and positions exact in binary, so the definition has no rounding of its own
    const double scales[] = {1, -1, 2, -2, 0.5, -0.5, 4, 0.25, -4};
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> pos_x(-40 * 4, 280 * 4), pos_y(-30 * 4, 110 * 4), pick(0, 8);
    int hits = 0, misses = 0;
    for (int n = 0; n < 3000; ++n) {
        g->image_xscale = scales[pick(rng)] / (n % 3 == 0 ? 1 : 2);
        g->image_yscale = std::fabs(scales[pick(rng)]);
        c->image_xscale = scales[pick(rng)];
        c->image_yscale = scales[pick(rng)];
        c->x = 300 + pos_x(rng) / 4.0 + 1.0 / 64;
        c->y = 200 + pos_y(rng) / 4.0 + 1.0 / 64;
        const bool want = meet(*c, *g, 60, 60);  // the shape reaches at most 4 x 13 pixels from its origin
        ASSERT_EQ(e.overlaps(*c, c->x, c->y, *g), want)
            << "at " << c->x << "," << c->y << " scales " << c->image_xscale << "," << c->image_yscale << " against "
            << g->image_xscale << "," << g->image_yscale;
        ASSERT_EQ(e.overlaps(*g, g->x, g->y, *c), want);  // and seen from the ground
        (want ? hits : misses)++;
    }
    // the cases cover both answers
    EXPECT_GT(hits, 150);
    EXPECT_GT(misses, 300);
}


// The movement step's probes stand on whole pixels at scale 1 or -1; there the test ANDs whole
// 64-bit words of packed rows. It must still answer exactly as every pixel: shapes wider than a
// word, mirrored and flipped, a plain box against a ragged shape, at every word offset.
TEST_F(RunsOverlapTest, WholePixelPlacesAnswerExactlyAsEveryPixelAcrossWordEdges) {
    auto* ground = fx::shape_sprite("fxWideGround", 203, 37, 7, 3, [](int x, int y) {
        return y >= 20 + (x * 7 % 13) / 4 || (x > 60 && x < 66 && y > 4) || (x == 128 && y > 1) || (x == 190 && y == 0);
    });
    auto* beak = fx::shape_sprite("fxBeak", 71, 19, 35, 18, [](int x, int y) {
        return ((x * 5 + y * 3) % 11 < 4 && y > 3) || (x == 0 && y == 18) || (x == 70 && y == 2) || (y == 10 && x > 60);
    });
    auto* g = e.create<fx::FxRecorder>(400, 300);
    g->sprite_index = ground;
    auto* c = e.create<fx::FxOther>(0, 0);
    c->sprite_index = beak;
    std::mt19937 rng(20270102);
    std::uniform_int_distribution<int> pos_x(300, 700), pos_y(270, 360), flip(0, 1);
    int hits = 0, misses = 0;
    for (int n = 0; n < 4000; ++n) {
        g->image_xscale = flip(rng) ? 1 : -1;
        g->image_yscale = flip(rng) ? 1 : -1;
        c->image_xscale = flip(rng) ? 1 : -1;
        c->image_yscale = flip(rng) ? 1 : -1;
        c->x = pos_x(rng);
        c->y = pos_y(rng);
        const bool want = meet(*c, *g, 80, 30);
        ASSERT_EQ(e.overlaps(*c, c->x, c->y, *g), want)
            << "at " << c->x << "," << c->y << " scales " << c->image_xscale << "," << c->image_yscale << " against "
            << g->image_xscale << "," << g->image_yscale;
        ASSERT_EQ(e.overlaps(*g, g->x, g->y, *c), want);
        (want ? hits : misses)++;
    }
    EXPECT_GT(hits, 300);
    EXPECT_GT(misses, 300);
    // a plain box (an unseen wall) against the ragged shape
    auto* wall = fx::rect_sprite("fxWallBox", 90, 50, 0, 0);
    g->sprite_index = wall;
    for (int n = 0; n < 2000; ++n) {
        g->image_xscale = flip(rng) ? 1 : -1;
        c->image_xscale = flip(rng) ? 1 : -1;
        c->x = pos_x(rng);
        c->y = pos_y(rng);
        const bool want = meet(*c, *g, 80, 30);
        ASSERT_EQ(e.overlaps(*c, c->x, c->y, *g), want) << "box at " << c->x << "," << c->y;
    }
}

}  // namespace
