// The browser build's device layer: what the page gives beyond SDL (engine/web/device.cpp) and
// the device services of engine/platform.h through the browser (engine/web/platform.cpp).
#pragma once
#include <functional>
#include <string>

#include "engine/platform.h"

namespace eng {
class Engine;
}

namespace eng::web {

// Tells the device layer when steering matters (a match is on): the on-screen steering controls
// show only then, and only when the page has no motion sensor or was refused one.
void set_steering_wanted(std::function<bool()> wanted);
// The player's choice: the on-screen steering controls instead of the motion sensor.
void set_steer_buttons(bool on);
// True while the on-screen steering controls are shown.
bool touch_steering_shown();
// The page is hidden (another tab, the phone locked): nothing steps and nothing sounds.
bool page_hidden();

class WebPlatform final : public Platform {
public:
    WebPlatform();
    // Web addresses (http and https only) open in a new tab.
    void open_url(const std::string& url) override;
    // Off: a screen wake lock is held (and taken again when the page comes back).
    void set_power_saving(bool on) override;
    void set_steer_buttons(bool on) override;
};

// The operating system the browser runs on, from its user agent.
OsKind browser_os();

}  // namespace eng::web
