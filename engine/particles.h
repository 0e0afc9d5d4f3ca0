// The engine's particle effects, simulated step by step with their own generator so that they are
// deterministic and never disturb the game's random numbers.
#pragma once
#include <vector>

#include "engine/random.h"
#include "engine/types.h"

namespace eng {

enum class EffectKind { Explosion, Ring, Ellipse, Firework, Smoke, SmokeUp, Star, Spark, Flare, Cloud, Rain, Snow };
enum class EffectSize { Small, Medium, Large };

struct Particle {
    EffectKind kind;
    double x, y, vx, vy, gravity;
    double size, grow;   // radius in room pixels and its change per step
    int life, max_life;  // steps
    Color color;
    double spin, angle;
};

class Particles {
public:
    // An effect in front of (above) or behind (below) the instances.
    void create(EffectKind kind, double x, double y, EffectSize size, Color color, bool above);
    void step();
    void clear() { above_.clear(); below_.clear(); }
    void set_area(double vx, double vy, double vw, double vh) { vx_ = vx; vy_ = vy; vw_ = vw; vh_ = vh; }
    void reseed(uint64_t s) { rng_.seed_with(s); }
    const std::vector<Particle>& above() const { return above_; }
    const std::vector<Particle>& below() const { return below_; }
    size_t size() const { return above_.size() + below_.size(); }
    // For tests: how many effects of each colour were made.
    struct Made { EffectKind kind; EffectSize size; Color color; double x, y; bool above; };
    std::vector<Made> made;

private:
    static constexpr size_t kMaxParticles = 6000;
    std::vector<Particle> above_, below_;
    Random rng_{0x5eed};
    double vx_ = 0, vy_ = 0, vw_ = 640, vh_ = 480;
};

}  // namespace eng
