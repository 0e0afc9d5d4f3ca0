// The page's motion sensor, on-screen steering, vibration and visibility (see engine/sdl/device.h).
// The page script (web/pre.js) listens to deviceorientation and works out the sideways tilt the
// same way the desktop's accelerometer path does; this side reads it, and when there is no
// sensor (or the permission was refused) draws left and right controls that tilt fully while held.
#include <SDL_image.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/sdl/device.h"
#include "engine/sdl/svg.h"
#include "engine/web/web.h"

// NaN while the page has no working motion sensor, else the tilt in -1..1
EM_JS(double, gb_sensor_tilt, (), {
    var m = Module.grimbeakMotion;
    return (m && m.active && !m.refused) ? m.tilt : NaN;
});
EM_JS(int, gb_page_hidden, (), { return document.hidden ? 1 : 0; });
EM_JS(void, gb_vibrate, (int ms), {
    try { if (navigator.vibrate) navigator.vibrate(ms); } catch (e) {}
});
EM_JS(void, gb_set_steering_shown, (int on), { Module.grimbeakTouchSteering = !!on; });
// WebGL as SDL's renderer asks for it, tried on a canvas of its own (the page tries it while the
// game downloads)
EM_JS(int, gb_has_webgl, (), {
    if (typeof Module.grimbeakWebGL === 'boolean') return Module.grimbeakWebGL ? 1 : 0;
    try {
        var c = document.createElement('canvas');
        var ok = !!(c.getContext('webgl') || c.getContext('experimental-webgl'));
        Module.grimbeakWebGL = ok;
        return ok ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

namespace eng::web {

namespace {

std::function<bool()> g_wanted;
bool g_buttons_chosen = false;

struct Steering {
    bool shown = false;
    SDL_FingerID left_finger = 0, right_finger = 0;
    bool left = false, right = false;
    double cx_left = 0, cx_right = 0, cy = 0, r = 0;
    SDL_Texture* tex[2] = {nullptr, nullptr};
    int tex_size = 0;
    SDL_Renderer* ren = nullptr;

    // The controls sit at the middle of the left and right edges: clear of the jump and duck key
    // areas in the bottom corners, the quit control in the top right, and most of the screen that
    // swipes use. A touch that starts on one steers; it never counts as a swipe.
    void layout(int w, int h) {
        r = std::round(std::min(h * 0.1, w * 0.06));
        cy = std::round(h * 0.5);
        cx_left = std::round(w * 0.015 + r);
        cx_right = std::round(w - w * 0.015 - r);
    }
    int hit(double x, double y) const {
        double reach = r * 1.35;
        if (std::hypot(x - cx_left, y - cy) <= reach) return -1;
        if (std::hypot(x - cx_right, y - cy) <= reach) return 1;
        return 0;
    }
    void drop() {
        for (auto*& t : tex)
            if (t) {
                SDL_DestroyTexture(t);
                t = nullptr;
            }
        tex_size = 0;
    }
};

Steering g_steer;

bool sensor_tilt(double& t) {
    double v = gb_sensor_tilt();
    if (std::isnan(v)) return false;
    t = std::clamp(v, -1.0, 1.0);
    return true;
}

}  // namespace

void set_steering_wanted(std::function<bool()> wanted) { g_wanted = std::move(wanted); }
void set_steer_buttons(bool on) { g_buttons_chosen = on; }
bool touch_steering_shown() { return g_steer.shown; }
bool page_hidden() { return gb_page_hidden() != 0; }

}  // namespace eng::web

namespace eng::sdl::device {

using eng::web::g_steer;

bool high_density() { return gb_has_webgl() != 0; }

void opened(Engine&, SDL_Window*, SDL_Renderer* r) { g_steer.ren = r; }

bool tilt(double& t) {
    if (!eng::web::g_buttons_chosen && eng::web::sensor_tilt(t)) return true;
    if (!g_steer.shown) return false;
    t = g_steer.left == g_steer.right ? 0 : g_steer.left ? -1 : 1;  // both held: straight on
    return true;
}

bool finger(Uint32 kind, SDL_FingerID id, double x, double y) {
    auto& s = g_steer;
    if (kind == SDL_FINGERDOWN) {
        if (!s.shown) return false;
        int side = s.hit(x, y);
        if (side < 0 && !s.left) {
            s.left = true;
            s.left_finger = id;
            return true;
        }
        if (side > 0 && !s.right) {
            s.right = true;
            s.right_finger = id;
            return true;
        }
        return false;
    }
    bool mine = (s.left && id == s.left_finger) || (s.right && id == s.right_finger);
    if (!mine) return false;
    if (kind == SDL_FINGERUP) {
        if (s.left && id == s.left_finger) s.left = false;
        if (s.right && id == s.right_finger) s.right = false;
    }
    return true;  // a steering finger's moves and lift are the control's
}

void draw(SDL_Renderer* r, int w, int h) {
    auto& s = g_steer;
    double unused = 0;
    const bool show = steering_use(eng::web::g_buttons_chosen, eng::web::sensor_tilt(unused),
                                   eng::web::g_wanted && eng::web::g_wanted()).buttons;
    if (show != s.shown) {
        s.shown = show;
        gb_set_steering_shown(show ? 1 : 0);
        if (!show) s.left = s.right = false;
    }
    if (!show) return;
    s.layout(w, h);
    int size = int(2 * s.r);
    if (size != s.tex_size) {
        s.drop();
        s.tex_size = size;
        const char* files[2] = {"/assets/touch/steer_left.svg", "/assets/touch/steer_right.svg"};
        for (int i = 0; i < 2; ++i) {
            std::string err;
            SDL_Surface* surf = rasterize_svg(files[i], size, size, err);
            if (!surf) {
                debug_log("steering control: " + err);
                continue;
            }
            s.tex[i] = SDL_CreateTextureFromSurface(r, surf);
            SDL_FreeSurface(surf);
            if (s.tex[i]) SDL_SetTextureBlendMode(s.tex[i], SDL_BLENDMODE_BLEND);
        }
    }
    SDL_RenderSetViewport(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    for (int i = 0; i < 2; ++i) {
        if (!s.tex[i]) continue;
        bool held = i == 0 ? s.left : s.right;
        SDL_SetTextureAlphaMod(s.tex[i], held ? 255 : 190);
        double cx = i == 0 ? s.cx_left : s.cx_right;
        double grow = held ? 0.92 : 1.0;  // pressed in a little while held
        SDL_FRect dst{float(cx - s.r * grow), float(s.cy - s.r * grow), float(2 * s.r * grow), float(2 * s.r * grow)};
        SDL_RenderCopyF(r, s.tex[i], nullptr, &dst);
    }
}

void vibrate(int ms) { gb_vibrate(ms); }

void closing() {
    g_steer.drop();
    g_steer.ren = nullptr;
}

}  // namespace eng::sdl::device
