/*
 * Motion is stored only as hspeed and vspeed; speed and direction are derived on request and
 * written back through motion_set. Timers and paths are just set up here, as counters and offsets
 * that these methods never advance. Room size and destruction need engine_ to be set, while
 * set_timer copes without it.
 */
#include "engine/instance.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/sprite.h"

#include <cmath>

namespace eng {

double Instance::speed() const { return std::hypot(hspeed, vspeed); }
double Instance::direction() const { return point_direction(0, 0, hspeed, vspeed); }
void Instance::set_speed(double s) { motion_set(direction(), s); }
// Turning a stopped instance leaves no trace, since both components stay 0.
void Instance::set_direction(double d) { motion_set(d, speed()); }

void Instance::set_timer(int n, double steps) {
    if (n < 0 || n >= kTimerCount) return;
    timers_[size_t(n)] = steps > 0 ? int(std::ceil(steps)) : -1;
    // set by a timer of this step's timer phase: it starts counting in the next step
    timer_set_at_[size_t(n)] = engine_ && engine_->in_timer_phase() ? engine_->step_count() : -1;
}

void Instance::path_start(const Path* p, double spd, PathEnd end, bool absolute) {
    path_ = p;
    path_pos_ = 0;
    path_speed_ = spd;
    path_end_ = end;
    if (!p || p->points.empty()) { path_ = nullptr; return; }
    // A relative path starts where the instance stands: x 100 with first point 30 gives offset 70.
    path_x0_ = absolute ? 0 : x - p->points[0].x;
    path_y0_ = absolute ? 0 : y - p->points[0].y;
    x = p->points[0].x + path_x0_;
    y = p->points[0].y + path_y0_;
}

void Instance::instance_destroy() { engine_->destroy(this); }

int Instance::frame() const {
    if (!sprite_index) return 0;
    int n = sprite_index->frames();
    int f = int(std::floor(image_index));
    // Negative indexes wrap too: -1 of 4 frames gives 3.
    return ((f % n) + n) % n;
}

int Instance::sprite_width() const { return sprite_index ? sprite_index->width : 0; }
int Instance::sprite_height() const { return sprite_index ? sprite_index->height : 0; }
int Instance::room_width() const { return engine_->room_width(); }
int Instance::room_height() const { return engine_->room_height(); }

void Instance::draw_self(Canvas& c) const {
    if (sprite_index)
        c.sprite(*sprite_index, frame(), x, y, image_xscale, image_yscale, image_angle, image_blend, image_alpha);
}

}  // namespace eng
