// The sprite sheet: boxes laid out in rows over pages that never outgrow the limit, page file names, and
// the whole art set rendered through it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "draw/fonts.h"
#include "engine/sdl/frontend.h"
#include "engine/sheet_layout.h"
#include "engine/sprite.h"
#include "tests/game_fixture.h"

namespace {

using eng::SheetBox;
using eng::SheetPlace;

// One input for the layout and what must come of it. `pad` is the gap on the outer sides of a page
// as well as between boxes, so a lone 30 x 20 box with pad 10 sits at (10, 10) on a page 10 + 20 +
// 10 = 40 high.
struct LayoutCase {
    const char* name;
    std::vector<SheetBox> boxes;
    int page_w, max_h, pad;
    int want_w;
    std::vector<int> want_heights;
    std::vector<SheetPlace> want_places;  // empty: not checked box by box
};

// Found by GoogleTest through the argument's namespace, so a failing case is reported by its name
// and not as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class SheetLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

// Checks each case twice: against the exact sizes and places it lists, then against rules that
// hold for whatever layout comes back. A case that lists no places is still covered by the second
// part.
TEST_P(SheetLayoutCases, PlacesEveryBoxOnAPageWithoutOverlap) {
    const LayoutCase& c = GetParam();
    const eng::SheetLayout l = eng::layout_sheet(c.boxes, c.page_w, c.max_h, c.pad);
    EXPECT_EQ(l.page_w, c.want_w);
    EXPECT_EQ(l.page_h, c.want_heights);
    ASSERT_EQ(l.places.size(), c.boxes.size());
    // Runs over the expected places, so a case may list none, but not more than it has boxes: the
    // size check above only vouches for that many.
    for (size_t i = 0; i < c.want_places.size(); ++i) {
        EXPECT_EQ(l.places[i].page, c.want_places[i].page) << "box " << i;
        EXPECT_EQ(l.places[i].x, c.want_places[i].x) << "box " << i;
        EXPECT_EQ(l.places[i].y, c.want_places[i].y) << "box " << i;
    }
    for (size_t i = 0; i < c.boxes.size(); ++i) {
        const SheetPlace& p = l.places[i];
        // These two stop the test at once, because the page number is used as an index below.
        ASSERT_GE(p.page, 0);
        ASSERT_LT(size_t(p.page), l.page_h.size());
        if (i > 0) {
            EXPECT_GE(p.page, l.places[i - 1].page) << "pages follow the boxes' order";
        }
        EXPECT_GE(p.x, c.pad);
        EXPECT_GE(p.y, c.pad);
        EXPECT_LE(p.x + c.boxes[i].w + c.pad, l.page_w) << "box " << i;
        EXPECT_LE(p.y + c.boxes[i].h + c.pad, l.page_h[size_t(p.page)]) << "box " << i;
        for (size_t j = 0; j < i; ++j) {
            const SheetPlace& q = l.places[j];
            if (q.page != p.page) continue;
            // Edges are half open: boxes that merely touch count as apart. The gap between
            // neighbours is therefore pinned only by the exact places.
            bool apart = p.x >= q.x + c.boxes[j].w || q.x >= p.x + c.boxes[i].w || p.y >= q.y + c.boxes[j].h ||
                         q.y >= p.y + c.boxes[i].h;
            EXPECT_TRUE(apart) << "boxes " << j << " and " << i << " overlap";
        }
    }
    for (size_t pg = 0; pg < l.page_h.size(); ++pg) {
        // A page may exceed the limit only if it holds a box that could not fit any page: with pad
        // 10 and limit 100, a box 200 high needs 220.
        bool one_tall_box = false;
        for (size_t i = 0; i < c.boxes.size(); ++i)
            if (size_t(l.places[i].page) == pg && c.boxes[i].h + 2 * c.pad > c.max_h) one_tall_box = true;
        if (!one_tall_box) {
            EXPECT_LE(l.page_h[pg], c.max_h) << "page " << pg;
        }
    }
}

// The row and page breaks follow from the padding: two boxes 40 wide need 10 + 40 + 10 + 40 + 10 =
// 110, just the page width, so the third starts a row at y = 30. In the tall box case, the 30 x 30
// box would fit beside its neighbour, but 30 + 30 + 10 = 70 is over 60, so it opens a page. The
// names become test names, hence letters and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SheetLayoutCases,
    ::testing::Values(
        LayoutCase{"nothing", {}, 100, 100, 10, 100, {}, {}},
        LayoutCase{"one_box", {{30, 20}}, 100, 100, 10, 100, {40}, {{0, 10, 10}}},
        LayoutCase{"two_per_row", {{40, 10}, {40, 10}, {40, 10}}, 110, 100, 10, 110, {50},
                   {{0, 10, 10}, {0, 60, 10}, {0, 10, 30}}},
        LayoutCase{"full_page_starts_the_next", {{30, 10}, {30, 10}, {30, 10}, {30, 10}}, 50, 50, 10, 50, {50, 50},
                   {{0, 10, 10}, {0, 10, 30}, {1, 10, 10}, {1, 10, 30}}},
        LayoutCase{"tall_box_in_a_row_moves_to_the_next_page", {{180, 10}, {30, 10}, {30, 30}}, 200, 60, 10, 200,
                   {50, 50}, {{0, 10, 10}, {0, 10, 30}, {1, 10, 10}}},
        LayoutCase{"wide_box_widens_every_page", {{30, 10}, {150, 10}}, 100, 100, 10, 170, {50},
                   {{0, 10, 10}, {0, 10, 30}}},
        LayoutCase{"box_taller_than_a_page_gets_its_own", {{30, 10}, {30, 200}, {30, 10}}, 50, 100, 10, 50,
                   {30, 220, 30}, {{0, 10, 10}, {1, 10, 10}, {2, 10, 10}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& tp) { return std::string(tp.param.name); });

// Page indices count from 0 but file names from 1, so index 1 gives "-2". The number goes before
// the extension; a dot in a folder name, or one that starts the file name, does not begin an
// extension.
TEST(SheetPagePath, FirstPageKeepsTheNameLaterOnesAreNumbered) {
    struct Case { const char* path; int page; const char* want; };
    for (const Case& c : {Case{"sheet.png", 0, "sheet.png"}, Case{"sheet.png", 1, "sheet-2.png"},
                          Case{"/tmp/a.b/sheet.png", 2, "/tmp/a.b/sheet-3.png"}, Case{"/tmp/a.b/sheet", 1, "/tmp/a.b/sheet-2"},
                          Case{"out/.png", 1, "out/.png-2"}})
        EXPECT_EQ(eng::sheet_page_path(c.path, c.page), c.want) << c.path << " page " << c.page;
}

struct PngSize { int w = 0, h = 0; bool ok = false; };
// A file that cannot be loaded leaves `ok` false and both sizes 0; SDL keeps the reason for the
// caller's message.
PngSize png_size(const std::string& path) {
    PngSize r;
    if (SDL_Surface* s = IMG_Load(path.c_str())) {
        r = {s->w, s->h, true};
        SDL_FreeSurface(s);
    }
    return r;
}

// The game's art is loaded once for the suite, while each test gets a fresh folder. The process id
// in its name keeps test runs going on side by side out of each other's files.
class SpriteSheet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gt::load_game(); }
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("grimbeak_sheet_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    // Runs after a failed ASSERT too, so no rendered pages are left behind.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(SpriteSheet, TheWholeArtSetRendersOnPagesWithinTheLimit) {
    std::string err;
    std::vector<std::string> pages;
    const std::string path = (dir_ / "sheet.png").string();
    ASSERT_TRUE(eng::sdl::sprite_sheet(path, grimbeak::game_fonts(), err, &pages)) << err;
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front(), path);
    long area = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i], eng::sheet_page_path(path, int(i)));
        PngSize s = png_size(pages[i]);
        ASSERT_TRUE(s.ok) << pages[i] << ": " << IMG_GetError();
        EXPECT_LE(s.h, eng::sdl::kSheetPageMaxHeight) << pages[i];
        EXPECT_LE(s.w, 16384) << pages[i];
        area += long(s.w) * s.h;
    }
    // `pages.size()` is the index just past the last page, so this is the name one page more would
    // have had.
    EXPECT_FALSE(std::filesystem::exists(eng::sheet_page_path(path, int(pages.size())))) << "a stray page";
    // every frame of every sprite has its place: the pages hold at least the art's own area
    long art = 0;
    auto& store = eng::SpriteStore::get();
    for (const auto& n : store.names()) {
        const eng::Sprite* s = store.find(n);
        // A sprite that lists no files still counts as one frame.
        art += long(s->width) * s->height * std::max(1, int(s->files.size()));
    }
    EXPECT_GE(area, art);
}

TEST_F(SpriteSheet, AnUnwritableFileIsAOneLineError) {
    std::string err;
    // SetUp creates only `dir_`, so the parent folder of this path does not exist and the write
    // has to fail.
    const std::string path = (dir_ / "no_such_folder" / "sheet.png").string();
    EXPECT_FALSE(eng::sdl::sprite_sheet(path, grimbeak::game_fonts(), err));
    EXPECT_NE(err.find("cannot write " + path), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
}

}  // namespace
