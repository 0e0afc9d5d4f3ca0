// The runtime: one room at a time, its instances in creation order, and the fixed step order:
//   1. timers that reach zero fire
//   2. key and touch events
//   3. every instance's step, in creation order
//   4. motion: gravity and friction, speeds, paths, animation
//   5. leaving-the-room and outside-the-room events, then collision events
//   6. drawing
// then destroyed instances are swept and a requested room change happens.
// Instances created during a phase take part from the next phase on.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/instance.h"
#include "engine/kind.h"
#include "engine/particles.h"
#include "engine/path.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/sprite.h"

namespace eng {

struct Placement {
    std::string kind;
    double x = 0, y = 0;
    double xscale = 1, yscale = 1;
    std::string sprite;  // overrides the kind's sprite when set
};

struct BackdropLayer {
    std::string sprite;
    double x = 0, y = 0;
    bool visible = true, tile_x = false, tile_y = false, foreground = false;
    bool behind = false;  // drawn before the other layers: a still picture under flip-book layers
    double hspeed = 0, vspeed = 0;
    double alpha = 1;
};

struct RoomDef {
    std::string name;
    int width = 640, height = 480;
    int view_w = 0, view_h = 0;         // 0: the whole room
    Color clear_color{0, 0, 0};
    std::vector<BackdropLayer> backdrops;
    std::vector<Placement> instances;
    std::function<void(Engine&)> creation;  // runs after the placed instances' creation
};

struct View {
    double x = 0, y = 0, w = 640, h = 480;
    double angle = 0;
    // The largest angle the current turning reaches (a shake sets it for its whole length): the view
    // is enlarged enough for it from start to end, so that it does not pump in and out as it swings.
    double turn_reach = 0;
    Id follow = kNone;
    double hborder = 0, vborder = 0;
};

class Engine {
public:
    static constexpr int kStepsPerSecond = 30;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- set-up ----
    void add_room(RoomDef r);
    const RoomDef* find_room(const std::string& name) const;
    void add_path(Path p);
    const Path* find_path(const std::string& name) const;
    void set_audio(Audio* a) { audio_ = a ? a : &silent_audio_; }
    void set_haptics(Haptics* h) { haptics_ = h ? h : &null_haptics_; }
    void set_platform(Platform* p) { platform_ = p ? p : &null_platform_; }
    void set_canvas(Canvas* c) { canvas_ = c ? c : &null_canvas_; }
    // Display (window) size in pixels; key areas and touches are in display pixels.
    void set_display(int w, int h) { display_w_ = w; display_h_ = h; }
    // Display pixels per layout pixel (a browser's device-pixel ratio; 1 on most desktops), so that
    // touch controls can keep a size a finger can hit on dense screens.
    void set_display_density(double d) { display_density_ = d > 0 ? d : 1; }
    double display_density() const { return display_density_; }
    // The picture drawn instead of the room while the display is taller than wide, on `back`.
    void set_turn_picture(std::string sprite, Color back) { turn_picture_ = std::move(sprite); turn_back_ = back; }
    const std::string& turn_picture() const { return turn_picture_; }
    void seed(uint64_t s, bool explicit_seed);

    // ---- running ----
    void start(const std::string& room);  // builds the first room
    void step();
    long step_count() const { return steps_; }
    bool in_timer_phase() const { return in_timers_; }
    bool ended() const { return ended_; }
    void end_game() { ended_ = true; }

    // ---- rooms ----
    const RoomDef& room() const { return *room_; }
    const std::string& room_name() const { return room_->name; }
    int room_width() const { return room_->width; }
    int room_height() const { return room_->height; }
    void goto_room(const std::string& name);           // at the end of the current step
    const std::string& pending_room() const { return pending_room_; }
    // Asked before a requested room change happens; while it answers no, the change waits (the
    // room goes on, and it is asked again at the end of the next step). The browser holds a room
    // whose art is still downloading. Unset: every change happens at once.
    std::function<bool(const std::string& room)> may_enter;
    std::vector<BackdropLayer>& backdrops() { return backdrops_; }
    View& view() { return view_; }
    const View& view() const { return view_; }

    // ---- instances ----
    Instance* create(const Kind* k, double x, double y);
    template <class T> T* create(double x, double y) { return static_cast<T*>(create(kind_of<T>(), x, y)); }
    Instance* find(Id id) const;
    template <class T> T* find(Id id) const {
        Instance* i = find(id);
        return i && i->is<T>() ? static_cast<T*>(i) : nullptr;
    }
    // Alive instances in creation order; includes the children of k.
    std::vector<Instance*> all(const Kind* k) const;
    template <class T> std::vector<T*> all() const {
        std::vector<T*> v;
        for (Instance* i : all(kind_of<T>())) v.push_back(static_cast<T*>(i));
        return v;
    }
    Instance* first(const Kind* k) const;
    template <class T> T* first() const { return static_cast<T*>(first(kind_of<T>())); }
    int count(const Kind* k) const;
    template <class T> int count() const { return count(kind_of<T>()); }
    bool exists(const Kind* k) const { return first(k) != nullptr; }
    template <class T> bool exists() const { return exists(kind_of<T>()); }
    // Nearest and furthest by distance between positions; ties go to the earliest created.
    Instance* nearest(const Kind* k, double x, double y, const Instance* exclude = nullptr) const;
    Instance* furthest(const Kind* k, double x, double y, const Instance* exclude = nullptr) const;
    template <class T> T* nearest(double x, double y, const Instance* ex = nullptr) const {
        return static_cast<T*>(nearest(kind_of<T>(), x, y, ex));
    }
    template <class T> T* furthest(double x, double y, const Instance* ex = nullptr) const {
        return static_cast<T*>(furthest(kind_of<T>(), x, y, ex));
    }
    void destroy(Instance* i);   // runs its destroy event now; swept at the end of the step
    void destroy_all(const Kind* k);
    template <class T> void destroy_all() { destroy_all(kind_of<T>()); }
    // Turns an instance into another kind, keeping its id, place in the order and built-in state;
    // with `run_events` the old kind's destroy and the new kind's create run.
    Instance* change(Instance* i, const Kind* to, bool run_events);
    size_t instance_count() const;
    const std::vector<std::unique_ptr<Instance>>& instances() const { return instances_; }

