#include "engine/engine.h"
#include "engine/ini.h"
#include "engine/log.h"
#include "engine/screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace eng {

// Until start() is called, room_ points at an empty placeholder room, so it is not null. The null
// canvas only counts its calls.
Engine::Engine() {
    null_canvas_.keep = false;
    RoomDef none;
    none.name = "(none)";
    rooms_[none.name] = none;
    room_ = &rooms_[none.name];
}

Engine::~Engine() {
    // no destroy events at shutdown, as at a room change
    instances_.clear();
    graveyard_.clear();
}

// The particles get a seed of their own, derived from s, so the same s sets up both generators the
// same way.
void Engine::seed(uint64_t s, bool explicit_seed) {
    random_.seed_with(s);
    random_.set_run_seeded(explicit_seed);
    particles_.reseed(s ^ 0xa5a5a5a5ULL);
}

// Adding a room under a name already in use replaces the earlier definition.
void Engine::add_room(RoomDef r) {
    std::string n = r.name;
    rooms_[n] = std::move(r);
}

const RoomDef* Engine::find_room(const std::string& name) const {
    auto it = rooms_.find(name);
    return it == rooms_.end() ? nullptr : &it->second;
}

void Engine::add_path(Path p) {
    std::string n = p.name;
    paths_[n] = std::move(p);
}

const Path* Engine::find_path(const std::string& name) const {
    auto it = paths_.find(name);
    return it == paths_.end() ? nullptr : &it->second;
}

// Only notes the wish: the change happens at the end of step(), so the current step runs to its
// end in the old room. If several calls come in one step, the last known name wins; an unknown
// name is logged and leaves an earlier request standing.
void Engine::goto_room(const std::string& name) {
    if (!find_room(name)) {
        debug_log("goto_room: unknown room " + name);
        return;
    }
    pending_room_ = name;
}

// Builds the room at once, unlike goto_room(), and throws on an unknown name.
void Engine::start(const std::string& room) {
    if (!find_room(room)) throw std::runtime_error("unknown room " + room);
    steps_ = 0;
    build_room(room);
}

// ---------------------------------------------------------------- instances

Instance* Engine::create(const Kind* k, double x, double y) {
    if (!k) throw std::runtime_error("create: kind not registered");
    auto obj = k->make();
    Instance* i = obj.get();
    i->engine_ = this;
    i->kind = k;
    i->id = next_id_++;
    i->x = i->xstart = i->xprevious = x;
    i->y = i->ystart = i->yprevious = y;
    i->depth = k->info.depth;
    i->visible = k->info.visible;
    i->persistent = k->info.persistent;
    if (!k->info.sprite.empty()) i->sprite_index = SpriteStore::get().require(k->info.sprite);
    instances_.push_back(std::move(obj));
    by_id_[i->id] = i;
    dirty_ = true;
    ++layout_gen_;
    i->create();
    if (i->alive_) {
        Box b = bbox(*i, i->x, i->y);
        double W = room_->width, H = room_->height;
        if (b.empty) b = {i->x, i->y, i->x, i->y, false};
        i->was_outside_ = b.r <= 0 || b.l >= W || b.b <= 0 || b.t >= H;
        i->was_crossing_ = i->was_outside_ || b.l < 0 || b.r > W || b.t < 0 || b.b > H;
    }
    return i;
}

// A dead instance may still be in by_id_ until sweep(), so the alive test is needed here.
Instance* Engine::find(Id id) const {
    if (id == kNone) return nullptr;
    auto it = by_id_.find(id);
    return it != by_id_.end() && it->second->alive_ ? it->second : nullptr;
}

std::vector<Instance*> Engine::all(const Kind* k) const {
    std::vector<Instance*> v;
    if (!k) return v;
    for (const auto& p : instances_)
        if (p->alive_ && p->kind->is_a(k)) v.push_back(p.get());
    return v;
}

Instance* Engine::first(const Kind* k) const {
    if (!k) return nullptr;
    for (const auto& p : instances_)
        if (p->alive_ && p->kind->is_a(k)) return p.get();
    return nullptr;
}

int Engine::count(const Kind* k) const {
    if (!k) return 0;
    int n = 0;
    for (const auto& p : instances_)
        if (p->alive_ && p->kind->is_a(k)) ++n;
    return n;
}

size_t Engine::instance_count() const {
    size_t n = 0;
    for (const auto& p : instances_)
        if (p->alive_) ++n;
    return n;
}

// Measures from (x, y) to each instance's position, not to its box. On equal distances the earlier
// one in the list wins, because only a strictly smaller distance replaces the best.
Instance* Engine::nearest(const Kind* k, double x, double y, const Instance* exclude) const {
    Instance* best = nullptr;
    double bd = 0;
    if (!k) return nullptr;
    for (const auto& p : instances_) {
        if (!p->alive_ || p.get() == exclude || !p->kind->is_a(k)) continue;
        double d = point_distance(x, y, p->x, p->y);
        if (!best || d < bd) { best = p.get(); bd = d; }
    }
    return best;
}

// As in nearest(), a tie keeps the earlier instance.
Instance* Engine::furthest(const Kind* k, double x, double y, const Instance* exclude) const {
    Instance* best = nullptr;
    double bd = 0;
    if (!k) return nullptr;
    for (const auto& p : instances_) {
        if (!p->alive_ || p.get() == exclude || !p->kind->is_a(k)) continue;
        double d = point_distance(x, y, p->x, p->y);
        if (!best || d > bd) { best = p.get(); bd = d; }
    }
    return best;
}

