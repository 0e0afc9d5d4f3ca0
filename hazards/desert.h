// The desert's sandstorms: a warning above the chicken, then for 200 steps the screen is all but
// covered in orange while twenty rounds of five sand bursts flare up. The sand hurts nobody; the
// storm's cost is the hidden field, and the camel's own slowdown while the global `spawned` is set.
#pragma once
#include "core/object.h"

namespace grimbeak {

// Runs the storms; only one runs in a room. The storm's progress is the global `spawned`: 0
// between storms, otherwise the rounds of sand bursts so far (1 to 20).
class ObjSandGen : public GameObject {
public:
    static constexpr double kCalmMin = 200, kCalmMax = 300;  // steps from a storm's end to the next warning
    static constexpr int kWarningSteps = 90;
    static constexpr int kRounds = 20;
    static constexpr int kBurstsPerRound = 5;
    static constexpr int kRoundSteps = 10;
    static constexpr eng::Color kSandColour{255, 160, 64};
    static constexpr double kCoverAlpha = 0.9;

    void create() override;
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
};

// One sand burst: an orange explosion and a buzz at a random spot, gone in the same step.
class ObjSand : public GameObject {
public:
    static constexpr int kHaptic = 47;

    void create() override;
};

void register_desert_hazards(eng::Registry& r);

}  // namespace grimbeak
