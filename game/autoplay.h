// A built-in player for soak runs and demos: it steers the chicken through the same input a
// person uses (the tilt and the arrow keys), from what it can see in the room.
#pragma once
#include "engine/engine.h"

namespace grimbeak {

class AutoPlayer {
public:
    // Looks at the room and sets the tilt and keys for the coming step.
    void drive(eng::Engine& e);

private:
    bool up_down_ = false;
    int hold_ = 0;
};

}  // namespace grimbeak
