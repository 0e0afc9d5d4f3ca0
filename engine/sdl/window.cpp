#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/sdl/audio.h"
#include "engine/sdl/device.h"
#include "engine/sdl/frontend.h"
#include "engine/sdl/platform.h"
#include "engine/sdl/sdl_canvas.h"

namespace eng::sdl {

namespace {

constexpr double kDeadZone = 0.15;
constexpr double kStickPress = 0.5, kStickRelease = 0.3;  // stick positions that press and let go an arrow
constexpr double kGravity = 9.81;
// The finger id the mouse has when the device's own controls see it (touch fingers are never negative).
constexpr SDL_FingerID kMouseFinger = -1;
// Registered in with_overlay_font and looked up in draw_overlay; the name has to differ from the
// game's own fonts.
const char* const kOverlayFont = "__overlay";

// Feeds the engine's input from SDL events and works out the tilt.
class InputFeed {
public:
    // Borrows engine, window and renderer, which have to outlive it; it owns the controller and
    // sensor it opens.
    InputFeed(Engine& e, SDL_Window* w, SDL_Renderer* r) : e_(e), win_(w), ren_(r) {}
    ~InputFeed() {
        if (controller_) SDL_GameControllerClose(controller_);
        if (accel_) SDL_SensorClose(accel_);
    }

