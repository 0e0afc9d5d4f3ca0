// What a catch needs from both sides, so the falling items and the contestants never name each
// other: the falling-item family every search goes through, and the masks that catch for the
// chicken and for the opponents.
#pragma once
#include <cstddef>

#include "core/object.h"

namespace grimbeak {

// The falling-item family. No behaviour of its own; every search for falling food goes through it
// (the opponents' targets, the chicken's open beak, the time-up clear-out).
class ObjFruit : public GameObject {};

// A contestant's power-up status (`item_status`): set by the four status power-ups, back to None
// when the contestant's timer 7 fires. The speed tables have one row per value, in this order.
enum class ItemStatus : int { None = 0, Faster = 1, Slower = 2, HigherJumps = 3, LowerJumps = 4 };
inline constexpr int kItemStatusCount = 5;
// The row of a speed table for a status; a value outside the five reads as None.
inline size_t status_row(ItemStatus s) {
    const int v = int(s);
    return v >= 0 && v < kItemStatusCount ? size_t(v) : 0;
}

// The contestant a power-up goes to, with the values a power-up writes on it.
struct Catcher {
    GameObject* who = nullptr;  // none: nobody catches
    ItemStatus* item_status = nullptr;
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
