/*
 * Steps a 64-bit state and scrambles it into 32-bit outputs, from which the fractions and integer
 * ranges are built; seeding fixes the sequence that follows.
 */
#include "engine/random.h"
#include <chrono>

namespace eng {

void Random::seed_with(uint64_t seed) {
    seed_ = seed;
    state_ = 0;
    // The increment must be odd for the generator to reach its full period.
    inc_ = (seed << 1u) | 1u;
    next_u32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    next_u32();
}

void Random::reseed_afresh() {
    if (run_seeded_) {
        // splitmix of the original seed and the number of reseeds so far
        uint64_t z = seed_ + 0x9e3779b97f4a7c15ULL * ++reseeds_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        uint64_t keep = reseeds_, orig = seed_;
        seed_with(z);
        // seed_with overwrote seed_; putting it back keeps later reseeds derived from the original
        // seed and the rising count.
        seed_ = orig;
        reseeds_ = keep;
    } else {
        seed_with(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    }
}

uint32_t Random::next_u32() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    // The mask avoids an undefined shift by 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

double Random::uniform() {
    uint64_t a = next_u32() >> 5, b = next_u32() >> 6;  // 53 bits
    return (double(uint32_t(a)) * 67108864.0 + double(uint32_t(b))) / 9007199254740992.0;
}

int Random::int_range(int a, int b) {
    if (b < a) { int t = a; a = b; b = t; }
    // Subtracted in 64 bits because b - a can overflow int; 1 to 6 gives a span of 6.
    uint32_t span = uint32_t(int64_t(b) - a + 1);
    return a + int(next_u32() % span);
}

}  // namespace eng