    // Takes the first game controller and the first accelerometer that open; a failed open leaves
    // the pointer null and the loop goes on to the next. `haptics_` has to be set first, since
    // open_controller hands it the controller.
    void open_devices(SdlHaptics& h) {
        haptics_ = &h;
        for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
            if (SDL_IsGameController(i)) open_controller(i);
        for (int i = 0; i < SDL_NumSensors() && !accel_; ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accel_ = SDL_SensorOpen(i);
    }

    void event(const SDL_Event& ev) {
        switch (ev.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: key(ev.key); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                // the device's own controls (the browser's on-screen steering) take a mouse
                // press as they take a finger
                if (device::finger(ev.type == SDL_MOUSEBUTTONDOWN ? SDL_FINGERDOWN : SDL_FINGERUP, kMouseFinger,
                                   px(ev.button.x), py(ev.button.y)))
                    break;
                flush_motion();
                if (ev.type == SDL_MOUSEBUTTONDOWN) e_.input().raw_touch_down(px(ev.button.x), py(ev.button.y));
                else e_.input().raw_touch_up(px(ev.button.x), py(ev.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                if (device::finger(SDL_FINGERMOTION, kMouseFinger, px(ev.motion.x), py(ev.motion.y))) break;
                motion(px(ev.motion.x), py(ev.motion.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: finger(ev.tfinger, ev.type); break;
            case SDL_WINDOWEVENT:
                // the pointer left the window: it is nowhere over the room
                if (ev.window.event == SDL_WINDOWEVENT_LEAVE && !finger_down_) motion(-1e6, -1e6);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (!controller_) open_controller(ev.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (controller_ && ev.cdevice.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)))
                    close_controller();
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: button(ev.cbutton); break;
            default: break;
        }
    }

    // Before each step: the last pointer motion and the tilt.
    void before_step() {
        // Picks one steering source in order of priority: arrow keys or D-pad, the device's own
        // tilt, the accelerometer, then the analog stick. The value handed on is from -1 (left) to
        // 1 (right) for the sources read here, and 0 when nothing applies.
        flush_motion();
        stick_keys();
        double t = 0;
        if (left() || right()) {
            t = left() == right() ? 0 : left() ? -1 : 1;  // both held: straight on
        } else if (device::tilt(t)) {
            // the device's own sensor or on-screen steering
        } else if (accel_) {
            float d[3] = {0, 0, 0};
            if (SDL_SensorGetData(accel_, d, 3) == 0) t = accel_tilt(d);
        } else if (controller_) {
            // The axis runs from -32768 to 32767, so full left gives slightly less than -1 and
            // needs the clamp below.
            double v = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0;
            t = std::fabs(v) < kDeadZone ? 0 : std::clamp(v, -1.0, 1.0);
        }
        e_.input().set_tilt(t);
    }

    // Set on a key press and cleared by Window::handle after it has acted, so one press toggles
    // once.
    bool overlay_key = false;   // F3 was pressed
    bool fullscreen_key = false;

private:
    // The accelerometer in the screen's frame: tilting the right edge of the screen down steers right.
    // The sensor reads the reaction to gravity (it points up), so its component along the screen's
    // right-hand axis is negative then.
    double accel_tilt(const float* d) const {
        double along_right = d[0];  // natural (portrait) orientation: +x is right
        switch (SDL_GetDisplayOrientation(SDL_GetWindowDisplayIndex(win_))) {
            case SDL_ORIENTATION_LANDSCAPE: along_right = -d[1]; break;         // turned left: right is -y
            case SDL_ORIENTATION_LANDSCAPE_FLIPPED: along_right = d[1]; break;  // turned right: right is +y
            case SDL_ORIENTATION_PORTRAIT_FLIPPED: along_right = -d[0]; break;
            default: break;
        }
        // Example in the natural orientation: with the right edge tilted down by 30 degrees d[0]
        // is about -4.905, and 4.905 / 9.81 gives a tilt of 0.5 to the right. A shake beyond 1 g
        // is cut off at full tilt.
        return std::clamp(-along_right / kGravity, -1.0, 1.0);
    }

    bool left() const { return kb_left_ || pad_left_; }
    bool right() const { return kb_right_ || pad_right_; }

    // window coordinates to drawable (display) pixels
    double scale_x() const {
        // On a high-density display the drawable is larger than the window: 1600 pixels for a
        // window 800 wide gives 2, so mouse x 100 becomes 200. The defaults and the zero test keep
        // a failed or empty query from dividing by zero.
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(win_, &ww, &wh);
        SDL_GetRendererOutputSize(ren_, &dw, &dh);
        return ww > 0 ? double(dw) / ww : 1;
    }
    double scale_y() const {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(win_, &ww, &wh);
        SDL_GetRendererOutputSize(ren_, &dw, &dh);
        return wh > 0 ? double(dh) / wh : 1;
    }
    double px(int x) const { return x * scale_x(); }
    double py(int y) const { return y * scale_y(); }

    // Keeps just the newest position; several motions between two steps reach the engine as one
    // move.
    void motion(double x, double y) {
        has_motion_ = true;
        mx_ = x;
        my_ = y;
    }
    void flush_motion() {
        if (has_motion_) e_.input().raw_touch_move(mx_, my_);
        has_motion_ = false;
    }

    void finger(const SDL_TouchFingerEvent& f, Uint32 type) {
        int dw = 1, dh = 1;
        SDL_GetRendererOutputSize(ren_, &dw, &dh);
        // SDL reports fingers as fractions of the window, so they are scaled by the drawable size
        // directly and need no px or py.
        double x = double(f.x) * dw, y = double(f.y) * dh;
        // The device layer sees each finger first, including second and later ones, and may claim
        // it before the single-pointer rule applies.
        if (device::finger(type, f.fingerId, x, y)) return;  // the device's own controls
        if (type == SDL_FINGERDOWN) {
            if (finger_down_) return;  // one pointer: the first finger
            finger_down_ = true;
            finger_ = f.fingerId;
            flush_motion();
            e_.input().raw_touch_down(x, y);
        } else if (finger_down_ && f.fingerId == finger_) {
            if (type == SDL_FINGERUP) {
                // The last move goes out before the release, so that a drag ends where the finger
                // left the screen.
                flush_motion();
                finger_down_ = false;
                e_.input().raw_touch_up(x, y);
            } else {
                motion(x, y);
            }
        }
    }

    void key(const SDL_KeyboardEvent& k) {
        bool down = k.type == SDL_KEYDOWN;
        // Held keys repeat their down event; the engine gets one change per press and per release.
        if (k.repeat) return;
        switch (k.keysym.sym) {
            // The arrows are kept twice: as engine keys for whoever reads keys, and as flags here
            // for the steering in before_step.
            case SDLK_LEFT: kb_left_ = down; e_.input().raw_key(Key::Left, down); break;
            case SDLK_RIGHT: kb_right_ = down; e_.input().raw_key(Key::Right, down); break;
            case SDLK_UP: e_.input().raw_key(Key::Up, down); break;
            case SDLK_DOWN: e_.input().raw_key(Key::Down, down); break;
            case SDLK_BACKSPACE:
            case SDLK_ESCAPE:
            case SDLK_AC_BACK: e_.input().raw_key(Key::Backspace, down); break;
            case SDLK_F11:
                if (down) fullscreen_key = true;
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                if (down && (k.keysym.mod & KMOD_ALT)) fullscreen_key = true;
                else if (down != confirm_by_enter_) {  // Alt+Enter toggles fullscreen and confirms nothing
                    // The flag remembers whether Enter's press was passed on. After Alt+Enter it
                    // is still false, so the release matches it and is dropped. After a plain
                    // press it is true, so the release goes through even if Alt is down by then.
                    confirm_by_enter_ = down;
                    e_.input().raw_key(Key::Confirm, down);
                }
                break;
            case SDLK_SPACE: e_.input().raw_key(Key::Confirm, down); break;
            case SDLK_F3:
                if (down) overlay_key = true;
                break;
            default: break;
        }
    }

    void open_controller(int index) {
        controller_ = SDL_GameControllerOpen(index);
        if (controller_ && haptics_ && SDL_GameControllerHasRumble(controller_)) haptics_->set_controller(controller_);
    }
    void close_controller() {
        // let go of whatever the controller held
        for (size_t i = 0; i < pad_keys_.size(); ++i)
            if (pad_keys_[i]) e_.input().raw_key(Key(i), false);
        pad_keys_.fill(false);
        pad_left_ = pad_right_ = false;
        if (stick_left_) e_.input().raw_key(Key::Left, false);
        if (stick_right_) e_.input().raw_key(Key::Right, false);
        stick_left_ = stick_right_ = false;
        if (haptics_) haptics_->set_controller(nullptr);
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
    }
    void button(const SDL_ControllerButtonEvent& b) {
        if (!controller_ || b.which != SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_))) return;
        bool down = b.type == SDL_CONTROLLERBUTTONDOWN;
        // in a match south jumps and east ducks; in the menus and scenes they confirm and go back
        switch (b.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: pad_left_ = down; pad_key(Key::Left, down); break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pad_right_ = down; pad_key(Key::Right, down); break;
            case SDL_CONTROLLER_BUTTON_DPAD_UP: pad_key(Key::Up, down); break;  // a row up in the settings, a jump
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pad_key(Key::Down, down); break;
            case SDL_CONTROLLER_BUTTON_A: pad_key(Key::Up, down); pad_key(Key::Confirm, down); break;
            case SDL_CONTROLLER_BUTTON_B: pad_key(Key::Down, down); pad_key(Key::Cancel, down); break;
            case SDL_CONTROLLER_BUTTON_BACK: pad_key(Key::Backspace, down); break;
            case SDL_CONTROLLER_BUTTON_START: pad_key(Key::Confirm, down); break;  // confirms, as south does
            default: return;
        }
    }
    void pad_key(Key k, bool down) {
        if (pad_keys_[size_t(k)] == down) return;
        pad_keys_[size_t(k)] = down;
        e_.input().raw_key(k, down);
    }
    // The stick pushed well to a side presses that arrow (the menus slide with it); it lets go
    // nearer the middle, so a stick held at the threshold does not chatter.
    void stick_keys() {
        double v = controller_ ? SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0 : 0;
        const bool l = stick_left_ ? v < -kStickRelease : v < -kStickPress;
        const bool r = stick_right_ ? v > kStickRelease : v > kStickPress;
        if (l != stick_left_) { stick_left_ = l; e_.input().raw_key(Key::Left, l); }
        if (r != stick_right_) { stick_right_ = r; e_.input().raw_key(Key::Right, r); }
    }

    Engine& e_;
    SDL_Window* win_;
    SDL_Renderer* ren_;
    SdlHaptics* haptics_ = nullptr;
    SDL_GameController* controller_ = nullptr;
    SDL_Sensor* accel_ = nullptr;
    // Keyboard and pad have separate flags, so letting go of one does not cancel a direction still
    // held on the other.
    bool kb_left_ = false, kb_right_ = false, pad_left_ = false, pad_right_ = false;
    bool stick_left_ = false, stick_right_ = false, confirm_by_enter_ = false;
    std::array<bool, kKeyCount> pad_keys_{};
    bool has_motion_ = false, finger_down_ = false;
    double mx_ = 0, my_ = 0;
    SDL_FingerID finger_ = 0;
};

void draw_overlay(Engine& e, SdlCanvas& c) {
    // The engine's drawing state is set aside and put back at the end, so the overlay's font,
    // colours and alignment do not leak into the game's next drawing.
    DrawState keep = c.state;
    c.state = DrawState{};
    c.set_font(kOverlayFont);
    for (const auto& p : e.instances()) {
        const Instance& i = *p;
        if (!i.alive() || !i.kind) continue;
        Engine::Box b = e.bbox(i, i.x, i.y);
        c.set_alpha(0.9);
        if (!b.empty) {
            c.set_color(Color{40, 255, 90});
            // The right and bottom edges are pulled in by one: a box from 10 to 20 is outlined
            // from 10 to 19.
            c.rect(b.l, b.t, b.r - 1, b.b - 1, true);
        }
        c.set_color(Color{255, 60, 200});
        c.circle(i.x, i.y, 2, false);
        c.set_color(c_white);
        c.set_halign(HAlign::Left);
        c.set_valign(VAlign::Bottom);
        // The kind's name sits above the top left corner of the box, or at the instance's position
        // when it has no box.
        c.text(b.empty ? i.x : b.l, b.empty ? i.y : b.t, i.kind->name(), 1, 1, 0, -1, -1);
    }
    c.state = keep;
}

// Reads the frame back from the renderer, so it has to run before SDL_RenderPresent; afterwards
// the back buffer's content is no longer defined. The size is the drawable's, which may exceed the
// window's.
bool save_window_png(SDL_Renderer* r, const std::string& path, std::string& error) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (!ok) error = SDL_GetError();
    if (ok && IMG_SavePNG(s, path.c_str()) != 0) {
        error = IMG_GetError();
        ok = false;
    }
    SDL_FreeSurface(s);
    return ok;
}

// Masks and rasters of a room's art, made in the background so that its steps never wait on them.
// `room` is the current room or one that comes next (its art made ready before the change).
void prepare_room(Engine& e, SdlCanvas& canvas, Tasks& tasks,
                  const std::function<std::vector<const Sprite*>(const std::string&)>& room_art,
                  const std::function<std::vector<BackdropLayer>(const std::string&)>& pictures,
                  const std::string& room) {
    auto layers = [&](const RoomDef& r) {
        std::vector<BackdropLayer> all = r.backdrops;
        if (pictures)
            for (BackdropLayer& b : pictures(room)) all.push_back(std::move(b));
        return all;
    };
    canvas.set_preparing(room);  // what is made ready from here on is recorded as this room's
    std::vector<const Sprite*> art = room_art ? room_art(room) : std::vector<const Sprite*>{};
    for (const Sprite* s : canvas.seen_in(room)) art.push_back(s);
    std::sort(art.begin(), art.end());
    art.erase(std::unique(art.begin(), art.end()), art.end());
    double vw = 0, vh = 0;
    if (room == e.room_name()) {
        const View& v = e.view();
        vw = v.w > 0 ? v.w : e.room_width();
        vh = v.h > 0 ? v.h : e.room_height();
        if (const RoomDef* r = e.find_room(room))
            canvas.prepare_backdrops_async(layers(*r), vw, vh, r->width, r->height, tasks);
    } else if (const RoomDef* r = e.find_room(room)) {
        vw = r->view_w > 0 ? r->view_w : r->width;
        vh = r->view_h > 0 ? r->view_h : r->height;
        // its backdrops as its frames will draw them, surroundings and all
        canvas.prepare_backdrops_async(layers(*r), vw, vh, r->width, r->height, tasks);
    }
    const double scale = canvas.scale_for_view(vw > 0 ? vw : 640, vh > 0 ? vh : 480);
    for (const Sprite* s : art) {
        if (!s) continue;
        if (s->shares_mask() && !s->has_mask()) {
            auto m = std::make_shared<Mask>();
            tasks.post([s, m] { *m = s->build_mask(); }, [s, m] { s->install_mask(std::move(*m)); });
        }
        canvas.prepare_async(*s, tasks, scale);
    }
    canvas.set_preparing("");
}

// Without a GPU, SDL's OpenGL renderer runs on a software rasterizer (Mesa's llvmpipe) that maps
// some 60 MB of code and spends several milliseconds a frame presenting; SDL's own software
// renderer draws the same frames into the window's native framebuffer at a fraction of both.
// A Linux machine with a GPU has a render node; one without has none.
bool no_gpu() {
#if defined(__linux__) && !defined(__ANDROID__)
    // With the error code a missing folder does not throw but gives an empty listing, which ends
    // in true. "renderD128" counts as a GPU, "card0" does not.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
    return true;
#else
    return false;
#endif
}

// The kernel's high-water mark of resident memory in kB, or 0 where /proc/self/status does not
// exist.
long peak_rss_kb() {
    long kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
        std::fclose(f);
    }
    return kb;
}


// The C library's heap, kept close to what is in use. Pictures (a megabyte and more) get pages of
// their own that go back to the system as soon as the picture goes, instead of leaving holes in
// the heap that a window's resident size keeps for the rest of the run; the heap's top keeps a
// margin, so that the frames' smaller passing buffers do not ask the system for pages every frame.
void keep_heap_tight() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
}

// What the heap holds free (left by art let go, in the main heap and the workers' own) back to
// the system.
void give_back_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

class Window final : public GameWindow {
public:
    Window(Engine& e, const WindowOptions& opt, SDL_Window* win, SDL_Renderer* ren)
        : e_(e), opt_(opt), win_(win), ren_(ren), canvas_(ren, with_overlay_font(opt.fonts)), feed_(e, win, ren) {
        audio_ = opt.audio;
        if (!audio_ && opt.make_audio) audio_ = opt.make_audio();  // the sound opens after the window
        if (!audio_) {
            own_audio_ = std::make_unique<SdlAudio>(opt.sounds);
            audio_ = own_audio_.get();
        }
        tasks_ = opt.tasks;
        if (!tasks_) {
            own_tasks_ = make_default_tasks();
            tasks_ = own_tasks_.get();
        }
        feed_.open_devices(haptics_);
        if (auto* p = dynamic_cast<SdlPlatform*>(&e.platform())) p->window = win;
        canvas_.set_max_pixels(opt.max_draw_pixels);
        canvas_.spread_work(tasks_->threaded() ? nullptr : tasks_);  // without threads big rasters come in bands
        e.set_canvas(&canvas_);
        e.set_audio(audio_);
        e.set_haptics(&haptics_);
        device::opened(e, win, ren);
#ifdef NDEBUG
        f3_ = opt.debug_overlay;
#else
        f3_ = true;
#endif
        overlay_ = opt.debug_overlay;
        freq_ = double(SDL_GetPerformanceFrequency());
        remember_place();
        if (opt.start) opt.start();
    }

