// An instance of an object kind. Events are virtual hooks with empty defaults; a game object
// overrides the ones in its event table. The engine calls them in its fixed step order.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/kind.h"
#include "engine/path.h"
#include "engine/types.h"

namespace eng {

class Canvas;
class Engine;
class Sprite;

// Named fields an object shows in the trace and the debug overlay.
class Fields {
public:
    virtual ~Fields() = default;
    virtual void num(const char* name, double v) = 0;
    virtual void str(const char* name, const std::string& v) = 0;
    void flag(const char* name, bool v) { num(name, v ? 1 : 0); }
    void handle(const char* name, Id v) { num(name, double(v)); }
};

inline constexpr int kTimerCount = 8;

class Instance {
public:
    virtual ~Instance() = default;

    // ---- events, in the order the engine runs them within a step ----
    virtual void create() {}
    virtual void alarm(int /*timer*/) {}
    virtual void key_press(Key) {}
    virtual void key_held(Key) {}
    virtual void key_release(Key) {}
    virtual void touch_press(double /*x*/, double /*y*/) {}    // anywhere, room pixels
    virtual void touch_held(double /*x*/, double /*y*/) {}
    virtual void touch_release(double /*x*/, double /*y*/) {}
    virtual void touch_press_self() {}                         // on this instance (kind.pointer)
    virtual void touch_held_self() {}
    virtual void touch_release_self() {}
    virtual void pointer_enter() {}
    virtual void pointer_leave() {}
    virtual void step() {}
    virtual void path_end() {}
    virtual void animation_end() {}
    virtual void outside_room() {}        // the step it comes to lie wholly outside the room
    virtual void leave_room() {}          // the step its shape first crosses the room's edge
    virtual void collision(Instance& /*other*/) {}
    virtual void draw(Canvas& c) { draw_self(c); }
    virtual void room_start() {}
    virtual void room_end() {}
    virtual void destroy() {}
    virtual void describe(Fields&) const {}

    // ---- built-in state ----
    Id id = kNone;
    const Kind* kind = nullptr;
    double x = 0, y = 0, xstart = 0, ystart = 0, xprevious = 0, yprevious = 0;
    double hspeed = 0, vspeed = 0;
    double gravity = 0, gravity_direction = 270, friction = 0;
    const Sprite* sprite_index = nullptr;
    const Sprite* mask_index = nullptr;  // collision shape; null = the sprite's
    double image_index = 0, image_speed = 1;
    double image_xscale = 1, image_yscale = 1, image_angle = 0, image_alpha = 1;
    Color image_blend = c_white;
    bool visible = true, persistent = false;
    int depth = 0;

    // speed and direction, kept in step with hspeed and vspeed
    double speed() const;
    double direction() const;
    void set_speed(double s);
    void set_direction(double d);
    void motion_set(double dir, double spd) { hspeed = lengthdir_x(spd, dir); vspeed = lengthdir_y(spd, dir); }
    void move_towards_point(double tx, double ty, double spd) { motion_set(point_direction(x, y, tx, ty), spd); }

    // Timers. A length is counted in whole steps: a fractional length is rounded up, so a timer
    // set to L steps fires in the ceil(L)-th step after the one that set it. A length of 0 or
    // less stops the timer.
    void set_timer(int n, double steps);
    int timer(int n) const { return timers_[size_t(n)]; }      // steps left, -1 when stopped
    bool timer_running(int n) const { return timers_[size_t(n)] > 0; }

    // Paths
    void path_start(const Path* p, double spd, PathEnd end, bool absolute);
    void path_end_now() { path_ = nullptr; }
    const Path* path() const { return path_; }
    double path_position() const { return path_pos_; }

    // ---- actions ----
    Engine& engine() const { return *engine_; }
    bool alive() const { return alive_; }
    void instance_destroy();
    bool is(const Kind* k) const { return kind && kind->is_a(k); }
    template <class T> bool is() const { return is(kind_of<T>()); }
    void draw_self(Canvas& c) const;
    int frame() const;  // the image index as a whole frame
    const Sprite* collision_sprite() const { return mask_index ? mask_index : sprite_index; }
    int sprite_width() const;   // of the current sprite at scale 1
    int sprite_height() const;

    // helpers that read like the game's rules
    int room_width() const;
    int room_height() const;

private:
    friend class Engine;
    Engine* engine_ = nullptr;
    bool alive_ = true;
    bool was_outside_ = false, was_crossing_ = false, pointer_in_ = false;
    std::array<int, kTimerCount> timers_{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<long, kTimerCount> timer_set_at_{-1, -1, -1, -1, -1, -1, -1, -1};  // the step that set it
    const Path* path_ = nullptr;
    double path_pos_ = 0, path_speed_ = 0, path_x0_ = 0, path_y0_ = 0;
    PathEnd path_end_ = PathEnd::Stop;
};

}  // namespace eng
