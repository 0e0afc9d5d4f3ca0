#include "game/autoplay.h"

#include <algorithm>
#include <cmath>

#include "core/player.h"
#include "items/food.h"

namespace grimbeak {

void AutoPlayer::drive(eng::Engine& e) {
    auto& in = e.input();
    auto* p = e.first<ObjPlayer>();
    auto release_up = [&] {
        if (up_down_) {
            in.raw_key(eng::Key::Up, false);
            up_down_ = false;
        }
        hold_ = 0;
    };
    if (!p || !p->visible) {
        in.set_tilt(0);
        release_up();
        return;
    }
    // pick the item the chicken can reach first: time for it to fall to head height against
    // the time to run under it
    const double run_speed = ObjPlayer::top_speed(p->item_status);
    const double head = p->y - p->sprite_height();
    ObjFruit* best = nullptr;
    double best_score = 1e18;
    for (ObjFruit* f : e.all<ObjFruit>()) {
        if (f->y >= p->y - 10) continue;  // below the beak already
        double fall = std::max(0.0, (head - f->y) / std::max(1.0, f->vspeed));
        double run = std::fabs(f->x - p->x) / run_speed;
        double slack = fall + 6 - run;       // steps to spare, with a jump to help
        if (slack < 0) continue;
        double score = run + 0.2 * fall;
        if (score < best_score) { best_score = score; best = f; }
    }
    if (!best) {
        in.set_tilt(0);
        release_up();
        return;
    }
    double dx = best->x - p->x;
    // full tilt when far, a gentle one close by (stopping within a step)
    double tilt = std::clamp(dx / 100.0, -1.0, 1.0) * 0.2;
    if (std::fabs(dx) < 6) tilt = 0;
    in.set_tilt(tilt);
    // jump when under the item and it is within a jump's reach above
    double above = head - best->y;
    bool want_jump = std::fabs(dx) < 30 && above > 40 && above < 260 && p->m.free == 0;
    if (hold_ > 0) {
        --hold_;
        if (hold_ == 0) release_up();
    } else if (want_jump && !up_down_) {
        in.raw_key(eng::Key::Up, true);
        up_down_ = true;
        hold_ = 8;
    }
}

}  // namespace grimbeak
