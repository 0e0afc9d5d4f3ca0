#include "draw/tap_hint.h"

#include <cmath>
#include <numbers>

#include "engine/sprite.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprTapHint{"sprTapHint"};
constexpr double kPulseSteps = 30;  // one swell a second
constexpr double kPulse = 0.12;     // it grows by this much of its size
}  // namespace

double tap_hint_scale(long step) {
    const double phase = std::fmod(double(step), kPulseSteps) / kPulseSteps;
    return 1 + kPulse * std::sin(phase * std::numbers::pi);  // a quick swell back to rest
}

void draw_tap_hint(eng::Canvas& c, double x, double y, long step) {
    if (const eng::Sprite* s = sprTapHint.get()) {
        const double k = tap_hint_scale(step);
        c.sprite(*s, 0, x, y, k, k);  // in the caller's opacity
    }
}

}  // namespace grimbeak
