// The desktop window (SDL's dummy video driver): losing the focus or being minimized pauses the
// game, and it goes on from the same step when the window comes back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>

#include "engine/sdl/frontend.h"
#include "engine/sdl/platform.h"
#include "game/game.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {
void send(SDL_Window* w, Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = SDL_GetWindowID(w);
    ev.window.event = what;
    SDL_PushEvent(&ev);
}
}  // namespace

TEST(Window, LosingTheFocusOrMinimizingPausesAndTheGameGoesOnWhereItStopped) {
    gt::load_game();
    const std::string dir = ::testing::TempDir() + "/grimbeak_window_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    Globals g;
    g.save_dir = dir;
    eng::Engine e;
    setup_engine(e, g);
    eng::SilentAudio audio;
    eng::sdl::SdlPlatform platform;
    e.set_platform(&platform);
    e.seed(1, true);
    eng::sdl::WindowOptions w;
    w.width = 600;
    w.height = 320;
    w.audio = &audio;
    w.start = [&] { e.start("rmEagle"); };
    auto win = eng::sdl::GameWindow::open(e, w);
    ASSERT_NE(win, nullptr) << "SDL_VIDEODRIVER=dummy is needed";
    ASSERT_NE(platform.window, nullptr);
    for (int i = 0; i < 5; ++i) win->tick(0);
    win->poll(0);
    ASSERT_FALSE(win->paused());
    for (Uint8 away : {Uint8(SDL_WINDOWEVENT_FOCUS_LOST), Uint8(SDL_WINDOWEVENT_MINIMIZED)}) {
        const long steps = e.step_count();
        send(platform.window, away);
        win->poll(0);
        EXPECT_TRUE(win->paused());
        EXPECT_EQ(e.step_count(), steps);
        send(platform.window, away == SDL_WINDOWEVENT_FOCUS_LOST ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_RESTORED);
        win->poll(0);
        EXPECT_FALSE(win->paused());
        win->tick(0);
        EXPECT_EQ(e.step_count(), steps + 1);  // the next step, not a jump ahead
    }
    win.reset();
    std::filesystem::remove_all(dir);
}

TEST(Window, OpensInsideTheScreenKeepsAMinimumSizeAndReportsItsPlaceOnClosing) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    eng::Engine e;
    eng::SilentAudio audio;
    eng::sdl::SdlPlatform platform;
    e.set_platform(&platform);
    eng::sdl::WindowOptions w;
    w.audio = &audio;
    // twice as wide as the screen: it opens scaled down, in the same shape
    w.width = usable.w * 2;
    w.height = usable.w;
    w.fit = true;
    int closed_w = 0, closed_h = 0;
    bool closed_full = true;
    w.on_close = [&](int, int, int cw, int ch, bool full) {
        closed_w = cw;
        closed_h = ch;
        closed_full = full;
    };
    auto win = eng::sdl::GameWindow::open(e, w);
    ASSERT_NE(win, nullptr) << "SDL_VIDEODRIVER=dummy is needed";
    int ww = 0, wh = 0;
    SDL_GetWindowSize(platform.window, &ww, &wh);
    EXPECT_LE(ww, usable.w);
    EXPECT_LE(wh, usable.h);
    EXPECT_NEAR(double(ww) / wh, 2.0, 0.01);
    // the player cannot shrink it below a sensible size
    SDL_SetWindowSize(platform.window, 200, 120);
    SDL_GetWindowSize(platform.window, &ww, &wh);
    EXPECT_GE(ww, 480);
    EXPECT_GE(wh, 256);
    SDL_SetWindowSize(platform.window, 640, 360);
    win->poll(0);  // the size change is remembered from its event
    win.reset();
    EXPECT_EQ(closed_w, 640);
    EXPECT_EQ(closed_h, 360);
    EXPECT_FALSE(closed_full);
}