void Engine::destroy(Instance* i) {
    if (!i || !i->alive_) return;
    i->alive_ = false;
    dirty_ = true;
    ++layout_gen_;
    i->destroy();
}

// Loops over the snapshot from all(), so destroy events may add or remove instances meanwhile: one
// that has died by its turn is skipped by destroy(), and one created during the loop is left
// alone.
void Engine::destroy_all(const Kind* k) {
    for (Instance* i : all(k)) destroy(i);
}

Instance* Engine::change(Instance* i, const Kind* to, bool run_events) {
    if (!i || !i->alive_ || !to) return i;
    if (run_events) i->destroy();
    if (!i->alive_) return i;
    auto obj = to->make();
    Instance* n = obj.get();
    // keep the built-in state: position, speeds, drawing, timers, path
    n->engine_ = this;
    n->id = i->id;
    n->kind = to;
    n->x = i->x; n->y = i->y; n->xstart = i->xstart; n->ystart = i->ystart;
    n->xprevious = i->xprevious; n->yprevious = i->yprevious;
    n->hspeed = i->hspeed; n->vspeed = i->vspeed;
    n->gravity = i->gravity; n->gravity_direction = i->gravity_direction; n->friction = i->friction;
    n->sprite_index = to->info.sprite.empty() ? i->sprite_index : SpriteStore::get().require(to->info.sprite);
    n->mask_index = i->mask_index;
    n->image_index = i->image_index; n->image_speed = i->image_speed;
    n->image_xscale = i->image_xscale; n->image_yscale = i->image_yscale;
    n->image_angle = i->image_angle; n->image_alpha = i->image_alpha; n->image_blend = i->image_blend;
    n->visible = i->visible; n->persistent = i->persistent; n->depth = to->info.depth;
    n->was_outside_ = i->was_outside_; n->was_crossing_ = i->was_crossing_; n->pointer_in_ = i->pointer_in_;
    n->timers_ = i->timers_;
    n->timer_set_at_ = i->timer_set_at_;
    n->path_ = i->path_; n->path_pos_ = i->path_pos_; n->path_speed_ = i->path_speed_;
    n->path_x0_ = i->path_x0_; n->path_y0_ = i->path_y0_; n->path_end_ = i->path_end_;
    for (auto& slot : instances_)
        if (slot.get() == i) {
            i->alive_ = false;
            graveyard_.push_back(std::move(slot));
            slot = std::move(obj);
            break;
        }
    by_id_[n->id] = n;
    dirty_ = true;
    ++layout_gen_;
    if (run_events) n->create();
    return n;
}

template <class F> void Engine::each_alive(F f) {
    size_t n = instances_.size();  // instances created during the phase wait for the next one
    // Walks by index because an event may append to instances_ and move its storage. The alive
    // test happens at each turn, so an instance killed earlier in the phase is passed over.
    for (size_t k = 0; k < n && k < instances_.size(); ++k) {
        Instance* i = instances_[k].get();
        if (i->alive_) f(i);
    }
}

// ---------------------------------------------------------------- collision

Engine::Box Engine::bbox(const Instance& a, double ax, double ay) const {
    // No sprite, or a mask with no solid pixel, gives an empty box; callers then either give up or
    // use the bare position.
    const Sprite* s = a.collision_sprite();
    if (!s) return {ax, ay, ax, ay, true};
    // A separate mask sprite is read at frame 0 only; otherwise the mask follows the frame being
    // shown.
    const Mask& m = s->mask(a.mask_index ? 0 : a.frame());
    if (m.empty()) return {ax, ay, ax, ay, true};
    double xs = a.image_xscale, ys = a.image_yscale;
    // The right and bottom edges are exclusive, hence the + 1. Mask columns 2 to 5 with origin 4,
    // placed at x = 100, cover 98 to 102. Scale -1 gives the same two edges in reverse order,
    // which the swaps below put right. image_angle has no part in this.
    double x1 = ax + (m.left - s->origin_x) * xs, x2 = ax + (m.right + 1 - s->origin_x) * xs;
    double y1 = ay + (m.top - s->origin_y) * ys, y2 = ay + (m.bottom + 1 - s->origin_y) * ys;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return {x1, y1, x2, y2, false};
}

namespace {
// Is the world pixel centre (cx, cy) solid in a's shape placed at (ax, ay)?
bool solid_at(const Instance& a, const Sprite& s, const Mask& m, double ax, double ay, double cx, double cy) {
    // The mapping back to mask pixels divides by the scale, so a zero scale has to be ruled out
    // first.
    if (a.image_xscale == 0 || a.image_yscale == 0) return false;
    double u = (cx - ax) / a.image_xscale + s.origin_x;
    double v = (cy - ay) / a.image_yscale + s.origin_y;
    // floor() keeps -0.3 in column -1, where a plain cast would move it into column 0.
    return m.at(int(std::floor(u)), int(std::floor(v)));
}
}  // namespace

namespace {
// The world columns [x0, x1) that a mask row covers, for the pixel row whose centre is cy.
bool row_span(const Instance& a, const Sprite& s, const Mask& m, double ax, double ay, double cy, double& x0, double& x1) {
    // Gives a rough span from the first to the last solid pixel of the row, gaps included. The
    // caller must have ruled out a zero scale.
    int v = int(std::floor((cy - ay) / a.image_yscale + s.origin_y));
    // A row without solid pixels is marked by a left end greater than its right end.
    if (v < 0 || v >= m.h || m.row_l.empty() || m.row_l[size_t(v)] > m.row_r[size_t(v)]) return false;
    x0 = ax + (m.row_l[size_t(v)] - s.origin_x) * a.image_xscale;
    x1 = ax + (m.row_r[size_t(v)] + 1 - s.origin_x) * a.image_xscale;
    if (x0 > x1) std::swap(x0, x1);
    return true;
}
}  // namespace

