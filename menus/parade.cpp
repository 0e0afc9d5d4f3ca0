#include "menus/parade.h"

#include <cmath>

#include "core/depths.h"
#include "core/levels.h"

namespace grimbeak {

namespace {
constexpr double kHopHeight = 25;
constexpr double kHopPeriod = 10;

// Start x is base x W plus a uniform real in [spread_lo, spread_hi); the sway's reach is a
// uniform real in [W / reach_lo_div, W / reach_hi_div).
struct RunnerRow {
    const char* kind;
    const char* sprite;
    int level;  // joins once this level is unlocked; the chicken and the eagle always run
    double base, spread_lo, spread_hi;
    double anim;  // frames per step
    double period_lo, period_hi;
    double reach_lo_div, reach_hi_div;
    bool hops;
};

constexpr double kAhead = 5.0 / 6, kThird = 1.0 / 3;
constexpr RunnerRow kRunners[] = {
    {"objChickenRun", "sprChickenWalkL", 0, kAhead, 0, 0, 0.25, 45, 60, 40, 30, false},
    {"objEagleRun", "sprEagleWalkL", 1, kThird, -100, -80, 1, 30, 60, 40, 30, false},
    {"objSharkRun", "sprSharkWalkL", 2, kThird, -80, -60, 0.25, 25, 50, 40, 30, false},
    {"objCamelRun", "sprCamelWalkL", 3, kThird, -60, -40, 0.25, 35, 60, 40, 30, false},
    {"objPenguinRun", "sprPenguinWalkL", 4, kThird, -40, -20, 0.33, 15, 30, 40, 30, false},
    {"objKangarooRun", "sprKangaWalkL", 5, kThird, -20, 0, 0.25, 45, 60, 30, 20, true},
    {"objElephantRun", "sprElephantWalkL", 6, kThird, 0, 20, 0.5, 45, 60, 40, 30, false},
    {"objPandaRun", "sprPandaWalkL", 7, kThird, 20, 40, 0.25, 15, 70, 40, 30, false},
    {"objMonkeyRun", "sprMonkeyWalkL", 8, kThird, 40, 60, 0.25, 5, 20, 40, 30, false},
    {"objBullRun", "sprBullWalkL", 9, kThird, 60, 80, 0.25, 15, 20, 40, 30, false},
    {"objLionRun", "sprLionWalkL", 10, kThird, 80, 100, 0.25, 15, 30, 40, 30, false},
};
constexpr int kRunnerCount = int(std::size(kRunners));
static_assert(kRunnerCount == kLevelCount + 1);


// A runner further right is drawn in front of one further left.
int depth_for(double x) { return int(std::lround(-x)); }

template <int N> void add_runner(eng::Registry& r) {
    r.add<ObjRun<N>>({.name = kRunners[N].kind, .parent = "parParadeRunner", .sprite = kRunners[N].sprite});
    if constexpr (N + 1 < kRunnerCount) add_runner<N + 1>(r);
}
}  // namespace

void register_parade_kinds(eng::Registry& r) {
    r.add<ObjParadeRunner>({.name = "parParadeRunner", .depth = depth::kParade});
    add_runner<0>(r);
}

void make_parade(const GameObject& menu) {
    const double W = menu.room_width(), y = menu.room_height() - ObjParadeRunner::kAboveBottom;
    for (const RunnerRow& row : kRunners) {
        // the chicken and the eagle always run; level 1 is always unlocked
        if (row.level > 1 && menu.G().unlocked[size_t(row.level)] != 1) continue;
        const double spread = row.spread_hi > row.spread_lo ? menu.rng().range(row.spread_lo, row.spread_hi) : 0;
        menu.spawn(row.kind, row.base * W + spread, y);
    }
}

void ObjParadeRunner::create() {
    const RunnerRow& row = kRunners[row_];
    const double W = room_width();
    image_xscale = image_yscale = kScale;
    image_speed = row.anim;
    period = rng().range(row.period_lo, row.period_hi);
    amplitude = rng().range(W / row.reach_lo_div, W / row.reach_hi_div);
    depth = depth_for(x);
}

void ObjParadeRunner::step() {
    const RunnerRow& row = kRunners[row_];
    const double t = G().t;
    image_xscale = image_yscale = kScale;
    x = xstart + amplitude * std::sin(t / period);
    if (row.hops) y = ystart - kHopHeight * std::fabs(std::sin(t / kHopPeriod));
    depth = depth_for(x);
}

void ObjParadeRunner::describe(eng::Fields& f) const {
    f.num("amplitude", amplitude);
    f.num("period", period);
}

}  // namespace grimbeak
