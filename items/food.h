// Falling food: the family objFruit, its three kinds, and the spawner that drops them.
#pragma once
#include "core/catching.h"
#include "core/clock.h"
#include "core/object.h"

namespace grimbeak {

// One falling dish. The three kinds differ only by their row in the table below.
class ObjFood : public ObjFruit {
public:
    struct Kind { int points; double min_speed, max_speed; void (*pick)(GameObject&); };
    static constexpr double kFallOutBelow = 100;  // removed this far below the bottom edge

    double rot_speed = 0;

    void create() override;
    void step() override;
    void collision(eng::Instance& other) override;
    void describe(eng::Fields& f) const override;
    int points() const { return food().points; }

protected:
    virtual const Kind& food() const;
};

class ObjFoodTwo : public ObjFood {
protected:
    const Kind& food() const override;
};
class ObjFoodThree : public ObjFood {
protected:
    const Kind& food() const override;
};
class ObjFoodFour : public ObjFood {
protected:
    const Kind& food() const override;
};

// The invisible food spawner of a match.
class ObjFruitController : public GameObject {
public:
    static constexpr int kFirstFoodSteps = 10;
    static constexpr double kEdgeMargin = 48;
    static constexpr double kSpawnY = -10;

    const eng::Kind* objNext = nullptr;

    void create() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
};

// The food's clock bands: one dish every 15, 10 or 5 steps plus a uniform real in [0, 10), by the
// match clock; the food spawner and the Food Frenzy's extra spawners share them.
inline constexpr ClockBands kFoodBands{{15, 10}, {10, 10}, {5, 10}};
// Drops one food as the spawner does: a 3 : 2 : 1 pick of the three kinds across the room's width.
eng::Instance* drop_food(GameObject& spawner);

}  // namespace grimbeak
