// The Food Frenzy: a falling item that, when caught, starts three temporary food spawners for
// 300 steps, each dropping food by the level spawner's rule under a flashing banner.
#pragma once
#include <array>

#include "items/powerups.h"

namespace grimbeak {

class ObjFoodFrenzy : public ParPowerUp {
public:
    static constexpr double kMinSpeed = 11, kMaxSpeed = 15;  // faster than anything else that falls
    static constexpr int kSpawners = 3;                      // with the level's own: four times the food

    void create() override;

protected:
    void caught(const Catcher& c) override;
};

// One temporary food spawner, with its share of the "Food Frenzy!" banner.
class ObjTempFood : public GameObject {
public:
    static constexpr int kLifeSteps = 300;
    static constexpr int kFirstFoodSteps = 10;
    static constexpr int kColourSteps = 30;
    static constexpr double kBannerY = 100, kBannerScale = 2;
    // the banner's letter colours, 30 steps each, from red round to lime and back
    static constexpr std::array<eng::Color, 8> kColourCycle = {{{255, 0, 0},
                                                                {0, 0, 255},
                                                                {0, 128, 0},
                                                                {255, 255, 0},
                                                                {255, 160, 64},
                                                                {255, 0, 255},
                                                                {128, 0, 128},
                                                                {0, 255, 0}}};

    const eng::Kind* objNext = nullptr;
    eng::Color myColor1 = kColourCycle[0];
    eng::Color myColor2 = eng::c_black;

    void create() override;
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;

private:
    size_t colour_ = 0;
};

}  // namespace grimbeak
