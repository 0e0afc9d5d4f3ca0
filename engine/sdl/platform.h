// Device services through SDL: the browser, the screen saver, the operating system.
#pragma once
#include <SDL.h>

#include "engine/platform.h"

namespace eng::sdl {

class SdlPlatform final : public Platform {
public:
    SdlPlatform();
    // Only web addresses are opened (http and https), never local files or other schemes.
    void open_url(const std::string& url) override;
    void set_power_saving(bool on) override;
    // The open window's fullscreen state (the window sets `window` while it is open).
    bool fullscreen() const override;
    void set_fullscreen(bool on) override;
    SDL_Window* window = nullptr;
};

// The operating system SDL was built for.
OsKind sdl_os();

}  // namespace eng::sdl