namespace {
// The runs of one mask row as world pixel columns, left to right. A pixel belongs to a run when
// solid_at's own mapping puts its centre in one of the run's columns, so the runs give exactly the
// pixels the per-pixel test would find solid, only without visiting the others.
class RowRuns {
public:
    // Keeps references to the instance, sprite and mask, so it must not outlive them. One object
    // serves a single pixel row, and the caller holds the position k between calls to next().
    RowRuns(const Instance& a, const Sprite& s, const Mask& m, double ax, double ay, double cy)
        : a_(a), s_(s), m_(m), ax_(ax) {
        v_ = int(std::floor((cy - ay) / a.image_yscale + s.origin_y));
        n_ = m.row_runs(v_);
    }
    // The k-th run (in world order) that reaches [lo, hi], clipped to it; false when none is left.
    bool next(int& k, int lo, int hi, int& p0, int& p1) const {
        while (k < n_) {
            // A negative scale mirrors the shape, so the mask's runs are taken from last to first
            // to keep them going left to right in the world.
            int i = a_.image_xscale > 0 ? k : n_ - 1 - k;
            ++k;
            if (!pixels(m_.run_l(v_, i), m_.run_r(v_, i), p0, p1)) continue;
            if (p1 < lo) continue;
            // Since the runs come from left to right, the first one past hi ends the search.
            if (p0 > hi) return false;
            p0 = std::max(p0, lo);
            p1 = std::min(p1, hi);
            return true;
        }
        return false;
    }

private:
    long col(int px) const {
        double cx = px + 0.5;
        return long(std::floor((cx - ax_) / a_.image_xscale + s_.origin_x));
    }
    bool inside(int px, int l, int r) const {
        long c = col(px);
        return c >= l && c <= r;
    }
    // The world pixels whose centres fall in mask columns [l, r]: a first guess from the scale,
    // then moved to the exact edges with the same mapping solid_at uses.
    bool pixels(int l, int r, int& p0, int& p1) const {
        double xs = a_.image_xscale, e0 = ax_ + (l - s_.origin_x) * xs, e1 = ax_ + (r + 1 - s_.origin_x) * xs;
        if (e0 > e1) std::swap(e0, e1);
        // A pixel counts when its centre lies inside: edges 10 and 13 give pixels 10 to 12, with
        // centres 10.5 to 12.5. The loops further down correct this guess where rounding put an
        // edge one pixel off.
        p0 = int(std::ceil(e0 - 0.5));
        p1 = int(std::ceil(e1 - 0.5)) - 1;
        if (p0 > p1) {
            // narrower than a pixel: at most one pixel centre can fall inside
            if (inside(p0, l, r)) p1 = p0;
            else if (inside(p1, l, r)) p0 = p1;
            else return false;
        }
        while (inside(p0 - 1, l, r)) --p0;
        while (p0 <= p1 && !inside(p0, l, r)) ++p0;
        while (inside(p1 + 1, l, r)) ++p1;
        while (p1 >= p0 && !inside(p1, l, r)) --p1;
        return p0 <= p1;
    }
    const Instance& a_;
    const Sprite& s_;
    const Mask& m_;
    double ax_;
    int v_ = 0, n_ = 0;
};
}  // namespace

namespace {
bool whole(double v) { return v > -1e9 && v < 1e9 && v == double(long(v)); }

// A shape placed at a whole-pixel position at scale 1 or -1 maps world pixels to its own columns
// and rows by a plain shift (and a mirror for -1), exactly as solid_at's arithmetic does then.
struct Placed {
    const Mask* m = nullptr;
    bool mirror = false;
    long col_shift = 0;  // packed column (mirrored or not) of world column px: px + col_shift
    long row_at = 0;     // mask row of world row py: row_at + row_dir * py
    int row_dir = 1;
    // Whether `a` at (ax, ay) stands at scale 1 or -1 on whole pixels.
    static bool unit(const Instance& a, double ax, double ay) {
        return (a.image_xscale == 1 || a.image_xscale == -1) && (a.image_yscale == 1 || a.image_yscale == -1) &&
               whole(ax) && whole(ay);
    }
    // `a` must be unit() at (ax, ay); false when its origin or its mask does not allow the shift.
    static bool make(const Instance& a, const Sprite& s, const Mask& m, double ax, double ay, Placed& p) {
        const double xs = a.image_xscale, ys = a.image_yscale;
        if (!whole(s.origin_x) || !whole(s.origin_y)) return false;
        if (m.words == 0 || m.packed.size() != size_t(m.words) * size_t(m.h) || m.row_l.size() != size_t(m.h)) return false;
        const long ox = long(s.origin_x), oy = long(s.origin_y), x0 = long(ax), y0 = long(ay);
        p.m = &m;
        p.mirror = xs < 0;
        // (px + 0.5 - ax) / xs + ox, floored: px - ax + ox at scale 1, ax + ox - px - 1 at -1,
        // whose mirrored column w - 1 - c is px + (w - ax - ox)
        p.col_shift = xs > 0 ? ox - x0 : long(m.w) - x0 - ox;
        p.row_dir = ys > 0 ? 1 : -1;
        p.row_at = ys > 0 ? oy - y0 : y0 + oy - 1;
        return true;
    }
    // The world columns [x0, x1] of the mask's columns [l, r].
    void columns(long l, long r, long& x0, long& x1) const {
        x0 = (mirror ? long(m->w) - 1 - r : l) - col_shift;
        x1 = (mirror ? long(m->w) - 1 - l : r) - col_shift;
    }
    // The world pixels of the shape's solid box: columns [x0, x1], rows [y0, y1].
    void box(long& x0, long& x1, long& y0, long& y1) const {
        columns(m->left, m->right, x0, x1);
        if (row_dir > 0) {
            y0 = m->top - row_at;
            y1 = m->bottom - row_at;
        } else {
            y0 = row_at - m->bottom;
            y1 = row_at - m->top;
        }
    }
    // The world columns [x0, x1] between the first and last solid pixel of world row py.
    bool span(long py, long& x0, long& x1) const {
        const long row = row_at + row_dir * py;
        if (row < m->top || row > m->bottom) return false;
        const long l = m->row_l[size_t(row)], r = m->row_r[size_t(row)];
        if (l > r) return false;
        columns(l, r, x0, x1);
        return true;
    }
    uint64_t bits(long px, long py) const {
        const long row = row_at + row_dir * py, col = px + col_shift;
        if (row < 0 || row >= m->h || col >= m->w || col <= -64) return 0;
        return m->bits64(int(row), int(col), mirror);
    }
};
}  // namespace

