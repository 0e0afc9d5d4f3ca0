// Device services through the browser (see engine/web/web.h).
#include <emscripten.h>

#include "engine/log.h"
#include "engine/web/web.h"

EM_JS(void, gb_open_url, (const char* url), {
    try { window.open(UTF8ToString(url), "_blank", "noopener"); } catch (e) {}
});
EM_JS(void, gb_wake_lock, (int on), {
    if (Module.grimbeakWakeLock) Module.grimbeakWakeLock(!!on);
});
// The order of the tests matters: Android agents also contain Linux, and iPhone agents contain Mac
// OS X. An iPad may call itself Macintosh, so more than one touch point tells it from a desktop
// Mac. The numbers must match the cases in browser_os.
EM_JS(int, gb_os, (), {
    var ua = navigator.userAgent || "";
    if (/Android/i.test(ua)) return 3;
    if (/iPhone|iPad|iPod/i.test(ua) || (/Macintosh/.test(ua) && navigator.maxTouchPoints > 1)) return 4;
    if (/Windows/i.test(ua)) return 1;
    if (/Mac OS X|Macintosh/i.test(ua)) return 2;
    if (/Linux|X11|CrOS/i.test(ua)) return 0;
    return 5;
});

namespace eng::web {

OsKind browser_os() {
    switch (gb_os()) {
        case 0: return OsKind::Linux;
        case 1: return OsKind::Windows;
        case 2: return OsKind::MacOs;
        case 3: return OsKind::Android;
        case 4: return OsKind::Ios;
        default: return OsKind::Unknown;
    }
}

WebPlatform::WebPlatform() { os_kind = browser_os(); }

// The eng::web:: prefix is needed: the bare name would find this method again and recurse without
// end.
void WebPlatform::set_steer_buttons(bool on) {
    Platform::set_steer_buttons(on);
    eng::web::set_steer_buttons(on);
}

void WebPlatform::open_url(const std::string& url) {
    Platform::open_url(url);
    // rfind with position 0 matches only at the start of the string, so an address further inside
    // it does not count.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        debug_log("not opening " + url + ": only web addresses are opened");
        return;
    }
    gb_open_url(url.c_str());
}

void WebPlatform::set_power_saving(bool on) {
    Platform::set_power_saving(on);
    // The sense flips here: saving power means letting the screen sleep, so true passes 0.
    gb_wake_lock(on ? 0 : 1);
}

}  // namespace eng::web
