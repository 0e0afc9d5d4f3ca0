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
