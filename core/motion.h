// The movement step shared by the chicken and the opponents: walking, slopes, jumps, gravity
// and friction, one pixel at a time against parSolid.
#pragma once
#include "core/object.h"

namespace grimbeak {

struct Motion {
    double hsp = 0, vsp = 0;           // px per step; + is right and down
    int free = 1;                      // 1 while nothing solid lies directly below
    int hold = 0;                      // 1 while the press that started this jump is still held
    int jump = 0, max_jump = 0;        // jumps since last standing; jumps allowed before landing
    int spr_dir = 1;                   // facing: 1 right, -1 left
    double max_speed_walking = 10, acc_speed = 10, jmp_speed = 35;
    double grv_speed = 5, air_frict = 5, gnd_frict = 5;
    double max_slp = 2;                // highest rise or drop followed per pixel moved
    int steer = 0;                     // the last step's steering: 1 right, -1 left, 0 none (for traces)
    // How far the shape reached out from the origin at the last step (left, right, down), so the
    // next step knows by how much a new pose or size grew.
    bool reach_known = false;
    double reach_left = 0, reach_right = 0, reach_down = 0;

    void describe(eng::Fields& f) const;
};

// What a variant of the movement step adds at two points (the kangaroo's hops).
struct MotionEvents {
    virtual ~MotionEvents() = default;
    virtual void vertical_blocked() {}  // a landing or a bump: vsp was just set to 0
    virtual void after_gravity() {}     // in the air, right after gravity was added
};

// The keys a movement step reads: walk left, walk right, jump (held). The chicken's come from its
// keys and the tilt, an opponent's from its steering one step late.
struct Steering {
    bool left = false;
    bool right = false;
    bool jump = false;
};

// Moves `self` by one step with its steering keys.
void motion(GameObject& self, Motion& m, Steering keys, MotionEvents* events = nullptr);

// Frees a mover whose shape overlaps something solid (after a pose change): the smallest lift,
// failing that the smallest sideways nudge. A shape that grew by some pixels to a side, or
// downwards, may be moved that much further than the usual limit.
void unstick(GameObject& self, double grew_left = 0, double grew_right = 0, double grew_down = 0);

// Is there solid ground one pixel below?
bool on_ground(const GameObject& self);

}  // namespace grimbeak
