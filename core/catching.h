// What a catch needs from both sides, so the falling items and the contestants never name each
// other: the falling-item family every search goes through, and the masks that catch for the
// chicken and for the opponents.
#pragma once
#include "core/object.h"

namespace grimbeak {

// The falling-item family. No behaviour of its own; every search for falling food goes through it
// (the opponents' targets, the chicken's open beak, the time-up clear-out).
class ObjFruit : public GameObject {};

// The contestant a power-up goes to, with the values a power-up writes on it.
struct Catcher {
    GameObject* who = nullptr;  // none: nobody catches
    int* item_status = nullptr;
    double* scl = nullptr;
};

// A contestant's collision object: food and power-ups touch it, not the contestant.
class ContestantMask : public GameObject {
public:
    // the chicken's catches raise player_score, an opponent's cpu_score
    virtual bool for_chicken() const = 0;
    // food counts only while the contestant exists and is not hurt
    virtual bool can_eat() const = 0;
    // whom a power-up goes to: the chicken while it is not hurt, an opponent hurt or not;
    // none once the contestant is gone
    virtual Catcher power_up_catcher() const = 0;
};

}  // namespace grimbeak
