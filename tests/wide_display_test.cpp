// Every room on the shapes of today's phones: the display is covered by the room and the scenery
// drawn around it, so no pixel shows the clear colour (which the test paints a colour no art uses)
// — during a match, in the first frame of every other room, and with the view turned by a shake.
#include <SDL.h>
#include <SDL_image.h>

#include <string>

#include "core/levels.h"
#include "draw/fonts.h"
#include "engine/sdl/frontend.h"
#include "tests/game_fixture.h"
#include "tests/fixtures.h"

namespace {

constexpr eng::Color kMarker{255, 0, 254};

struct Display { const char* name; int w, h; };
const Display kDisplays[] = {{"16:9", 1280, 720}, {"19.5:9", 1560, 720}, {"20:9", 1600, 720}, {"21:9", 1680, 720}};

struct WideDisplay : gt::GameTest {
    // The room's clear colour becomes the marker before it is entered.
    void mark(const std::string& room) {
        eng::RoomDef r = *e.find_room(room);
        r.clear_color = kMarker;
        e.add_room(std::move(r));
    }
    // Draws the next step at the given display size; returns how many pixels show the marker.
    long uncovered(const Display& d, const std::string& what, double angle = 0) {
        std::string err;
        auto off = eng::sdl::Offscreen::make(d.w, d.h, grimbeak::game_fonts(), err);
        EXPECT_TRUE(off) << err;
        if (!off) return -1;
        e.set_display(d.w, d.h);
        if (angle != 0) e.view().angle = angle;
        e.set_canvas(&off->canvas());
        e.step();
        e.set_canvas(&canvas);
        std::string path = fx::scratch_dir("wide") + "/wide_" + what + "_" + std::to_string(d.w) + ".png";
        EXPECT_TRUE(off->save_png(path, err)) << err;
        SDL_Surface* raw = IMG_Load(path.c_str());
        EXPECT_NE(raw, nullptr) << path;
        if (!raw) return -1;
        SDL_Surface* px = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        long n = 0;
        for (int y = 0; y < px->h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(px->pixels) + y * px->pitch;
            for (int x = 0; x < px->w; ++x)
                if (row[4 * x] == kMarker.r && row[4 * x + 1] == kMarker.g && row[4 * x + 2] == kMarker.b) ++n;
        }
        SDL_FreeSurface(px);
        return n;
    }
};

TEST_F(WideDisplay, EveryLevelMidMatchCoversTheDisplay) {
    for (const grimbeak::Level& l : grimbeak::levels()) {
        mark(l.room);
        to_match_start(l.room, 5);
        run(120);
        for (const Display& d : kDisplays) EXPECT_EQ(uncovered(d, l.room), 0) << l.room << " at " << d.name;
        // a shake turns the view: it is enlarged enough to keep the corners covered
        EXPECT_EQ(uncovered(kDisplays[2], std::string(l.room) + "_shake", 5), 0) << l.room << " shaken";
    }
}

TEST_F(WideDisplay, EveryOtherRoomCoversTheDisplay) {
    for (const char* room : {"rmMainMenu", "rmLevelSelect", "rmAbout", "rmStory", "rmTutorial", "rmScales", "rmOrbs",
                             "rmConclusion"}) {
        mark(room);
        if (!started) {
            start(room, 5);
            started = true;
        } else {
            e.goto_room(room);
            e.step();
        }
        for (const Display& d : {kDisplays[0], kDisplays[3]}) EXPECT_EQ(uncovered(d, room), 0) << room << " at " << d.name;
    }
}

}  // namespace
