// parSolid: the parent of every ground and wall piece. The movement step collides with it only.
#pragma once
#include <string>

#include "core/object.h"

namespace grimbeak {

class ParSolid : public GameObject {
public:
    void draw(eng::Canvas& c) override { c.sprite(*sprite_index, frame(), x, y, image_xscale, image_yscale, 0, eng::c_white, 1); }
};

// A level's ground; its sprite (and so its shape) is set by the room that places it.
class ObjGround : public ParSolid {
public:
    // A piece as wide as the room is drawn again beside it on both sides, at its own position: the
    // ground line outside the room is the piece's own, to the pixel, at every screen shape.
    void draw(eng::Canvas& c) override;
};

// An unseen wall just outside each side of a level, so nobody runs off the screen.
class ObjWall : public ParSolid {
public:
    static constexpr int kThickness = 40, kHeight = 4000;
    void draw(eng::Canvas&) override {}
};

// Lays a 1200 x 640 room's ground piece at (0, ground_y) and the unseen walls at both sides.
void lay_ground(eng::RoomDef& r, const std::string& ground_sprite, double ground_y);
// The walkable top edge comes from a ground's art: moves every ground piece so that its top edge
// in the column at `column_x` lies exactly at `walking_y`.
void settle_grounds(eng::Engine& e, double column_x, double walking_y);

}  // namespace grimbeak
