#include "tutorial/practice_fruit.h"

#include "core/player.h"
#include "tutorial/lessons.h"

namespace grimbeak {

void ObjTutorialFruit::create() {
    image_index = rng().int_range(0, sprite_index ? sprite_index->frames() - 1 : 0);
    image_speed = 0;
    rot_speed = rng().range(kMinSpin, kMaxSpin) * rng().choose({-1.0, 1.0});
    drop_from_top();
    vspeed = kFallSpeed;
}

void ObjTutorialFruit::drop_from_top() {
    x = rng().range(kMinX, kMaxX) * room_width();
    y = kStartY;
}

// A missed fruit is tested every step, not only when it first leaves the room: it leaves the
// room before it is far enough below the edge to come back.
void ObjTutorialFruit::step() {
    image_angle += rot_speed;
    if (y > room_height() + kReturnBelow) drop_from_top();
}

// Caught only from above the chicken's own position.
void ObjTutorialFruit::collision(eng::Instance& other) {
    if (!alive() || !other.is<ObjPlayer>() || !(y < other.y)) return;
    burst(eng::EffectKind::Firework, eng::EffectSize::Medium, eng::c_red, true);
    if (auto* t = first<ObjTutorial>()) t->got_food = 1;
    instance_destroy();
}

}  // namespace grimbeak
