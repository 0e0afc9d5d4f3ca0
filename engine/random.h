// One seedable generator for all game code (PCG32), so a seed reproduces a whole run.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace eng {

class Random {
public:
    explicit Random(uint64_t seed = 1) { seed_with(seed); }
    void seed_with(uint64_t seed);
    uint64_t seed() const { return seed_; }
    // "Seed afresh": with a run seed this derives the next seed from it (reproducible);
    // without one it takes fresh entropy from the clock.
    void reseed_afresh();
    void set_run_seeded(bool s) { run_seeded_ = s; }

    uint32_t next_u32();
    double uniform();                       // [0, 1)
    double real(double n) { return uniform() * n; }           // [0, n)
    double range(double a, double b) { return a + uniform() * (b - a); }  // [a, b)
    int int_range(int a, int b);            // inclusive
    int below(int n) { return n <= 0 ? 0 : int(next_u32() % uint32_t(n)); }
    template <class T> T choose(std::initializer_list<T> items) {
        return *(items.begin() + below(int(items.size())));
    }

private:
    uint64_t state_ = 0, inc_ = 0, seed_ = 1, reseeds_ = 0;
    bool run_seeded_ = true;
};

}  // namespace eng
