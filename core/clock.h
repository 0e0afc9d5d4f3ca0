// The match clock and the time-up banner.
#pragma once
#include "core/object.h"

namespace grimbeak {

class ObjDrawer : public GameObject {
public:
    static constexpr double kMatchSeconds = 90;
    static constexpr int kStepsPerSecond = 20;  // the clock shows 20 steps as one second

    void create() override;
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
};

class ObjTimeUp : public GameObject {
public:
    static constexpr int kBannerSteps = 90;

    void create() override;
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
};

}  // namespace grimbeak