bool Engine::overlaps(const Instance& a, double ax, double ay, const Instance& b) const {
    // whole-pixel places at scale 1 or -1 (nearly every probe of the movement step): the shapes'
    // pixel boxes and rows by plain shifts, then whole words ANDed where both boxes meet
    const Sprite *fa = a.collision_sprite(), *fb = b.collision_sprite();
    if (fa && fb && Placed::unit(a, ax, ay) && Placed::unit(b, b.x, b.y)) {
        const Mask& ma = fa->mask(a.mask_index ? 0 : a.frame());
        const Mask& mb = fb->mask(b.mask_index ? 0 : b.frame());
        Placed pa, pb;
        if (Placed::make(a, *fa, ma, ax, ay, pa) && Placed::make(b, *fb, mb, b.x, b.y, pb)) {
            if (ma.empty() || mb.empty()) return false;
            long l0, l1, t0, t1, r0, r1, u0, u1;
            pa.box(l0, l1, t0, t1);
            pb.box(r0, r1, u0, u1);
            const long px0 = std::max(l0, r0), px1 = std::min(l1, r1), py0 = std::max(t0, u0), py1 = std::min(t1, u1);
            if (px0 > px1 || py0 > py1) return false;
            for (long py = py0; py <= py1; ++py) {
                // only where the two rows' solid spans meet
                long al, ar, bl, br;
                if (!pa.span(py, al, ar) || !pb.span(py, bl, br)) continue;
                const long x0 = std::max({px0, al, bl}), x1 = std::min({px1, ar, br});
                for (long px = x0; px <= x1; px += 64) {
                    uint64_t both = pa.bits(px, py) & pb.bits(px, py);
                    if (x1 - px < 63) both &= (uint64_t(1) << (x1 - px + 1)) - 1;
                    if (both) return true;
                }
            }
            return false;
        }
    }
    Box A = bbox(a, ax, ay), B = bbox(b, b.x, b.y);
    if (A.empty || B.empty) return false;
    double l = std::max(A.l, B.l), r = std::min(A.r, B.r), t = std::max(A.t, B.t), bt = std::min(A.b, B.b);
    // pixels whose centres lie inside both boxes
    int px0 = int(std::ceil(l - 0.5)), px1 = int(std::ceil(r - 0.5)) - 1;
    int py0 = int(std::ceil(t - 0.5)), py1 = int(std::ceil(bt - 0.5)) - 1;
    if (px0 > px1 || py0 > py1) return false;
    const Sprite& sa = *a.collision_sprite();
    const Sprite& sb = *b.collision_sprite();
    const Mask& ma = sa.mask(a.mask_index ? 0 : a.frame());
    const Mask& mb = sb.mask(b.mask_index ? 0 : b.frame());
    if (!ma.precise && !mb.precise) return true;
    if (a.image_xscale == 0 || a.image_yscale == 0 || b.image_xscale == 0 || b.image_yscale == 0) return false;
    for (int py = py0; py <= py1; ++py) {
        double cy = py + 0.5;
        // only the columns where both rows have solid pixels
        double a0, a1, b0, b1;
        if (!row_span(a, sa, ma, ax, ay, cy, a0, a1) || !row_span(b, sb, mb, b.x, b.y, cy, b0, b1)) continue;
        int qx0 = std::max(px0, int(std::ceil(std::max(a0, b0) - 0.5)));
        int qx1 = std::min(px1, int(std::ceil(std::min(a1, b1) - 0.5)) - 1);
        if (qx0 > qx1) continue;
        if (ma.run_start.empty() || mb.run_start.empty()) {
            for (int px = qx0; px <= qx1; ++px) {
                double cx = px + 0.5;
                if (solid_at(a, sa, ma, ax, ay, cx, cy) && solid_at(b, sb, mb, b.x, b.y, cx, cy)) return true;
            }
            continue;
        }
        // only where a run of a meets a run of b: the gaps between runs (the sky between two dunes)
        // are never scanned
        RowRuns ra(a, sa, ma, ax, ay, cy), rb(b, sb, mb, b.x, b.y, cy);
        int ka = 0, kb = 0, a_lo = 0, a_hi = -1, b_lo = 0, b_hi = -1;
        bool has_a = ra.next(ka, qx0, qx1, a_lo, a_hi), has_b = rb.next(kb, qx0, qx1, b_lo, b_hi);
        while (has_a && has_b) {
            for (int px = std::max(a_lo, b_lo), end = std::min(a_hi, b_hi); px <= end; ++px) {
                double cx = px + 0.5;
                if (solid_at(a, sa, ma, ax, ay, cx, cy) && solid_at(b, sb, mb, b.x, b.y, cx, cy)) return true;
            }
            if (a_hi < b_hi) has_a = ra.next(ka, qx0, qx1, a_lo, a_hi);
            else has_b = rb.next(kb, qx0, qx1, b_lo, b_hi);
        }
    }
    return false;
}

