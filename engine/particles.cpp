/*
 * Turns one effect request into a burst of particles with randomised motion, size or lifetime,
 * then moves, resizes and ages them once per step until they expire. create appends to the front
 * or the back list, and step walks both. The two share one generator, so for a given seed the
 * order of calls, and of the draws within them, decides the outcome. Rain and snow also depend on
 * the view rectangle given to set_area.
 */
#include "engine/particles.h"
#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

namespace {
double size_factor(EffectSize s) { return s == EffectSize::Small ? 0.5 : s == EffectSize::Medium ? 1.0 : 2.0; }
}

void Particles::create(EffectKind kind, double x, double y, EffectSize size, Color color, bool above) {
    // Recorded before the particle cap is checked, so an effect that spawns nothing still counts;
    // past 4096 entries the oldest 2048 go.
    if (made.size() > 4096) made.erase(made.begin(), made.begin() + 2048);
    made.push_back({kind, size, color, x, y, above});
    auto& list = above ? above_ : below_;
    // Checked once per effect, not per particle, so a list at 5999 still takes a whole burst.
    if (list.size() >= kMaxParticles) return;
    double f = size_factor(size);
    auto add = [&](Particle p) { list.push_back(p); };
    auto dir = [&]() { return rng_.range(0, 2 * std::numbers::pi); };
    switch (kind) {
        case EffectKind::Firework:
        case EffectKind::Explosion:
        case EffectKind::Spark: {
            int n = int(18 * f) + 6;
            for (int i = 0; i < n; ++i) {
                double a = dir(), sp = rng_.range(2, 7) * f;
                add({kind, x, y, std::cos(a) * sp, std::sin(a) * sp, kind == EffectKind::Firework ? 0.25 : 0.0,
                     rng_.range(2, 4) * f, -0.05, 0, int(rng_.range(16, 28)), color, 0, 0});
            }
            break;
        }
        case EffectKind::Smoke:
        case EffectKind::SmokeUp:
        case EffectKind::Cloud: {
            int n = int(6 * f) + 3;
            for (int i = 0; i < n; ++i) {
                double a = dir(), sp = rng_.range(0.3, 1.5) * f;
                add({kind, x + std::cos(a) * 6 * f, y + std::sin(a) * 6 * f, std::cos(a) * sp,
                     std::sin(a) * sp - (kind == EffectKind::SmokeUp ? 1.5 : 0.4), 0, rng_.range(6, 12) * f, 0.6 * f, 0,
                     int(rng_.range(18, 30)), color, 0, 0});
            }
            break;
        }
        case EffectKind::Star: {
            int n = int(5 * f) + 3;
            for (int i = 0; i < n; ++i) {
                double a = dir(), sp = rng_.range(1, 4) * f;
                add({kind, x, y, std::cos(a) * sp, std::sin(a) * sp, 0, rng_.range(5, 9) * f, -0.15, 0,
                     int(rng_.range(20, 30)), color, rng_.range(-8, 8), rng_.range(0, 72)});
            }
            break;
        }
        case EffectKind::Ring:
        case EffectKind::Ellipse:
        case EffectKind::Flare:
            // At medium size the radius starts at 6 and grows by 3 a step: 48 after 14 steps,
            // removed on the 15th.
            add({kind, x, y, 0, 0, 0, 6 * f, 3.0 * f, 0, 15, color, 0, 0});
            break;
        case EffectKind::Rain:
        case EffectKind::Snow: {
            // falls over the whole view
            int n = kind == EffectKind::Rain ? int(4 * f) : int(2 * f) + 1;
            for (int i = 0; i < n; ++i) {
                double px = vx_ + rng_.range(-50, vw_ + 50);
                // Lifetimes outlast the fall: at view height 480 rain lives 30 steps, so even the
                // slowest drop covers 540, past the 500 it needs.
                if (kind == EffectKind::Rain)
                    add({kind, px, vy_ - 20, -2, rng_.range(18, 24), 0, 1.5, 0, 0, int(vh_ / 18) + 4, color, 0, 0});
                else
                    add({kind, px, vy_ - 10, rng_.range(-1, 1), rng_.range(2, 4), 0, rng_.range(2, 4), 0, 0,
                         int(vh_ / 2) + 20, color, 0, 0});
            }
            break;
        }
    }
}

void Particles::step() {
    for (auto* list : {&above_, &below_}) {
        for (auto& p : *list) {
            p.x += p.vx;
            p.y += p.vy;
            p.vy += p.gravity;
            // A shrinking particle can reach zero before it expires; the clamp keeps its radius
            // from going negative.
            p.size = std::max(0.0, p.size + p.grow);
            p.angle += p.spin;
            if (p.kind == EffectKind::Snow) p.vx = std::clamp(p.vx + rng_.range(-0.3, 0.3), -2.0, 2.0);
            ++p.life;
        }
        list->erase(std::remove_if(list->begin(), list->end(), [](const Particle& p) { return p.life >= p.max_life; }),
                    list->end());
    }
}

}  // namespace eng