    // ---- collision ----
    // Does `self`'s shape, placed at (x, y), overlap any instance of k (other than self)?
    bool place_meeting(const Instance& self, double x, double y, const Kind* k) const {
        return instance_place(self, x, y, k) != nullptr;
    }
    template <class T> bool place_meeting(const Instance& self, double x, double y) const {
        return place_meeting(self, x, y, kind_of<T>());
    }
    Instance* instance_place(const Instance& self, double x, double y, const Kind* k) const;
    Instance* instance_position(double px, double py, const Kind* k) const;  // shape under a point
    bool overlaps(const Instance& a, double ax, double ay, const Instance& b) const;
    bool contains_point(const Instance& a, double px, double py) const;
    // Distance from a's shape to a point and between two shapes' bounding boxes (0 when touching).
    double distance_to_point(const Instance& a, double px, double py) const;
    double distance_to_object(const Instance& a, const Instance& b) const;
    struct Box { double l, t, r, b; bool empty; };  // world bounding box, [l, r) x [t, b)
    Box bbox(const Instance& a, double ax, double ay) const;

    // ---- services ----
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Random& random() { return random_; }
    Particles& particles() { return particles_; }
    Audio& audio() { return *audio_; }
    // While the player has switched vibration off, effects go to a stand-in that plays nothing.
    Haptics& haptics() { return vibration_ ? *haptics_ : muted_haptics_; }
    void set_vibration(bool on) { vibration_ = on; }
    bool vibration() const { return vibration_; }
    Platform& platform() { return *platform_; }
    Canvas& canvas() { return *canvas_; }
    int display_width() const { return display_w_; }
    int display_height() const { return display_h_; }
    // Maps display pixels to room pixels through the view as fitted to the display (engine/screen.h).
    void display_to_room(double dx, double dy, double& rx, double& ry) const;
    void room_to_display(double rx, double ry, double& dx, double& dy) const;

    // Draws the current room (the drawing phase). Also used for screenshots.
    void draw(Canvas& c);

    // Game-wide state of the layer above; the engine only hands it around.
    void* user = nullptr;
    template <class T> T& user_as() const { return *static_cast<T*>(user); }
    // Called after each room's creation, before room start (the debug tools use it).
    std::function<void(Engine&)> on_room_created;

private:
    void build_room(const std::string& name);
    void switch_room();
    void run_timers();
    void run_input();
    void run_steps();
    void run_motion();
    void run_boundaries();
    void run_collisions();
    void sweep();
    void update_view();
    template <class F> void each_alive(F f);

    std::map<std::string, RoomDef> rooms_;
    std::map<std::string, Path> paths_;
    const RoomDef* room_ = nullptr;
    std::string pending_room_;
    std::vector<std::unique_ptr<Instance>> instances_;
    std::vector<std::unique_ptr<Instance>> graveyard_;  // replaced by change(), freed at the sweep
    std::map<Id, Instance*> by_id_;
    std::vector<BackdropLayer> backdrops_;
    View view_;
    Id next_id_ = 100001;
    long steps_ = 0;
    bool ended_ = false, dirty_ = false, in_timers_ = false;
    // Bumped whenever the list of instances changes; the per-kind lists below follow it.
    uint64_t layout_gen_ = 0;
    mutable uint64_t kind_lists_gen_ = ~uint64_t(0);
    mutable std::vector<std::pair<const Kind*, std::vector<Instance*>>> kind_lists_;
    // The instances of `k` and its children, in creation order, alive or not.
    const std::vector<Instance*>& instances_of(const Kind* k) const;
    int display_w_ = 0, display_h_ = 0;
    double display_density_ = 1;
    std::string turn_picture_;
    Color turn_back_{0, 0, 0};

    Input input_;
    Random random_;
    Particles particles_;
    SilentAudio silent_audio_;
    Haptics null_haptics_, muted_haptics_;
    bool vibration_ = true;
    Platform null_platform_;
    RecordingCanvas null_canvas_;
    Audio* audio_ = &silent_audio_;
    Haptics* haptics_ = &null_haptics_;
    Platform* platform_ = &null_platform_;
    Canvas* canvas_ = &null_canvas_;
};

}  // namespace eng
