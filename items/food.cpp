/*
 * Drops food and turns a catch into points. Each dish reads its points, fall speeds and sprite
 * picker from the row its class returns, then spins down until a contestant's mask catches it or
 * it leaves the room at the bottom. The spawner's timer 0 calls drop_food() and rearms itself, and
 * the scores it resets at creation are the ones that catches add to.
 */
#include "items/food.h"

#include "core/player.h"
#include "core/walk_on.h"
#include "engine/log.h"
#include "core/sfx.h"

namespace grimbeak {

namespace {
const eng::Color kChickenColour = eng::c_red, kOpponentColour = eng::c_blue;
}

const ObjFood::Kind& ObjFood::food() const {
    // Built on the first call and kept, so the returned reference stays valid.
    static const Kind k{2, 7, 11, pick_two_sprite};
    return k;
}
const ObjFood::Kind& ObjFoodTwo::food() const {
    static const Kind k{2, 7, 11, pick_two_sprite};
    return k;
}
const ObjFood::Kind& ObjFoodThree::food() const {
    static const Kind k{3, 7, 11, pick_three_sprite};
    return k;
}
const ObjFood::Kind& ObjFoodFour::food() const {
    static const Kind k{4, 8, 11, pick_four_sprite};
    return k;
}

void ObjFood::create() {
    rot_speed = rng().range(3, 5) * rng().choose({-1.0, 1.0});
    food().pick(*this);
    vspeed = rng().range(food().min_speed, food().max_speed);
    image_speed = 0;
}

void ObjFood::step() {
    image_angle += rot_speed;
    if (y > room_height() + kFallOutBelow) {
        instance_destroy();
        eng::debug_log("Food dead");
    }
}

// The catch rule: from above only, and only when the catcher can eat.
void ObjFood::collision(eng::Instance& other) {
    // A dish already destroyed by one catch must not score again for a second mask.
    if (!alive()) return;
    // y grows downward, so the dish must still be above the mask's origin.
    if (!(y < other.y)) return;
    eng::Color colour;
    double* score;
    auto* mask = dynamic_cast<ContestantMask*>(&other);
    if (!mask || !mask->can_eat()) return;
    if (mask->for_chicken()) {
        colour = kChickenColour;
        score = &G().player_score;
    } else {
        colour = kOpponentColour;
        score = &G().cpu_score;
    }
    burst(eng::EffectKind::Firework, eng::EffectSize::Medium, colour, true);
    // Only the chicken's catches are heard; an opponent's score silently.
    if (score == &G().player_score) play_sfx(engine(), catch_sound(points()));
    *score += points();
    instance_destroy();
}

void ObjFood::describe(eng::Fields& f) const {
    f.num("rot_speed", rot_speed);
    f.num("points", points());
}

eng::Instance* drop_food(GameObject& spawner) {
    // six equal slots: three two-point, two three-point, one four-point
    const eng::Kind* pick[6] = {eng::kind_of<ObjFoodTwo>(),   eng::kind_of<ObjFoodTwo>(),
                                eng::kind_of<ObjFoodTwo>(),   eng::kind_of<ObjFoodThree>(),
                                eng::kind_of<ObjFoodThree>(), eng::kind_of<ObjFoodFour>()};
    // Slots 0 to 2 give two points, 3 and 4 three, 5 four: 16/6, or about 2.7 points a dish.
    const eng::Kind* k = pick[spawner.rng().below(6)];
    if (auto* c = dynamic_cast<ObjFruitController*>(&spawner)) c->objNext = k;
    double x = spawner.rng().range(ObjFruitController::kEdgeMargin, spawner.room_width() - ObjFruitController::kEdgeMargin);
    return spawner.engine().create(k, x, ObjFruitController::kSpawnY);
}

void ObjFruitController::create() {
    set_timer(0, kFirstFoodSteps);
    G().player_score = 0;
    G().cpu_score = 0;
    objNext = eng::kind_of<ObjFoodTwo>();
    spawn("objPowerUps", 0, 0);
}

void ObjFruitController::alarm(int n) {
    if (n != 0) return;
    drop_food(*this);
    // Rearming keeps the food coming; in the {15, 10} band the next dish follows in 15 to 25
    // steps.
    set_timer(0, kFoodBands.next(rng(), G().time));
}

void ObjFruitController::describe(eng::Fields& f) const {
    f.str("objNext", objNext ? objNext->name() : "");
}

}  // namespace grimbeak
