// The power-ups: the frame every item of the power-up spawner shares (a straight fall and a catch
// from above by a contestant's mask), the six kinds that change speed, jumps or size for a while,
// and the spawner that drops one every 300 to 450 steps.
#pragma once
#include "items/food.h"

namespace grimbeak {

// Whom a mask catches power-ups for: the chicken while it is not hurt, or the opponent the mask
// follows (hurt or not). None for a mask whose contestant is gone.
Catcher power_up_catcher(eng::Instance& mask);

// The falling frame of the power-up spawner's items. They belong to the falling-item family, so
// the opponents go for them as for food and the time-up banner clears them with the food.
class ParPowerUp : public ObjFruit {
public:
    static constexpr double kFallOutBelow = 100;  // removed this far below the bottom edge

    void step() override;
    void collision(eng::Instance& other) override;

protected:
    // What the item does to its catcher; called once, at the catch.
    virtual void caught(const Catcher&) {}
};

// One of the six effect kinds; they differ only by their row of the effect table.
class ObjPowerUp : public ParPowerUp {
public:
    enum class Sets { Status, Scale };
    struct Effect {
        Sets sets;
        double myStat;          // the value written into item_status or scl
        int myTime;             // the catcher's timer 7, in steps
        bool falls_on_chicken;  // moves to the chicken's x on creation
    };
    static constexpr double kMinSpeed = 9, kMaxSpeed = 11;
    static constexpr double kAnimSpeed = 0.5;

    double myStat = 0;
    int myTime = 0;

    void create() override;
    void describe(eng::Fields& f) const override;
    virtual const Effect& effect() const = 0;

protected:
    void caught(const Catcher& c) override;
};

class ObjSpeedUp : public ObjPowerUp {
public:
    const Effect& effect() const override;
};
class ObjSpeedDown : public ObjPowerUp {
public:
    const Effect& effect() const override;
};
class ObjJumpUp : public ObjPowerUp {
public:
    const Effect& effect() const override;
};
class ObjJumpDown : public ObjPowerUp {
public:
    const Effect& effect() const override;
};
class ObjSizeUp : public ObjPowerUp {
public:
    const Effect& effect() const override;
};
class ObjSizeDown : public ObjPowerUp {
public:
    const Effect& effect() const override;
};

// The invisible power-up spawner of a match: seven kinds with equal chance, at a steady rate.
class ObjPowerUps : public GameObject {
public:
    static constexpr double kFirstMin = 90, kFirstMax = 120;  // steps to the first power-up
    static constexpr double kNextMin = 300, kNextMax = 450;   // steps between power-ups
    static constexpr double kEdgeMargin = 48;
    static constexpr double kSpawnY = -10;

    const eng::Kind* objNext = nullptr;

    void create() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
    // Picks a kind and drops it across the room's width.
    eng::Instance* drop();
};

}  // namespace grimbeak
