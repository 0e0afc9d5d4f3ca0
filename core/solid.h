// parSolid: the parent of every ground and wall piece. The movement step collides with it only.
#pragma once
#include "core/object.h"

namespace grimbeak {

class ParSolid : public GameObject {
public:
    void draw(eng::Canvas& c) override { c.sprite(*sprite_index, frame(), x, y, image_xscale, image_yscale, 0, eng::c_white, 1); }
};

// A level's ground; its sprite (and so its shape) is set by the room that places it.
class ObjGround : public ParSolid {};

// An unseen wall just outside each side of a level, so nobody runs off the screen.
class ObjWall : public ParSolid {
public:
    static constexpr int kThickness = 40, kHeight = 4000;
    void draw(eng::Canvas&) override {}
};

}  // namespace grimbeak
