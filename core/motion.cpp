#include "core/motion.h"

#include <algorithm>
#include <cmath>

#include "core/solid.h"

namespace grimbeak {

namespace {
constexpr int kUnstickLimit = 24;  // px: more than any pose change can sink a mover
bool solid_at(const GameObject& self, double px, double py) { return self.engine().place_meeting<ParSolid>(self, px, py); }
}  // namespace

void unstick(GameObject& self, double grew_left, double grew_right, double grew_down) {
    if (!solid_at(self, self.x, self.y)) return;
    // a side that grew is pushed away from whatever it now reaches into (a wall), so the nudge
    // may be as long as the growth; the other way keeps the usual limit. Each nudge may come
    // with a lift (a shape that grew into a wall and a slope at once needs both).
    const int lift = kUnstickLimit + int(std::ceil(grew_down));
    const int to_right = kUnstickLimit + int(std::ceil(grew_left));
    const int to_left = kUnstickLimit + int(std::ceil(grew_right));
    auto try_at = [&](double dx) {
        for (int b = 0; b <= lift; ++b)
            if (!solid_at(self, self.x + dx, self.y - b)) {
                self.x += dx;
                self.y -= b;
                return true;
            }
        return false;
    };
    if (try_at(0)) return;
    for (int a = 1; a <= std::max(to_left, to_right); ++a) {
        if (a <= to_left && try_at(-a)) return;
        if (a <= to_right && try_at(a)) return;
    }
}

bool on_ground(const GameObject& self) { return solid_at(self, self.x, self.y + 1); }

void Motion::describe(eng::Fields& f) const {
    f.num("hsp", hsp);
    f.num("vsp", vsp);
    f.num("free", free);
    f.num("hold", hold);
    f.num("jump", jump);
    f.num("max_jump", max_jump);
    f.num("spr_dir", spr_dir);
    f.num("max_speed_walking", max_speed_walking);
    f.num("acc_speed", acc_speed);
    f.num("jmp_speed", jmp_speed);
    f.num("steer", steer);
}

void motion(GameObject& self, Motion& m, Steering keys, MotionEvents* events) {
    const bool right = keys.right, jump = keys.jump, left = keys.left;
    // A new pose (or size) can have a wider or lower shape than the last one and leave the mover
    // inside a slope, a ground edge or a wall; free it first, or it could never move again.
    const eng::Engine::Box box = self.engine().bbox(self, self.x, self.y);
    if (!box.empty) {
        const double reach_l = self.x - box.l, reach_r = box.r - self.x, reach_d = box.b - self.y;
        if (m.reach_known)
            unstick(self, std::max(0.0, reach_l - m.reach_left), std::max(0.0, reach_r - m.reach_right),
                    std::max(0.0, reach_d - m.reach_down));
        else
            unstick(self);
        m.reach_left = reach_l;
        m.reach_right = reach_r;
        m.reach_down = reach_d;
        m.reach_known = true;
    } else {
        unstick(self);
    }
    m.steer = int(right) - int(left);
    // 1. right
    if (right) {
        m.spr_dir = 1;
        m.hsp = std::min(m.max_speed_walking, m.hsp + m.acc_speed);
    }
    // 2. jump
    if (jump) {
        if (m.free == 0 && m.hold == 0) {
            m.vsp = -m.jmp_speed;
            m.hold = 1;
            m.jump = 1;
        } else if (m.free == 1 && m.hold == 1 && m.vsp < 0) {
            m.vsp -= m.grv_speed / 5;  // a held jump rises with four fifths of the gravity
        }
        if (m.jump >= 1 && m.hold == 0 && m.jump < m.max_jump) {
            m.vsp = -m.jmp_speed;
            m.hold = 1;
            m.jump += 1;
        }
    } else {
        m.hold = 0;
    }
    // 3. left
    if (left) {
        m.spr_dir = -1;
        m.hsp = std::max(-m.max_speed_walking, m.hsp - m.acc_speed);
    }
    // 4. horizontal movement, one pixel at a time, climbing and following slopes
    int reps = int(std::ceil(std::fabs(m.hsp)));
    const int max_slp = int(m.max_slp);
    for (int i = 0; i < reps; ++i) {
        double d = eng::sign(m.hsp);
        if (solid_at(self, self.x + d, self.y)) {
            bool climbed = false;
            for (int a = 1; a <= max_slp; ++a)
                if (!solid_at(self, self.x + d, self.y - a)) {
                    self.x += d;
                    self.y -= a;
                    climbed = true;
                    break;
                }
            if (!climbed) m.hsp = 0;
        } else {
            bool moved = false;
            for (int a = max_slp; a >= 1; --a)
                if (!solid_at(self, self.x + d, self.y + a) && solid_at(self, self.x + d, self.y + a + 1)) {
                    self.x += d;
                    self.y += a;
                    moved = true;
                }
            if (!moved) self.x += d;
        }
    }
    // 5. vertical movement
    int vreps = int(std::ceil(std::fabs(m.vsp)));
    for (int i = 0; i < vreps; ++i) {
        double d = eng::sign(m.vsp);
        if (solid_at(self, self.x, self.y + d)) {
            m.vsp = 0;
            if (events) events->vertical_blocked();
        } else if (m.vsp != 0) {
            self.y += d;
        }
    }
    // 6. ground test
    m.free = solid_at(self, self.x, self.y + 1) ? 0 : 1;
    auto slow = [&](double by) {
        double mag = std::max(0.0, std::fabs(m.hsp) - by);
        m.hsp = eng::sign(m.hsp) * mag;
    };
    if (m.free) {
        // 7. in the air
        m.vsp += m.grv_speed;
        if (events) events->after_gravity();
        if (!right && !left) slow(m.air_frict);
    } else {
        // 8. on the ground
        m.jump = 0;
        if (!right && !left) slow(m.gnd_frict);
    }
}

}  // namespace grimbeak
