/*
 * Passes device requests on to SDL. The setters and open_url call the Platform base first and then
 * act through SDL; the fullscreen calls reach SDL only while window is set, and without one
 * fullscreen() gives the base's answer.
 */
#include "engine/sdl/platform.h"

#include <SDL.h>

#include <cstring>

#include "engine/log.h"

namespace eng::sdl {

OsKind sdl_os() {
    const char* p = SDL_GetPlatform();
    if (std::strcmp(p, "Android") == 0) return OsKind::Android;
    if (std::strcmp(p, "iOS") == 0) return OsKind::Ios;
    if (std::strcmp(p, "Windows") == 0) return OsKind::Windows;
    if (std::strcmp(p, "Mac OS X") == 0) return OsKind::MacOs;
    if (std::strcmp(p, "Linux") == 0) return OsKind::Linux;
    return OsKind::Unknown;
}

SdlPlatform::SdlPlatform() { os_kind = sdl_os(); }

void SdlPlatform::open_url(const std::string& url) {
    Platform::open_url(url);
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        debug_log("not opening " + url + ": only web addresses are opened");
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) debug_log(std::string("cannot open ") + url + ": " + SDL_GetError());
}

void SdlPlatform::set_power_saving(bool on) {
    Platform::set_power_saving(on);
    if (on) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

}  // namespace eng::sdl

namespace eng::sdl {

bool SdlPlatform::fullscreen() const {
    if (!window) return Platform::fullscreen();
    // The desktop flag includes the plain SDL_WINDOW_FULLSCREEN bit, so a nonzero result covers
    // both fullscreen modes.
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlPlatform::set_fullscreen(bool on) {
    Platform::set_fullscreen(on);
    if (window) SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace eng::sdl
