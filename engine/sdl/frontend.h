// The SDL2 front end: puts an Engine on a real screen and speaker, and renders frames offscreen
// for screenshots and sprite sheets without any display.
// More in this folder: sdl_canvas.h (the Canvas over an SDL_Renderer), audio.h (SdlAudio with its
// ducking, SdlHaptics), svg.h (rasterizing and the optional on-disk raster cache), fonts.h (fontconfig lookup).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/tasks.h"

namespace eng::sdl {

// A game font: a name the game draws with ("fntTimer"), the fontconfig family to look up and
// its size in room pixels at scale 1.
struct FontSpec {
    std::string name;
    std::string family;
    double size;
    bool bold = false;
};

// Makes sprite masks come from the SVG art (rasterized at room scale with SDL_image).
// Call once before any collision test with file-backed sprites.
void install_svg_mask_loader();

// Checks every sprite of the store: each frame file exists and rasterizes. False with a
// message naming the sprite and file on the first failure.
bool validate_sprites(std::string& error);

// Finds every font through fontconfig; false with a one-line message naming the missing one.
bool check_fonts(const std::vector<FontSpec>& fonts, std::string& error);

// Renders frames offscreen into a software surface of the given display size.
class Offscreen {
public:
    static std::unique_ptr<Offscreen> make(int display_w, int display_h, const std::vector<FontSpec>& fonts,
                                           std::string& error);
    virtual ~Offscreen() = default;
    virtual Canvas& canvas() = 0;              // set it as the engine's canvas for the step to capture
    virtual bool save_png(const std::string& path, std::string& error) = 0;  // the last drawn frame
};

// Every sprite and frame of the store on labelled sheets: `path` and, when the art needs more room than
// one page of at most kSheetPageMaxHeight pixels, `path` with "-2", "-3"... before the extension.
// `written` (if given) receives the files in page order.
inline constexpr int kSheetPageMaxHeight = 8192;
bool sprite_sheet(const std::string& path, const std::vector<FontSpec>& fonts, std::string& error,
                  std::vector<std::string>* written = nullptr);

struct Sound {
    int rate = 44100;
    std::vector<int16_t> samples;  // interleaved stereo
    double seconds() const { return rate > 0 ? double(samples.size()) / 2.0 / rate : 0.0; }
};

struct WindowOptions {
    std::string title = "Grimbeak";
    int width = 1200, height = 640;   // initial window size in pixels
    bool fullscreen = false;
    // Where the window opens: `place` true puts its top-left corner at (x, y) when that keeps it
    // on a display (else it is centred). `fit` scales a window too big for the display's usable
    // area down to fit, keeping its shape. The window never gets smaller than the minimum size
    // (or the size it opens at, when that is smaller).
    bool place = false, fit = false;
    int x = 0, y = 0;
    int min_width = 480, min_height = 256;
    // Called as the window closes, with its last place and size out of fullscreen (in window
    // units, as `x`, `y`, `width` and `height` take them) and whether it was fullscreen.
    std::function<void(int x, int y, int w, int h, bool fullscreen)> on_close;
    std::vector<FontSpec> fonts;
    std::map<std::string, Sound> sounds;  // by name; played through SDL_mixer
    // Audio made before the window (e.g. an SdlAudio set on the engine before start(), so that
    // sounds the first room starts are heard). Null: run_window makes an SdlAudio from `sounds`.
    Audio* audio = nullptr;
    bool debug_overlay = false;           // collision boxes and kind names; F3 toggles it in debug
                                          // builds, and in any build that starts with it on
    long max_steps = -1;                  // stop after this many steps (for tests under Xvfb)
    std::string screenshot_path;          // with max_steps: save the last frame here
    std::string icon_svg;                 // the window's icon; none when empty or unreadable
    std::function<void(Engine&)> before_step;  // runs before each step, after the input (the autoplayer)
    // Called once the window is open, in this order, before the first step: `make_audio` opens
    // the sound (so a missing display is reported before anything the audio library says) and
    // returns it (null: an SdlAudio from `sounds`); `start` starts the engine.
    std::function<Audio*()> make_audio;
    std::function<void()> start;
    // Work off the main loop (art for the next frames, music); polled between steps.
    Tasks* tasks = nullptr;
    // The sprites a room is likely to draw; prepared in the background when the room starts,
    // together with those it drew on earlier visits.
    std::function<std::vector<const Sprite*>(const std::string& room)> room_art;
    // The rooms the current one is known to lead to next (may be empty): their art is made ready
    // in the background before the change.
    std::function<std::vector<std::string>(const Engine&)> next_rooms;
    // Pictures a room draws as backdrops of its objects, made ready with its own backdrops.
    std::function<std::vector<BackdropLayer>(const std::string& room)> room_pictures;
    uint64_t launched = 0;                // SDL_GetPerformanceCounter() at launch (0: at the call)
    // The drawing-size cap: frames on a larger window are drawn at about this many pixels (the
    // window's shape) and scaled up once; the clock and the controls stay at the window's size.
    // 0: every frame at the window's own size.
    long max_draw_pixels = kDefaultDrawPixels;
    static constexpr long kDefaultDrawPixels = 1920L * 1080L;
};

// What the frames cost, each with its present (a frame held back counts with the one shown after it).
struct FrameFigures {
    long frames = 0, over_33 = 0, over_50 = 0;
    double median_ms = 0, slowest_ms = 0;
};

// Where the frames' time went so far (milliseconds, summed): the steps (the objects' code and
// their drawing), the presents, the background work done between frames (or handed over from
// the workers), and the art made ready for a room as it begins or before it comes next.
struct FrameWork {
    double step_ms = 0, present_ms = 0, tasks_ms = 0, prepare_ms = 0;
    long steps = 0, shown = 0;
    long presented = 0;  // frames put on the screen (a drawn frame still lacking art is held back)
};

class SdlCanvas;

// An open game window whose frames its owner drives: run_window on the desktop, the page's
// animation frames in the browser. Closing it (destroying) lets go of the window and sound.
class GameWindow {
public:
    // Null after a one-line message on stderr when there is no display.
    static std::unique_ptr<GameWindow> open(Engine& e, const WindowOptions& opt);
    virtual ~GameWindow() = default;
    virtual bool running() const = 0;      // the game has not ended, the window not closed
    virtual bool paused() const = 0;       // in the background: nothing steps
    virtual void set_paused(bool p) = 0;
    virtual void poll(int wait_ms) = 0;    // handles pending events (waiting up to wait_ms for one)
    // One step, drawn and presented. `launch` is the performance counter at start-up (for the
    // first-frame figure). False when it was the last step asked for. With `shown` false the step
    // runs (its objects' drawing code too, into nothing) but nothing is drawn or presented: a
    // display frame that has to catch up several steps draws only its last one.
    virtual bool tick(unsigned long long launch, bool shown = true) = 0;
    virtual int status() const = 0;        // 0, or 1 after a failed screenshot
    virtual long steps() const = 0;
    virtual SdlCanvas& canvas() = 0;
    virtual FrameFigures figures() const = 0;
    virtual FrameWork work() const = 0;
};

// Opens the window and runs the started engine at a fixed 30 steps per second until the game
// ends or the window closes. Returns 0, or 1 with a one-line message on stderr when there is
// no display.
int run_window(Engine& e, const WindowOptions& opt);

}  // namespace eng::sdl