bool Engine::contains_point(const Instance& a, double px, double py) const {
    Box A = bbox(a, a.x, a.y);
    // The left and top edges belong to the box and the right and bottom ones do not, so of two
    // boxes side by side only one holds a point on their shared edge.
    if (A.empty || px < A.l || px >= A.r || py < A.t || py >= A.b) return false;
    const Sprite& s = *a.collision_sprite();
    const Mask& m = s.mask(a.mask_index ? 0 : a.frame());
    if (!m.precise) return true;
    return solid_at(a, s, m, a.x, a.y, px, py);
}

const std::vector<Instance*>& Engine::instances_of(const Kind* k) const {
    if (kind_lists_gen_ != layout_gen_) {
        kind_lists_.clear();
        kind_lists_gen_ = layout_gen_;
    }
    for (auto& [kind, list] : kind_lists_)
        if (kind == k) return list;
    std::vector<Instance*> list;
    for (const auto& p : instances_)
        if (p->kind->is_a(k)) list.push_back(p.get());
    kind_lists_.emplace_back(k, std::move(list));
    return kind_lists_.back().second;
}

Instance* Engine::instance_place(const Instance& self, double x, double y, const Kind* k) const {
    if (!k) return nullptr;
    // the same instances in the same order as a walk over all of them, without visiting the others
    for (Instance* p : instances_of(k)) {
        if (!p->alive_ || p == &self) continue;
        if (overlaps(self, x, y, *p)) return p;
    }
    return nullptr;
}

Instance* Engine::instance_position(double px, double py, const Kind* k) const {
    if (!k) return nullptr;
    for (const auto& p : instances_)
        if (p->alive_ && p->kind->is_a(k) && contains_point(*p, px, py)) return p.get();
    return nullptr;
}

double Engine::distance_to_point(const Instance& a, double px, double py) const {
    Box A = bbox(a, a.x, a.y);
    if (A.empty) return point_distance(a.x, a.y, px, py);
    // Each axis gives the gap to the nearer edge, or 0 between the edges, so a point within the
    // box has distance 0. With a box from 100 to 140, a point at 150 gives dx = 10.
    double dx = px < A.l ? A.l - px : (px > A.r ? px - A.r : 0);
    double dy = py < A.t ? A.t - py : (py > A.b ? py - A.b : 0);
    return std::hypot(dx, dy);
}

double Engine::distance_to_object(const Instance& a, const Instance& b) const {
    Box A = bbox(a, a.x, a.y), B = bbox(b, b.x, b.y);
    if (A.empty) A = {a.x, a.y, a.x, a.y, false};
    if (B.empty) B = {b.x, b.y, b.x, b.y, false};
    // On each axis at most one of the two differences is positive, and overlap gives 0. Gaps of 30
    // across and 40 down make a distance of 50.
    double dx = std::max({0.0, B.l - A.r, A.l - B.r});
    double dy = std::max({0.0, B.t - A.b, A.t - B.b});
    return std::hypot(dx, dy);
}

// ---------------------------------------------------------------- view and display

void Engine::display_to_room(double dx, double dy, double& rx, double& ry) const {
    // Until a display size is known, the view's own size stands in. This must stay the exact
    // inverse of room_to_display(): with scale 2, offset 40 and the view at 100, display x 240 is
    // room x 200, and 200 maps back to 240.
    double dw = display_w_ > 0 ? display_w_ : view_.w, dh = display_h_ > 0 ? display_h_ : view_.h;
    ViewFit f = fit_view(view_.w, view_.h, dw, dh);
    rx = view_.x + (dx - f.off_x) / f.scale;
    ry = view_.y + (dy - f.off_y) / f.scale;
}

void Engine::room_to_display(double rx, double ry, double& dx, double& dy) const {
    double dw = display_w_ > 0 ? display_w_ : view_.w, dh = display_h_ > 0 ? display_h_ : view_.h;
    ViewFit f = fit_view(view_.w, view_.h, dw, dh);
    dx = f.off_x + (rx - view_.x) * f.scale;
    dy = f.off_y + (ry - view_.y) * f.scale;
}

void Engine::update_view() {
    Instance* f = find(view_.follow);
    if (!f) return;
    // A border that is not set counts as half the view, which keeps the followed instance centred;
    // a smaller one lets it roam before the view moves.
    double hb = view_.hborder > 0 ? view_.hborder : view_.w / 2, vb = view_.vborder > 0 ? view_.vborder : view_.h / 2;
    if (f->x - view_.x < hb) view_.x = f->x - hb;
    // With a view 600 wide at 0 and a border of 200, an instance at 450 has 150 left on the right,
    // so the view moves to 50.
    if (view_.x + view_.w - f->x < hb) view_.x = f->x + hb - view_.w;
    if (f->y - view_.y < vb) view_.y = f->y - vb;
    if (view_.y + view_.h - f->y < vb) view_.y = f->y + vb - view_.h;
    // Clamping comes last, so the room's edges win over the border. The inner max keeps the upper
    // limit from going below 0 when the room is smaller than the view.
    view_.x = std::clamp(view_.x, 0.0, std::max(0.0, room_->width - view_.w));
    view_.y = std::clamp(view_.y, 0.0, std::max(0.0, room_->height - view_.h));
}

