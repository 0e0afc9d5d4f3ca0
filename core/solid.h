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
    // ground line outside the room is the piece's own, to the pixel, at every screen shape. Where
    // the art has a side piece for it (ground_side_piece) that one is drawn there instead.
    void draw(eng::Canvas& c) override;

private:
    const eng::Sprite* side_of_ = nullptr;  // the piece side_ was looked up for
    const eng::Sprite* side_ = nullptr;
};

// The picture drawn beside the room in place of the ground piece `name`, if the art has one
// (`NAMESide`, the piece's size, never solid): the same bands and top line, without the piece's
// own landmarks (humps, a stump, pitch markings), so a wide screen does not show them three times.
const eng::Sprite* ground_side_piece(const std::string& name);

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