    ~Window() override {
        if (opt_.on_close)
            opt_.on_close(kept_x_, kept_y_, kept_w_, kept_h_, (SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
        if (steps_ > 1) {
            SdlCanvas::Stats st = canvas_.stats();
            char line[600];
            std::vector<float> sorted = frame_ms_;
            std::sort(sorted.begin(), sorted.end());
            auto at = [&](double q) { return sorted.empty() ? 0.0 : double(sorted[size_t(q * double(sorted.size() - 1))]); };
            int dw = 0, dh = 0;
            canvas_.drawing_size(dw_, dh_, dw, dh);
            std::snprintf(line, sizeof line,
                          "window: %ld steps, %.2f ms stepping and drawing, %.2f ms presenting per step; "
                          "%ld rasters in %.0f ms; first frame %.0f ms after launch; frames with their present: "
                          "median %.1f ms, 95th percentile %.1f ms, slowest %.1f ms, %ld over 33 ms, %ld over 50 ms, "
                          "%ld steps held back; slowest first step of a room %.1f ms; drawn at %dx%d for %dx%d",
                          steps_, step_time_ * 1000 / double(steps_ - 1), present_time_ * 1000 / double(steps_ - 1),
                          st.rasterized, st.raster_ms, first_frame_ * 1000, at(0.5), at(0.95), slowest_ms_, over_33_,
                          over_50_, held_total_, first_room_ms_, dw, dh, dw_, dh_);
            debug_log(line);
            size_t mask_bytes = 0;
            for (const auto& [n, sp] : SpriteStore::get().all())
                if (sp->has_mask()) {
                    const Mask& m = sp->mask(0);
                    mask_bytes += m.bits.size() + (m.packed.size() + m.packed_mirror.size()) * sizeof(uint64_t) + (m.runs.size() + m.run_start.size() + m.row_l.size() * 2) * sizeof(int);
                }
            size_t pcm = 0;
            if (auto* sa = dynamic_cast<SdlAudio*>(audio_)) pcm = sa->held().bytes;
            std::snprintf(line, sizeof line,
                          "memory: peak %.1f MB resident; held now: %.1f MB sound samples, %.1f MB sprite textures, "
                          "%.1f MB collision masks",
                          double(peak_rss_kb()) / 1024, double(pcm) / 1048576, double(canvas_.texture_bytes()) / 1048576,
                          double(mask_bytes) / 1048576);
            debug_log(line);
        }
        tasks_->finish();  // hand-overs still due go to the canvas and the audio while they exist
        device::closing();
        audio_->stop_all();
        haptics_.stop_all();
        e_.set_canvas(nullptr);
        e_.set_haptics(nullptr);
        if (auto* p = dynamic_cast<SdlPlatform*>(&e_.platform())) p->window = nullptr;
        if (!opt_.audio) e_.set_audio(nullptr);
        own_audio_.reset();
        canvas_.drop_textures();
    }

    bool running() const override { return running_ && !e_.ended(); }
    bool paused() const override { return paused_; }
    int status() const override { return result_; }
    long steps() const override { return steps_; }
    SdlCanvas& canvas() override { return canvas_; }
    FrameFigures figures() const override {
        FrameFigures f;
        f.frames = long(frame_ms_.size());
        f.over_33 = over_33_;
        f.over_50 = over_50_;
        f.slowest_ms = slowest_ms_;
        if (!frame_ms_.empty()) {
            std::vector<float> v = frame_ms_;
            std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
            f.median_ms = v[v.size() / 2];
        }
        return f;
    }

    FrameWork work() const override { return work_; }

    void set_paused(bool p) override {
        // Several events may ask for the same pause; acting on a change alone keeps the audio's
        // pause calls paired.
        if (p == paused_) return;
        paused_ = p;
        audio_->pause(p);
    }

    void poll(int wait_ms) override {
        SDL_Event ev;
        // Waits for one event at most `wait_ms`, then drains the rest of the queue without
        // waiting. With 0 it does not wait at all.
        if (wait_ms > 0 && SDL_WaitEventTimeout(&ev, wait_ms)) handle(ev);
        while (SDL_PollEvent(&ev)) handle(ev);
    }

    bool tick(unsigned long long launch, bool shown) override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(ren_, &w, &h);
        if (w != dw_ || h != dh_) {
            dw_ = w;
            dh_ = h;
            e_.set_display(w, h);
            int ww = 0, wh = 0;
            SDL_GetWindowSize(win_, &ww, &wh);
            e_.set_display_density(ww > 0 ? double(w) / ww : 1);
        }
        if (wants_turn_picture(w, h)) {
            // taller than wide: the game waits, showing the picture that asks to turn the device
            if (!tall_) audio_->pause(true);
            tall_ = true;
            tasks_->poll(4);
            canvas_.allow_incomplete(false);  // this frame is shown whatever it holds
            e_.draw(canvas_);
            bool last = opt_.max_steps >= 0 && steps_ + ++tall_frames_ >= opt_.max_steps;
            if (last && !opt_.screenshot_path.empty()) {
                std::string err;
                if (!save_window_png(ren_, opt_.screenshot_path, err)) {
                    std::fprintf(stderr, "grimbeak: cannot save %s: %s\n", opt_.screenshot_path.c_str(), err.c_str());
                    result_ = 1;
                }
            }
            SDL_RenderPresent(ren_);
            ++work_.presented;
            if (last) running_ = false;
            return !last;
        }
        if (tall_) {
            tall_ = false;
            if (!paused_) audio_->pause(false);
        }
        feed_.before_step();
        if (opt_.before_step) opt_.before_step(e_);
        if (room_.empty()) canvas_.set_room(e_.room_name());  // the first frame draws what it needs itself
        // the first step and the last one asked for are always drawn
        const bool final = opt_.max_steps >= 0 && steps_ + 1 + tall_frames_ >= opt_.max_steps;
        if (room_.empty() || final) shown = true;
        if (final) canvas_.spread_work(nullptr);  // the last frame asked for holds all its art
        const long rasters_before = canvas_.stats().rasterized, stand_ins_before = canvas_.stats().stand_ins;
        const std::string drawn_room = shown_any_ ? std::string() : e_.room_name();
        Uint64 t0 = SDL_GetPerformanceCounter();
        if (!shown) {
            // the objects' drawing code runs as always (it may move things on), into nothing
            e_.set_canvas(nullptr);
            e_.step();
            e_.set_canvas(&canvas_);
            work_.step_ms += ms_since(t0);
            ++work_.steps;
            after_step(false, 0);
            ++steps_;
            unshown_ms_ += double(SDL_GetPerformanceCounter() - t0) * 1000 / freq_;
            make_next_rooms_ready();
            return true;
        }
        e_.step();
        work_.step_ms += ms_since(t0);
        ++work_.steps;
        ++work_.shown;
        if (overlay_) draw_overlay(e_, canvas_);
        device::draw(ren_, w, h);
        Uint64 t1 = SDL_GetPerformanceCounter();
        after_step(true, double(t1 - t0) * 1000 / freq_);
        ++steps_;
        bool last = opt_.max_steps >= 0 && steps_ + tall_frames_ >= opt_.max_steps;
        if (last && !opt_.screenshot_path.empty()) {
            std::string err;
            if (!save_window_png(ren_, opt_.screenshot_path, err)) {
                std::fprintf(stderr, "grimbeak: cannot save %s: %s\n", opt_.screenshot_path.c_str(), err.c_str());
                result_ = 1;
            }
        }
        // a frame that lacks art still being made stays off the screen (the last one stays up) for
        // at most a third of a second; the steps go on meanwhile
        // Nor is anything shown at start-up before the first room that lasts: a room left at the
        // end of the frame that would be the first shown (the start-up room, one step long) would
        // only stand frozen while the workers make the next room's art. The window shows nothing
        // until that art is ready (without workers it is made as the next room's frames need it,
        // while the page's loading screen stays up).
        const bool left_already = !shown_any_ && e_.room_name() != drawn_room;
        bool first_shown = false;
        if ((canvas_.incomplete() || left_already) && !last) {
            ++held_frames_;
            ++held_total_;
            canvas_.set_last_shown(false);
        } else {
            const Uint64 p0 = SDL_GetPerformanceCounter();
            SDL_RenderPresent(ren_);
            work_.present_ms += ms_since(p0);
            ++work_.presented;
            canvas_.set_last_shown(true);
            held_frames_ = 0;
            first_shown = !shown_any_;
            shown_any_ = true;
        }
        // stand-ins too are shown for at most a third of a second in a row; then a frame waits for
        // (or, without threads, makes) the art it lacks
        stand_in_frames_ = canvas_.stats().stand_ins > stand_ins_before ? stand_in_frames_ + 1 : 0;
        // (without workers nothing is held before the first frame shown: the page's loading
        // screen stays up until then, and a stand-in lets it go sooner)
        canvas_.allow_incomplete((shown_any_ || tasks_->threaded()) && held_frames_ < 10 && stand_in_frames_ < 10);
        canvas_.must_show(!shown_any_ && !tasks_->threaded());
        Uint64 t2 = SDL_GetPerformanceCounter();
        if (steps_ > 1) {
            // the whole frame: the step, its drawing and the present (the software renderer
            // draws inside the present); a held frame counts with the one shown after it
            // and the steps before it that were not drawn
            // (nothing stood frozen on the screen before the first frame shown)
            const double ms = double(t2 - t0) * 1000 / freq_ + (first_shown ? 0 : held_ms_ + unshown_ms_);
            held_ms_ = held_frames_ > 0 ? ms : 0;
            if (held_frames_ == 0) {
                frame_ms_.push_back(float(ms));
                slowest_ms_ = std::max(slowest_ms_, ms);
                if (ms > 33) ++over_33_;
                if (ms > 50) ++over_50_;
                if (ms > 33)
                    debug_log("window: frame " + std::to_string(steps_) + " in " + e_.room_name() + " took " +
                              std::to_string(int(ms)) + " ms with its present (" +
                              std::to_string(canvas_.stats().rasterized - rasters_before) + " rasters made in it)");
            }
        }
        unshown_ms_ = 0;
        if (first_shown) first_frame_ = double(t2 - launch) / freq_;
        if (room_.empty()) {
            // the rest of the first room's art, now that its first frame is up
            room_ = e_.room_name();
            canvas_.set_room(room_);
            prepare(room_);
            follow_pictures(true);
        }
        make_next_rooms_ready();
        if (steps_ > 1) {  // the first step rasterizes the room's art
            step_time_ += double(t1 - t0) / freq_;
            present_time_ += double(t2 - t1) / freq_;
        }
        if (last) running_ = false;
        // hand over what the workers finished (or, without threads, do a slice of the work)
        // (without threads, not after a frame whose draws made art themselves: one piece of
        // work a frame, so that no frame does two)
        const Uint64 q0 = SDL_GetPerformanceCounter();
        if (tasks_->threaded() || canvas_.spent_ms() < 8) tasks_->poll(4);
        work_.tasks_ms += ms_since(q0);
        return !last;
    }

    // After each step: a room that began at its end gets its art made; the first frame drawn in
    // a room is timed; two steps after it the art of the rooms left behind goes.
    void after_step(bool shown, double ms) {
        if (!room_.empty() && e_.room_name() != room_) {
            // the room changed at the end of this step: its art gets the time until the next
            room_ = e_.room_name();
            canvas_.set_room(room_);
            prepare(room_);
            follow_pictures(true);
            first_of_room_ = true;
            next_.clear();
            made_ready_.clear();
        } else if (first_of_room_) {
            if (!shown) return;
            first_room_ms_ = std::max(first_room_ms_, ms);
            first_of_room_ = false;
            release_at_ = steps_ + 2;
        } else if (release_at_ >= 0 && steps_ >= release_at_) {
            // two frames into a room: the art of the rooms left behind goes (what this room
            // drew or had made ready stays)
            release_at_ = -1;
            const size_t before = canvas_.texture_bytes();
            canvas_.release_unused(2);
            give_back_free_memory();
            char line[200];
            std::snprintf(line, sizeof line, "window: %s: %.1f MB of textures, %.1f MB of the rooms before let go; peak %.1f MB resident",
                          room_.c_str(), double(canvas_.texture_bytes()) / 1048576,
                          double(before - canvas_.texture_bytes()) / 1048576, double(peak_rss_kb()) / 1024);
            debug_log(line);
            debug_log("window: the largest textures held: " + canvas_.largest_textures(8));
        }
    }

    // The rooms the game says come next: once the answer has held for a third of a second (a
    // row of entries sliding past asks for nothing), their art is made in the background.
    const std::vector<std::string>& made_ready() const { return made_ready_; }

private:
    double ms_since(Uint64 t0) const { return double(SDL_GetPerformanceCounter() - t0) * 1000 / freq_; }
    // a room's art made ready in the background (the current room's or one that comes next)
    void prepare(const std::string& room) {
        const Uint64 t0 = SDL_GetPerformanceCounter();
        prepare_room(e_, canvas_, *tasks_, opt_.room_art, opt_.room_pictures, room);
        const double ms = ms_since(t0);
        work_.prepare_ms += ms;
        if (ms >= 1) note_work("art of " + room + " posted", ms);
    }

    // The pictures the room's objects draw as backdrops follow the room as it goes on (the
    // story's next panel picture is made ready, one gone by goes).
    void follow_pictures(bool room_began) {
        if (!opt_.room_pictures || room_.empty()) return;
        const std::vector<BackdropLayer> layers = opt_.room_pictures(room_);
        std::vector<std::string> names;
        for (const BackdropLayer& b : layers) names.push_back(b.sprite);
        if (room_began) {  // made ready with the room
            pictures_ = std::move(names);
            return;
        }
        if (names == pictures_) return;
        for (const std::string& old : pictures_)
            if (std::find(names.begin(), names.end(), old) == names.end()) canvas_.let_go_of_picture(old);
        std::vector<BackdropLayer> fresh;
        for (const BackdropLayer& b : layers)
            if (std::find(pictures_.begin(), pictures_.end(), b.sprite) == pictures_.end()) fresh.push_back(b);
        pictures_ = std::move(names);
        const RoomDef* r = e_.find_room(room_);
        if (fresh.empty() || !r) return;
        const View& v = e_.view();
        const Uint64 t0 = SDL_GetPerformanceCounter();
        canvas_.set_preparing(room_);
        canvas_.prepare_backdrops_async(fresh, v.w > 0 ? v.w : e_.room_width(), v.h > 0 ? v.h : e_.room_height(),
                                        r->width, r->height, *tasks_);
        canvas_.set_preparing("");
        work_.prepare_ms += ms_since(t0);
    }

    void make_next_rooms_ready() {
        follow_pictures(false);
        if (!opt_.next_rooms || room_.empty()) return;
        std::vector<std::string> next = opt_.next_rooms(e_);
        if (next != next_) {
            next_ = std::move(next);
            next_since_ = steps_;
            return;
        }
        if (steps_ - next_since_ < 10) return;
        // a room no longer next (the level select's row moved on to another entry): the art made
        // ready for it goes, unless this room or a room still next draws it
        for (auto it = made_ready_.begin(); it != made_ready_.end();) {
            if (std::find(next_.begin(), next_.end(), *it) != next_.end()) {
                ++it;
                continue;
            }
            std::vector<std::string> keep = next_;
            keep.push_back(room_);
            const size_t before = canvas_.texture_bytes();
            canvas_.let_go_of(*it, keep);
            debug_log("window: " + *it + " is no longer next: " +
                      std::to_string((before - canvas_.texture_bytes()) >> 20) + " MB of its art let go");
            it = made_ready_.erase(it);
        }
        for (const std::string& r : next_) {
            if (r == room_ || std::find(made_ready_.begin(), made_ready_.end(), r) != made_ready_.end()) continue;
            made_ready_.push_back(r);
            debug_log("window: making " + r + "'s art ready in " + room_);
            prepare(r);
        }
    }

    static std::vector<FontSpec> with_overlay_font(const std::vector<FontSpec>& game) {
        // The overlay's font goes at the end, so the game's fonts keep their positions.
        std::vector<FontSpec> fonts = game;
        fonts.push_back(FontSpec{kOverlayFont, "DejaVu Sans", 11});
        if (game.empty()) std::swap(fonts.front(), fonts.back());  // no game fonts: the overlay's is the default
        return fonts;
    }

    // The place and size the window reopens with: its last ones as an ordinary window (not
    // fullscreen, maximized or minimized).
    void remember_place() {
        const Uint32 f = SDL_GetWindowFlags(win_);
        if (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
        SDL_GetWindowPosition(win_, &kept_x_, &kept_y_);
        SDL_GetWindowSize(win_, &kept_w_, &kept_h_);
    }

    void handle(const SDL_Event& ev) {
        switch (ev.type) {
            case SDL_QUIT: running_ = false; break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND: set_paused(true); break;
            case SDL_APP_DIDENTERFOREGROUND: set_paused(false); break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: canvas_.drop_textures(); break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_MOVED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED: remember_place(); break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: set_paused(true); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN: set_paused(false); break;
                    // without the focus the game waits where it stopped (a desktop player who
                    // switches windows comes back to the same moment of the match)
                    case SDL_WINDOWEVENT_FOCUS_LOST: set_paused(true); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: set_paused(false); break;
                    default: break;
                }
                break;
            default: break;
        }
        feed_.event(ev);
        if (feed_.fullscreen_key) {
            feed_.fullscreen_key = false;
            bool fs = (SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(win_, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        if (feed_.overlay_key) {
            feed_.overlay_key = false;
            if (f3_) overlay_ = !overlay_;
        }
    }

    Engine& e_;
    struct Kept {  // what the window needs of its options after opening
        Kept(const WindowOptions& o)
            : audio(o.audio), max_steps(o.max_steps), screenshot_path(o.screenshot_path), before_step(o.before_step),
              room_art(o.room_art), next_rooms(o.next_rooms), room_pictures(o.room_pictures), on_close(o.on_close) {}
        Audio* audio;
        long max_steps;
        std::string screenshot_path;
        std::function<void(Engine&)> before_step;
        std::function<std::vector<const Sprite*>(const std::string&)> room_art;
        std::function<std::vector<std::string>(const Engine&)> next_rooms;
        std::function<std::vector<BackdropLayer>(const std::string&)> room_pictures;
        std::function<void(int, int, int, int, bool)> on_close;
    } opt_;
    std::vector<std::string> next_, made_ready_;  // what the game says comes next; rooms made ready
    long next_since_ = 0, release_at_ = -1, stand_in_frames_ = 0;
    SDL_Window* win_;
    SDL_Renderer* ren_;
    SdlCanvas canvas_;
    std::unique_ptr<SdlAudio> own_audio_;
    Audio* audio_ = nullptr;
    std::unique_ptr<Tasks> own_tasks_;
    Tasks* tasks_ = nullptr;
    std::string room_;
    double slowest_ms_ = 0, first_room_ms_ = 0;
    long over_33_ = 0, over_50_ = 0, held_frames_ = 0, held_total_ = 0;
    double held_ms_ = 0;           // time of the frames held back since the last one shown
    double unshown_ms_ = 0;        // time of the steps not drawn since the last frame drawn
    std::vector<float> frame_ms_;  // every shown frame's time, with its present
    bool first_of_room_ = false;
    bool shown_any_ = false;  // a frame has been presented
    std::vector<std::string> pictures_;  // the room's pictures made ready
    SdlHaptics haptics_;
    InputFeed feed_;
    bool f3_ = false, overlay_ = false, running_ = true, paused_ = false, tall_ = false;
    long tall_frames_ = 0;
    double freq_ = 1;
    FrameWork work_;
    long steps_ = 0;
    double step_time_ = 0, present_time_ = 0, first_frame_ = 0;
    int dw_ = 0, dh_ = 0;
    int result_ = 0;
    int kept_x_ = 0, kept_y_ = 0, kept_w_ = 0, kept_h_ = 0;
};

struct WindowPlace {
    int x, y, w, h;
};

// The display whose usable area holds the point, or -1.
int display_holding(int x, int y) {
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(d, &r) == 0 && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return d;
    }
    return -1;
}

// Where and how big the window opens: a kept place only while its middle is on a display, and
// a size too big for that display's usable area scaled down to fit, keeping its shape (room is
// left for the window's frame and title bar).
WindowPlace window_place(const WindowOptions& opt) {
    WindowPlace p{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), std::max(1, opt.width), std::max(1, opt.height)};
    int display = 0;
    if (opt.place) {
        const int d = display_holding(opt.x + p.w / 2, opt.y + p.h / 2);
        if (d >= 0) {
            p.x = opt.x;
            p.y = opt.y;
            display = d;
        }
    }
    SDL_Rect usable;
    if (opt.fit && SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const double room_w = usable.w * 0.96, room_h = usable.h * 0.92;
        const double scale = std::min({1.0, room_w / p.w, room_h / p.h});
        if (scale < 1) {
            p.w = std::max(1, int(p.w * scale));
            p.h = std::max(1, int(p.h * scale));
            if (p.x != int(SDL_WINDOWPOS_CENTERED)) {  // a kept place that no longer fits: centre it
                p.x = p.y = int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
            }
        }
    }
    if (p.x == int(SDL_WINDOWPOS_CENTERED)) p.x = p.y = int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    return p;
}

// The window and renderer, or null after a one-line message.
bool open_sdl_window(const WindowOptions& opt, SDL_Window*& win, SDL_Renderer*& ren) {
    SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // a landscape game: phones keep the screen turned sideways (either way round)
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "grimbeak: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    {
        // SDL falls back to drivers that show nothing; only use them when asked for by name
        const char* drv = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        bool invisible = drv && (std::strcmp(drv, "offscreen") == 0 || std::strcmp(drv, "dummy") == 0 ||
                                 std::strcmp(drv, "evdev") == 0);
        if (invisible && !(asked && std::strstr(asked, drv))) {
            std::fprintf(stderr, "grimbeak: cannot open a window: no display (only the %s video driver is available)\n",
                         drv);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_InitSubSystem(SDL_INIT_SENSOR);
    Uint32 flags = SDL_WINDOW_RESIZABLE | (device::high_density() ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
    if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const WindowPlace at = window_place(opt);
    win = SDL_CreateWindow(opt.title.c_str(), at.x, at.y, at.w, at.h, flags);
    if (!win) {
        std::fprintf(stderr, "grimbeak: cannot open a window: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_SENSOR | SDL_INIT_GAMECONTROLLER | SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetWindowMinimumSize(win, std::min(opt.min_width, at.w), std::min(opt.min_height, at.h));
    if (!opt.icon_svg.empty()) {
        // the task bar's picture of the window, for desktops that do not take it from the desktop entry
        SDL_RWops* rw = SDL_RWFromFile(opt.icon_svg.c_str(), "rb");
        SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, 64, 64) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (icon) {
            SDL_SetWindowIcon(win, icon);
            SDL_FreeSurface(icon);
        } else {
            debug_log("no window icon from " + opt.icon_svg + ": " + SDL_GetError());
        }
    }
    ren = nullptr;
    if (no_gpu() && !SDL_getenv("SDL_RENDER_DRIVER")) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!ren)
        ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!ren) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!ren) {
        std::fprintf(stderr, "grimbeak: cannot open a window: %s\n", SDL_GetError());
        SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_SENSOR | SDL_INIT_GAMECONTROLLER | SDL_INIT_VIDEO);
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(ren, &info) == 0)
        debug_log(std::string("video: ") + SDL_GetCurrentVideoDriver() + ", renderer: " + info.name);
    return true;
}

// Owns the SDL window and renderer around the game window, closing them last.
class OwnedWindow final : public GameWindow {
public:
    OwnedWindow(SDL_Window* w, SDL_Renderer* r, std::unique_ptr<Window> inner) : w_(w), r_(r), in_(std::move(inner)) {}
    ~OwnedWindow() override {
        in_.reset();
        SDL_DestroyRenderer(r_);
        SDL_DestroyWindow(w_);
        SDL_QuitSubSystem(SDL_INIT_SENSOR | SDL_INIT_GAMECONTROLLER | SDL_INIT_VIDEO);
    }
    bool running() const override { return in_->running(); }
    bool paused() const override { return in_->paused(); }
    void set_paused(bool p) override { in_->set_paused(p); }
    void poll(int wait_ms) override { in_->poll(wait_ms); }
    bool tick(unsigned long long launch, bool shown) override { return in_->tick(launch, shown); }
    int status() const override { return in_->status(); }
    long steps() const override { return in_->steps(); }
    SdlCanvas& canvas() override { return in_->canvas(); }
    FrameFigures figures() const override { return in_->figures(); }
    FrameWork work() const override { return in_->work(); }

private:
    SDL_Window* w_;
    SDL_Renderer* r_;
    std::unique_ptr<Window> in_;
};

}  // namespace

std::unique_ptr<GameWindow> GameWindow::open(Engine& e, const WindowOptions& opt) {
    keep_heap_tight();
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    if (!open_sdl_window(opt, win, ren)) return nullptr;
    return std::make_unique<OwnedWindow>(win, ren, std::make_unique<Window>(e, opt, win, ren));
}

// Returns 1 if the window does not open, otherwise the window's own status. Without a launch time
// from the caller, the clock for the first frame starts here.
int run_window(Engine& e, const WindowOptions& opt) {
    const Uint64 launch = opt.launched ? opt.launched : SDL_GetPerformanceCounter();
    std::unique_ptr<GameWindow> w = GameWindow::open(e, opt);
    if (!w) return 1;
    const double freq = double(SDL_GetPerformanceFrequency());
    // Length of a step in performance counter units, the unit of `next` and `now` too.
    const double period = freq / Engine::kStepsPerSecond;
    double next = double(SDL_GetPerformanceCounter());
    bool was_paused = false;
    while (w->running()) {
        if (w->paused()) {
            // nothing steps in the background; wait for the window to come back
            w->poll(250);
            was_paused = true;
            continue;
        }
        w->poll(0);
        // The events just handled may have closed or paused the window, so both are asked again
        // before stepping.
        if (!w->running() || w->paused()) continue;
        // The schedule starts afresh after a pause; otherwise the time away would look like a
        // stall.
        if (was_paused) next = double(SDL_GetPerformanceCounter());
        was_paused = false;
        if (!w->tick(launch)) break;
        // steady pacing on the clock: sleep until the next step is due
        next += period;
        double now = double(SDL_GetPerformanceCounter());
        // With a period of 10 and `next` at 100, `now` at 130 keeps the schedule and the following
        // steps run without sleep until caught up; at 145 the schedule moves to 145 and the lost
        // steps are dropped.
        if (now > next + 4 * period) next = now;  // too far behind (a stall): do not rush to catch up
        while (now < next) {
            // Rounded down to whole milliseconds, so the delay does not aim past the due time; a
            // remainder under 1 ms is not slept. Since `next` advances by exact periods, such
            // remainders do not add up.
            auto ms = Uint32((next - now) * 1000 / freq);
            if (ms == 0) break;
            SDL_Delay(ms);
            now = double(SDL_GetPerformanceCounter());
        }
    }
    return w->status();
}

}  // namespace eng::sdl