// ---------------------------------------------------------------- rooms

void Engine::build_room(const std::string& name) {
    // The name must be a known room, as both callers make sure. Persistent instances from the last
    // room are already in instances_, so they too get room_start() at the end, after the placed
    // instances and both creation hooks.
    room_ = find_room(name);
    view_ = View{};
    view_.w = room_->view_w > 0 ? room_->view_w : room_->width;
    view_.h = room_->view_h > 0 ? room_->view_h : room_->height;
    // This is a copy, so the scrolling done in step() leaves the room's definition as it was for
    // the next visit.
    backdrops_ = room_->backdrops;
    particles_.clear();
    particles_.set_area(0, 0, view_.w, view_.h);
    for (const auto& p : room_->instances) {
        Instance* i = create(&Registry::get().require(p.kind), p.x, p.y);
        // The sprite and scale given by the placement are set after create() and so win over what
        // the create event chose.
        if (!p.sprite.empty()) i->sprite_index = SpriteStore::get().require(p.sprite);
        i->image_xscale = p.xscale;
        i->image_yscale = p.yscale;
    }
    if (room_->creation) room_->creation(*this);
    if (on_room_created) on_room_created(*this);
    each_alive([](Instance* i) { i->room_start(); });
}

void Engine::switch_room() {
    each_alive([](Instance* i) { i->room_end(); });  // a room end may still pick another room
    std::string target = pending_room_;
    pending_room_.clear();
    std::vector<std::unique_ptr<Instance>> keep;
    for (auto& p : instances_) {
        if (p->alive_ && p->persistent) keep.push_back(std::move(p));
        else if (p) by_id_.erase(p->id);
    }
    instances_.clear();
    graveyard_.clear();
    instances_ = std::move(keep);
    input_.remove_all_key_areas();
    dirty_ = true;
    ++layout_gen_;
    build_room(target);
}

// ---------------------------------------------------------------- the step

void Engine::run_timers() {
    each_alive([this](Instance* i) {
        for (int n = 0; n < kTimerCount; ++n) {
            // An alarm may destroy or change its own instance, so this is checked again before
            // each timer.
            if (!i->alive_) return;
            int& t = i->timers_[size_t(n)];
            // a timer set by another timer of this same phase starts counting next step
            if (i->timer_set_at_[size_t(n)] == steps_) continue;
            // A timer holds the steps left, and one at zero or below is idle. Set to 3 in a step
            // event, it fires in the third timer phase after that. It becomes -1 before alarm()
            // runs, so the alarm can set the same timer again.
            if (t > 0 && --t == 0) {
                t = -1;
                i->alarm(n);
            }
        }
    });
}

void Engine::run_input() {
    auto events = input_.process([this](double dx, double dy, double& rx, double& ry) { display_to_room(dx, dy, rx, ry); });
    // Presses and releases simulated while these events are handled (the swipe pad lets go of the
    // arrows as the finger lifts) are handled in this same phase, as a key area's are; a few
    // rounds at most, so handlers that answer each other cannot hold up the step.
    constexpr int kSimulatedRounds = 4;
    // Round 0 handles the real events, and up to four rounds of simulated ones follow; the last
    // round fetches no more.
    for (int round = 0; !events.empty() && round <= kSimulatedRounds; ++round) {
        for (const auto& e : events) {
            switch (e.kind) {
                case Input::Event::KeyPress: each_alive([&](Instance* i) { i->key_press(e.key); }); break;
                case Input::Event::KeyRelease: each_alive([&](Instance* i) { i->key_release(e.key); }); break;
                case Input::Event::TouchPress:
                    each_alive([&](Instance* i) {
                        i->touch_press(e.x, e.y);
                        // Everyone hears of the touch first, and then only pointer kinds under the
                        // finger get their own event. The first call may have ended the instance,
                        // hence the alive test.
                        if (i->alive_ && i->kind->info.pointer && contains_point(*i, e.x, e.y)) i->touch_press_self();
                    });
                    break;
                case Input::Event::TouchRelease:
                    each_alive([&](Instance* i) {
                        i->touch_release(e.x, e.y);
                        if (i->alive_ && i->kind->info.pointer && contains_point(*i, e.x, e.y)) i->touch_release_self();
                    });
                    break;
            }
        }
        if (round < kSimulatedRounds) events = input_.take_simulated();
    }
    for (int k = 0; k < kKeyCount; ++k)
        if (input_.held(Key(k))) each_alive([&](Instance* i) { i->key_held(Key(k)); });
    double tx = input_.touch_x(), ty = input_.touch_y();
    bool touching = input_.touching();
    each_alive([&](Instance* i) {
        if (touching) i->touch_held(tx, ty);
        if (!i->alive_ || !i->kind->info.pointer) return;
        bool in = contains_point(*i, tx, ty);
        if (touching && in) i->touch_held_self();
        if (!i->alive_) return;
        // Remembering the last state makes enter and leave fire once per crossing instead of at
        // every step.
        if (in != i->pointer_in_) {
            i->pointer_in_ = in;
            if (in) i->pointer_enter();
            else i->pointer_leave();
        }
    });
}

