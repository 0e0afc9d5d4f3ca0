#include "core/solid.h"

#include "core/levels.h"
#include "engine/sprite.h"

namespace grimbeak {

void lay_ground(eng::RoomDef& r, const std::string& ground_sprite, double ground_y) {
    r.instances.push_back({.kind = "objGround", .x = 0, .y = ground_y, .sprite = ground_sprite});
    // 640 - 4000 + 200 = -3160, so the walls rise far above any jump and end 200 px below the
    // room.
    const double wall_top = kLevelRoomHeight - ObjWall::kHeight + 200.0;
    r.instances.push_back({.kind = "objWall", .x = -ObjWall::kThickness, .y = wall_top});
    r.instances.push_back({.kind = "objWall", .x = kLevelRoomWidth, .y = wall_top});
}

const eng::Sprite* ground_side_piece(const std::string& name) {
    const eng::Sprite* piece = eng::SpriteStore::get().find(name);
    const eng::Sprite* side = eng::SpriteStore::get().find(name + "Side");
    if (!piece || !side || side->width != piece->width || side->height != piece->height) return nullptr;
    return side;
}

void ObjGround::draw(eng::Canvas& c) {
    const eng::Sprite* s = sprite_index;
    const bool copies = s && s->width == room_width();
    if (copies && side_of_ != s) {
        side_of_ = s;
        side_ = ground_side_piece(s->name);
    }
    const eng::Sprite& beside = side_ ? *side_ : *s;
    const int beside_frame = side_ ? 0 : frame();
    // The copies overlap the piece by one pixel, so that no gap opens where the three meet at a
    // scale that does not make the room's width a whole number of pixels. Each join shows a whole
    // column: the left copy's last, half covered column lies under the piece, and the right copy's
    // first, whole column over the piece's last one (layers half covering one pixel darken it).
    if (copies) c.sprite(beside, beside_frame, x + 1.0 - s->width, y, image_xscale, image_yscale, 0, eng::c_white, 1);
    ParSolid::draw(c);
    if (copies) c.sprite(beside, beside_frame, x + s->width - 1.0, y, image_xscale, image_yscale, 0, eng::c_white, 1);
}

void settle_grounds(eng::Engine& e, double column_x, double walking_y) {
    for (ObjGround* gr : e.all<ObjGround>()) {
        const eng::Sprite* s = gr->sprite_index;
        if (!s) continue;
        const eng::Mask& m = s->mask(0);
        const int col = int(column_x - gr->x + s->origin_x);
        for (int row = 0; row < m.h; ++row)
            if (m.at(col, row)) {
                // With origin 0, a first solid row of 12 and walking_y 575, y becomes 563.
                gr->y = walking_y - (row - s->origin_y);
                break;
            }
    }
}

}  // namespace grimbeak
