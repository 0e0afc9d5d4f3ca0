// The desktop window (SDL's dummy video driver): losing the focus or being minimized pauses the
// game, and it goes on from the same step when the window comes back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "engine/sdl/frontend.h"
#include "engine/sdl/platform.h"
#include "engine/sdl/sdl_canvas.h"
#include "game/game.h"
#include "game/trace.h"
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

// A gamepad's button pressed and let go in the main menu, through a virtual controller: the room
// the game is in afterwards.
std::string main_menu_after(SDL_GameControllerButton button) {
    gt::load_game();
    const std::string dir = ::testing::TempDir() + "/grimbeak_window_pad_" + std::to_string(::getpid());
    std::string room;
    std::filesystem::create_directories(dir);
    // the dummy driver's window never has the keyboard focus, without which SDL drops pad events
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return "no game controllers";
    const int pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_Joystick* stick = pad >= 0 ? SDL_JoystickOpen(pad) : nullptr;
    if (!stick) return std::string("no virtual controller: ") + SDL_GetError();
    {
        Globals g;
        g.save_dir = dir;
        eng::Engine e;
        setup_engine(e, g);
        eng::SilentAudio audio;
        e.seed(1, true);
        eng::sdl::WindowOptions w;
        w.width = 600;
        w.height = 320;
        w.audio = &audio;
        w.start = [&] { e.start("rmMainMenu"); };
        auto win = eng::sdl::GameWindow::open(e, w);
        if (!win) return "no window (SDL_VIDEODRIVER=dummy is needed)";
        for (int i = 0; i < 15; ++i) {
            win->poll(0);
            win->tick(0);
        }
        SDL_JoystickSetVirtualButton(stick, button, 1);
        for (int i = 0; i < 3; ++i) {
            win->poll(0);
            win->tick(0);
        }
        SDL_JoystickSetVirtualButton(stick, button, 0);
        for (int i = 0; i < 3 && e.room_name() == "rmMainMenu"; ++i) {
            win->poll(0);
            win->tick(0);
        }
        room = e.room_name();
    }
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(pad);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
    std::filesystem::remove_all(dir);
    return room;
}

// Start confirms as the south button does: "Play Game" opens the level select.
TEST(Window, AGamepadsStartButtonConfirmsInTheMenusAsTheSouthButtonDoes) {
    EXPECT_EQ(main_menu_after(SDL_CONTROLLER_BUTTON_START), "rmLevelSelect");
    EXPECT_EQ(main_menu_after(SDL_CONTROLLER_BUTTON_A), "rmLevelSelect");
}

// A display frame that catches up several steps draws only its last one (the browser does so on a
// slow phone): the steps not drawn still run their objects' drawing code, so the game goes on
// exactly as when every step is drawn, and only the drawn steps make frames.
struct Played {
    std::string trace;
    long frames = 0, canvas_frames = 0;
};
Played play_drawing_every(const std::string& room, int steps, int every) {
    gt::load_game();
    const std::string dir = ::testing::TempDir() + "/grimbeak_window_shown_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    Played out;
    {
        Globals g;
        g.save_dir = dir;
        eng::Engine e;
        setup_engine(e, g);
        eng::SilentAudio audio;
        e.seed(5, true);
        eng::sdl::WindowOptions w;
        w.width = 600;
        w.height = 320;
        w.audio = &audio;
        w.start = [&] { e.start(room); };
        auto win = eng::sdl::GameWindow::open(e, w);
        if (!win) return out;
        std::ostringstream t;
        for (int i = 0; i < steps; ++i) {
            win->poll(0);
            win->tick(0, (i + 1) % every == 0);
            write_trace_line(t, e, e.step_count(), e.room_name());
        }
        out.trace = t.str();
        out.frames = win->figures().frames;
        out.canvas_frames = win->canvas().stats().frames;
    }
    std::filesystem::remove_all(dir);
    return out;
}

TEST(Window, StepsNotDrawnMoveTheGameOnAsDrawnOnesDo) {
    // the main menu's drawing moves its row of entries and its clock on; a match walks on and plays
    for (const auto& [room, steps] : {std::pair<std::string, int>{"rmMainMenu", 60}, {"rmEagle", 150}}) {
        const Played all = play_drawing_every(room, steps, 1), third = play_drawing_every(room, steps, 3);
        ASSERT_FALSE(all.trace.empty()) << "SDL_VIDEODRIVER=dummy is needed";
        EXPECT_EQ(all.trace, third.trace) << room;
        EXPECT_EQ(all.canvas_frames, steps) << room;
        // the first step is always drawn, then every third
        EXPECT_EQ(third.canvas_frames, 1 + steps / 3) << room;
        EXPECT_LT(third.frames, all.frames / 2) << room;
    }
}

// Without worker threads (the browser) the start-up room, left after its one step, is never put
// on the screen: the first frame presented is the next room's, with its art, so the page's loading
// screen never gives way to a bare frame of the room colour.
TEST(Window, WithoutThreadsTheFirstFramePresentedIsTheFirstRoomThatLasts) {
    gt::load_game();
    const std::string dir = ::testing::TempDir() + "/grimbeak_window_first_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    {
        Globals g;
        g.save_dir = dir;
        eng::Engine e;
        setup_engine(e, g);
        eng::SilentAudio audio;
        e.seed(5, true);
        std::unique_ptr<eng::Tasks> tasks = eng::make_inline_tasks();
        eng::sdl::WindowOptions w;
        w.width = 600;
        w.height = 320;
        w.audio = &audio;
        w.tasks = tasks.get();
        w.start = [&] { e.start(first_room()); };
        auto win = eng::sdl::GameWindow::open(e, w);
        ASSERT_TRUE(win) << "SDL_VIDEODRIVER=dummy is needed";
        win->poll(0);
        win->tick(0);
        ASSERT_NE(e.room_name(), first_room()) << "the start-up room lasts one step";
        EXPECT_EQ(win->work().presented, 0) << "the start-up room's frame was put on the screen";
        for (int i = 0; i < 300 && win->work().presented == 0; ++i) {
            win->poll(0);
            tasks->poll(4);
            win->tick(0);
        }
        EXPECT_GT(win->work().presented, 0) << "no frame came";
        EXPECT_FALSE(win->canvas().incomplete()) << "the first frame presented lacked its art";
    }
    std::filesystem::remove_all(dir);
}