void Engine::run_steps() {
    each_alive([](Instance* i) { i->step(); });
}

void Engine::run_motion() {
    each_alive([](Instance* i) {
        // The old position is saved before any movement, so later phases can still tell where the
        // instance came from.
        i->xprevious = i->x;
        i->yprevious = i->y;
        if (i->path_) {
            double len = i->path_->length();
            // path_pos_ runs from 0 to 1, so speed 30 on a path 600 long adds 0.05 a step. A path
            // of no length is finished at once. While a path is followed, speed, friction and
            // gravity are not applied.
            i->path_pos_ += len > 0 ? i->path_speed_ / len : 1;
            bool ended = false;
            if (i->path_pos_ >= 1) {
                switch (i->path_end_) {
                    case PathEnd::Stop: i->path_pos_ = 1; ended = true; break;
                    case PathEnd::Restart: i->path_pos_ -= 1; break;
                    case PathEnd::Continue: {
                        // The base point moves by the path's end minus its start, so the next lap
                        // begins where this one stopped. Subtracting 1 keeps the overshoot, as in
                        // Restart.
                        auto e = i->path_->at(1), s = i->path_->at(0);
                        i->path_x0_ += e.x - s.x;
                        i->path_y0_ += e.y - s.y;
                        i->path_pos_ -= 1;
                        break;
                    }
                    case PathEnd::Reverse: i->path_pos_ = 1; i->path_speed_ = -i->path_speed_; break;
                }
            } else if (i->path_pos_ < 0 && i->path_end_ == PathEnd::Reverse) {
                i->path_pos_ = 0;
                i->path_speed_ = -i->path_speed_;
            }
            auto p = i->path_->at(i->path_pos_);
            i->x = p.x + i->path_x0_;
            i->y = p.y + i->path_y0_;
            if (ended) {
                // The path is dropped before path_end() is called, so that event can put the
                // instance on a new one.
                i->path_ = nullptr;
                i->path_end();
            }
        } else {
            if (i->friction != 0) {
                double s = i->speed();
                // Friction can stop an instance but not turn it round: speed 3 with friction 5
                // becomes 0.
                if (s > 0) i->set_speed(std::max(0.0, s - i->friction));
            }
            if (i->gravity != 0) {
                i->hspeed += lengthdir_x(i->gravity, i->gravity_direction);
                i->vspeed += lengthdir_y(i->gravity, i->gravity_direction);
            }
            i->x += i->hspeed;
            i->y += i->vspeed;
        }
        // path_end() may have destroyed the instance, so it must be alive to be animated.
        if (i->alive_ && i->sprite_index && i->image_speed != 0) {
            int n = i->sprite_index->frames();
            i->image_index += i->image_speed;
            if (i->image_index >= n) {
                // Wraps and keeps the fraction: with 4 frames, 4.3 becomes 0.3. Running backwards,
                // -0.5 becomes 3.5 in the branch below.
                i->image_index -= n * std::floor(i->image_index / n);
                i->animation_end();
            } else if (i->image_index < 0) {
                i->image_index += n * std::ceil(-i->image_index / n);
                i->animation_end();
            }
        }
    });
}

void Engine::run_boundaries() {
    double W = room_->width, H = room_->height;
    each_alive([&](Instance* i) {
        Box b = bbox(*i, i->x, i->y);
        if (b.empty) b = {i->x, i->y, i->x, i->y, false};
        bool outside = b.r <= 0 || b.l >= W || b.b <= 0 || b.t >= H;
        bool crossing = outside || b.l < 0 || b.r > W || b.t < 0 || b.b > H;
        // Both events fire only on the step where the state changes. In a room 1200 wide, a right
        // edge going from 1190 to 1210 gives one leave_room(), and outside_room() follows once the
        // left edge reaches 1200. A jump straight out gives both, in that order.
        bool leave = crossing && !i->was_crossing_;
        bool out = outside && !i->was_outside_;
        i->was_crossing_ = crossing;
        i->was_outside_ = outside;
        if (leave) i->leave_room();
        if (out && i->alive_) i->outside_room();
    });
}

void Engine::run_collisions() {
    // Broad phase: the candidates of each kind that has collision events aimed at it, with their
    // boxes as they stand after motion, sorted by left edge. Boxes are taken once per phase; the
    // exact test of each pair recomputes them, so an event that moves an instance only matters
    // for pairs whose boxes already met.
    struct Cand { Instance* i; Box b; };
    // The plain pointers are good for the whole phase because nothing is freed before sweep().
    // Instances created by a collision event are in no bucket and cannot be hit until the next
    // step.
    struct Bucket { std::vector<Cand> c; double max_w = 0; };
    std::map<const Kind*, Bucket> buckets;
    each_alive([&](Instance* a) {
        for (const Kind* ck : a->kind->collides) buckets.emplace(ck, Bucket{});
    });
    if (buckets.empty()) return;
    for (auto& [k, bucket] : buckets) {
        for (const auto& p : instances_) {
            if (!p->alive_ || !p->kind->is_a(k)) continue;
            Box b = bbox(*p, p->x, p->y);
            if (b.empty) continue;
            bucket.c.push_back({p.get(), b});
            // The widest box limits how far back the search must start: with A.l = 500 and a width
            // of 80, a box starting before 420 ends before 500 and cannot reach A.
            bucket.max_w = std::max(bucket.max_w, b.r - b.l);
        }
        std::stable_sort(bucket.c.begin(), bucket.c.end(), [](const Cand& x, const Cand& y) { return x.b.l < y.b.l; });
    }
    each_alive([&](Instance* a) {
        if (a->kind->collides.empty()) return;
        Box A = bbox(*a, a->x, a->y);
        if (A.empty) return;
        for (const Kind* ck : a->kind->collides) {
            const Bucket& bucket = buckets[ck];
            // candidates whose boxes can reach A: left edge in (A.l - max width, A.r)
            auto it = std::lower_bound(bucket.c.begin(), bucket.c.end(), A.l - bucket.max_w,
                                       [](const Cand& c, double v) { return c.b.l < v; });
            std::vector<Instance*> hits;
            for (; it != bucket.c.end() && it->b.l < A.r; ++it) {
                const Box& B = it->b;
                if (it->i == a || B.r <= A.l || B.b <= A.t || B.t >= A.b) continue;
                hits.push_back(it->i);
            }
            // events run in creation order of the other instance
            std::sort(hits.begin(), hits.end(), [](Instance* x, Instance* y) { return x->id < y->id; });
            for (Instance* b : hits) {
                // An event may destroy either side: once a is dead its remaining hits are dropped,
                // while a dead b is just skipped.
                if (!a->alive_) return;
                if (!b->alive_) continue;
                // Only a gets the event; b hears of the contact only if its own kind lists one
                // that a belongs to.
                if (overlaps(*a, a->x, a->y, *b)) a->collision(*b);
            }
        }
    });
}

void Engine::draw(Canvas& c) {
    update_view();
    if (wants_turn_picture(display_w_, display_h_) && !turn_picture_.empty()) {
        if (const Sprite* s = SpriteStore::get().find(turn_picture_)) {
            // the picture alone, fitted to the display like a room of its size
            View v;
            v.w = s->width;
            v.h = s->height;
            c.set_room_size(v.w, v.h);
            c.begin(v, turn_back_);
            c.state = DrawState{};
            // Drawing at the sprite's own origin puts its top-left corner at (0, 0).
            c.sprite(*s, 0, s->origin_x, s->origin_y);
            c.end();
            return;
        }
    }
    c.set_room_size(room_->width, room_->height);
    c.begin(view_, room_->clear_color);
    // Two passes put the backdrops marked behind under the remaining background ones; foreground
    // ones wait until the instances are drawn.
    for (bool behind : {true, false})
        for (const auto& b : backdrops_) {
            if (!b.visible || b.foreground || b.behind != behind) continue;
            if (const Sprite* s = SpriteStore::get().find(b.sprite)) c.background(*s, b.x, b.y, b.tile_x, b.tile_y, b.alpha);
        }
    for (const auto& p : particles_.below()) c.particle(p);
    std::vector<Instance*> order, fixed;
    order.reserve(instances_.size());
    for (const auto& p : instances_)
        if (p->alive_ && p->visible) (p->kind->info.screen_fixed ? fixed : order).push_back(p.get());
    // Greater depth is drawn first, so lower depth ends up on top. The stable sort leaves
    // instances of equal depth in list order.
    auto by_depth = [](Instance* a, Instance* b) { return a->depth > b->depth; };
    std::stable_sort(order.begin(), order.end(), by_depth);
    std::stable_sort(fixed.begin(), fixed.end(), by_depth);
    for (Instance* i : order) {
        if (!i->alive_) continue;
        // Each instance starts from a fresh state, so a font, colour or opacity set by one does
        // not leak into the next.
        c.state = DrawState{};
        i->draw(c);
    }
    for (const auto& p : particles_.above()) c.particle(p);
    for (const auto& b : backdrops_) {
        if (!b.visible || !b.foreground) continue;
        if (const Sprite* s = SpriteStore::get().find(b.sprite)) c.background(*s, b.x, b.y, b.tile_x, b.tile_y, b.alpha);
    }
    // the clock and the controls: upright and unzoomed while the view is turned
    c.overlay();
    for (Instance* i : fixed) {
        if (!i->alive_) continue;
        c.state = DrawState{};
        i->draw(c);
    }
    c.end();
}

void Engine::sweep() {
    if (!dirty_) return;
    graveyard_.clear();
    auto it = std::remove_if(instances_.begin(), instances_.end(), [this](const std::unique_ptr<Instance>& p) {
        if (p->alive_) return false;
        auto f = by_id_.find(p->id);
        if (f != by_id_.end() && f->second == p.get()) by_id_.erase(f);
        return true;
    });
    instances_.erase(it, instances_.end());
    ++layout_gen_;
    dirty_ = false;
}

void Engine::step() {
    in_timers_ = true;
    run_timers();
    in_timers_ = false;
    run_input();
    run_steps();
    run_motion();
    run_boundaries();
    run_collisions();
    particles_.set_area(view_.x, view_.y, view_.w, view_.h);
    particles_.step();
    for (auto& b : backdrops_) {
        b.x += b.hspeed;
        b.y += b.vspeed;
    }
    draw(*canvas_);
    sweep();
    audio_->advance(1.0 / kStepsPerSecond);
    ++steps_;
    // save writes that found another copy holding the lock go in as soon as it lets go (a try
    // that never waits, twice a second; nothing when none wait)
    if (steps_ % 15 == 0) retry_pending_writes(0);
    if (!pending_room_.empty() && !ended_ && (!may_enter || may_enter(pending_room_))) {
        const auto t0 = std::chrono::steady_clock::now();
        switch_room();
        note_work("room " + room_name() + " built",
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
}

}  // namespace eng
