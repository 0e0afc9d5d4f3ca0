#include "engine/sdl/sdl_canvas.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/screen.h"
#include "engine/sdl/svg.h"
#include "engine/sprite.h"

namespace eng::sdl {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMaxRaster = 4096;
// pictures larger than this many pixels get a quarter-size stand-in made first
constexpr double kStandInPixels = 512.0 * 512.0;
// without threads, a raster larger than this is made in bands of about this many pixels, one
// between two frames each (a slow phone's browser spends some 40 ms on one)
constexpr double kBandPixels = 160.0 * 1024.0;
// raster scales are kept to 1/1024: fine enough that a raster matches its drawn size to the pixel
constexpr double kBucket = 1024;
// the smallest spark head and star, in room pixels, so that neither vanishes on a phone
constexpr double kMinSparkRadius = 2.2, kMinStarRadius = 5.5;
constexpr double kMaxGlow = 10;  // a spark's glow reaches this far at most, so big bursts stay cheap

float F(double v) { return static_cast<float>(v); }
// Rounds, then clamps, so that a computed colour cannot wrap around: 127.5 gives 128 and 300 gives
// 255.
Uint8 U8(double v) { return static_cast<Uint8>(std::clamp(std::lround(v), 0L, 255L)); }

// The raster scale for a draw: the output scale, raised by powers of two for sprites drawn
// larger than their size so that a big title is not blown up from a small raster.
double raster_scale_for(double out_scale, double draw_scale) {
    // k doubles until the draw scale is at most a quarter above it, and stops at 8. A draw scale
    // of 1.2 keeps k at 1; a draw scale of 3 passes 1.25 and 2.5 and ends at 4. Steps this coarse
    // let a sprite that grows smoothly reuse a few rasters.
    double k = 1;
    while (draw_scale > k * 1.25 && k < 8) k *= 2;
    return out_scale * k;
}

// A filled circle as a fan of `n` triangles (output pixels), its centre in one colour and its rim
// in another, appended to a shape list.
void append_fan(std::vector<SDL_Vertex>& v, std::vector<int>& idx, float x, float y, double r, SDL_Color inner,
                SDL_Color outer, int n) {
    // The list may already hold other shapes, so the new indices count from its present end.
    const int base = int(v.size());
    v.push_back(SDL_Vertex{{x, y}, inner, {0, 0}});
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        v.push_back(SDL_Vertex{{F(x + std::cos(a) * r), F(y + std::sin(a) * r)}, outer, {0, 0}});
        // Each triangle joins the centre, rim point i and the next one; the modulo leads the last
        // triangle back to the first rim point.
        idx.insert(idx.end(), {base, base + 1 + i, base + 1 + (i + 1) % n});
    }
}

// A straight band `width` output pixels wide from (x1, y1) to (x2, y2), appended to a shape list.
void append_quad(std::vector<SDL_Vertex>& v, std::vector<int>& idx, float x1, float y1, float x2, float y2,
                 float width, SDL_Color c) {
    const float dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
    // Ends that fall together have no direction, and dividing by the length below would fail, so
    // nothing is appended.
    if (len < 1e-4f) return;
    // (nx, ny) stands at right angles to the band and is half its width long. From (0, 0) to (10,
    // 0) at width 4 it is (0, 2), which puts the corners at y = 2 and y = -2.
    const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    const int base = int(v.size());
    v.push_back(SDL_Vertex{{x1 + nx, y1 + ny}, c, {0, 0}});
    v.push_back(SDL_Vertex{{x2 + nx, y2 + ny}, c, {0, 0}});
    v.push_back(SDL_Vertex{{x2 - nx, y2 - ny}, c, {0, 0}});
    v.push_back(SDL_Vertex{{x1 - nx, y1 - ny}, c, {0, 0}});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, std::vector<FontSpec> fonts) : r_(renderer), fonts_(std::move(fonts)) {
    verts_.reserve(512);
    idx_.reserve(1024);
}

// The renderer must still exist at this point, since the textures belong to it.
SdlCanvas::~SdlCanvas() { drop_textures(); }

void SdlCanvas::drop_textures() {
    for (auto& [s, st] : sprites_)
        for (auto& f : st.frames)
            for (auto& r : f)
                if (r.tex) SDL_DestroyTexture(r.tex);
    sprites_.clear();
    pending_.clear();  // workers still making them keep their own copies
    for (auto& [k, t] : texts_)
        if (t.tex) SDL_DestroyTexture(t.tex);
    texts_.clear();
    for (auto& [k, im] : particle_images_)
        if (im.tex) SDL_DestroyTexture(im.tex);
    particle_images_.clear();
    if (target_) SDL_DestroyTexture(target_);
    target_ = nullptr;
    target_w_ = target_h_ = 0;
    if (warm_) SDL_DestroyTexture(warm_);
    warm_ = nullptr;
    if (frame_tex_) SDL_DestroyTexture(frame_tex_);
    frame_tex_ = nullptr;
    frame_w_ = frame_h_ = 0;
    capped_ = false;
}

void SdlCanvas::release_unused(long frames) {
    // what was made ready for the rooms left behind is theirs no longer
    for (auto it = ready_for_.begin(); it != ready_for_.end();) it = it->first == room_ ? std::next(it) : ready_for_.erase(it);
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        bool any = false;
        for (auto& f : it->second.frames)
            for (size_t i = 0; i < f.size();) {
                if (frame_ - f[i].used > frames && f[i].used < room_frame_) {
                    SDL_DestroyTexture(f[i].tex);
                    f.erase(f.begin() + long(i));
                } else {
                    any = true;
                    ++i;
                }
            }
        it = any ? std::next(it) : sprites_.erase(it);
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.used > frames && it->second.used < room_frame_) {
            SDL_DestroyTexture(it->second.tex);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

std::string SdlCanvas::largest_textures(size_t n) const {
    // a picture's pieces count with the picture
    std::unordered_map<std::string, size_t> bytes;
    for (const auto& [sp, st] : sprites_) {
        size_t b = 0;
        for (const auto& f : st.frames)
            for (const auto& r : f) b += size_t(r.tw) * size_t(r.th) * 4;
        if (b > 0) bytes[sp->name.substr(0, sp->name.find(" piece "))] += b;
    }
    std::vector<std::pair<size_t, std::string>> v;
    for (const auto& [name, b] : bytes) v.emplace_back(b, name);
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    std::string out;
    char num[32];
    for (size_t i = 0; i < v.size() && i < n; ++i) {
        std::snprintf(num, sizeof num, " %.1f MB", double(v[i].first) / 1048576);
        out += (i ? ", " : "") + v[i].second + num;
    }
    return out;
}

size_t SdlCanvas::texture_bytes() const {
    size_t n = 0;
    for (const auto& [sp, st] : sprites_)
        for (const auto& f : st.frames)
            for (const auto& r : f) n += size_t(r.tw) * size_t(r.th) * 4;
    for (const auto& [k, t] : texts_) n += size_t(t.w) * size_t(t.h) * 4;
    return n + size_t(target_w_) * size_t(target_h_) * 4 + size_t(frame_w_) * size_t(frame_h_) * 4;
}

void SdlCanvas::drawing_size(int w, int h, int& dw, int& dh) const {
    dw = w;
    dh = h;
    if (max_pixels_ <= 0 || w <= 0 || h <= 0 || double(w) * double(h) <= double(max_pixels_)) return;
    const double k = std::sqrt(double(max_pixels_) / (double(w) * double(h)));
    dw = std::max(1, int(std::floor(w * k)));
    dh = std::max(1, int(std::floor(h * k)));
}

SdlCanvas::Stats SdlCanvas::stats() const {
    // The running counters are copied as they are; the two texture counts are taken from the
    // caches at the time of the call.
    Stats s = stats_;
    s.sprite_textures = 0;
    for (const auto& [sp, st] : sprites_)
        for (const auto& f : st.frames) s.sprite_textures += f.size();
    s.text_textures = texts_.size();
    return s;
}

void SdlCanvas::room_to_output(double rx, double ry, float& ox, float& oy) const {
    // With the view at x = 100, a scale of 2 and an offset of 10, room x 150 lands on output x
    // 110.
    ox = F(offx_ + (rx - vx_) * s_);
    oy = F(offy_ + (ry - vy_) * s_);
}

SDL_Color SdlCanvas::draw_color(Color c, double alpha) const { return SDL_Color{c.r, c.g, c.b, U8(alpha * 255)}; }

// ---------------------------------------------------------------- frames

void SdlCanvas::set_transform_for_window() {
    ViewFit f = fit_view(vw_, vh_, out_w_, out_h_);
    // The two scales start equal, but begin() may enlarge s_ for a turning view while raster_s_
    // stays. Rasters and fonts are chosen by raster_s_, so a turn does not ask for new ones at
    // each angle.
    s_ = raster_s_ = f.scale;
    offx_ = f.off_x;
    offy_ = f.off_y;
    // the whole output shows the room and what lies around it: no bars
    viewport_ = SDL_Rect{0, 0, out_w_, out_h_};
    area_ = SDL_FRect{0, 0, F(out_w_), F(out_h_)};
}

void SdlCanvas::begin(const View& view, Color clear) {
    began_ = std::chrono::steady_clock::now();
    in_frame_ = true;
    ++frame_;
    incomplete_ = false;
    ++stats_.frames;
    spent_ms_ = 0;
    clear_ = clear;
    SDL_SetRenderTarget(r_, nullptr);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_GetRendererOutputSize(r_, &win_w_, &win_h_);
    capped_ = false;
    drawing_size(win_w_, win_h_, out_w_, out_h_);
    if (out_w_ != win_w_ || out_h_ != win_h_) {
        // above the cap: the room is drawn smaller and scaled up once, in overlay()
        if (!frame_tex_ || frame_w_ != out_w_ || frame_h_ != out_h_) {
            if (frame_tex_) SDL_DestroyTexture(frame_tex_);
            // in the window's own pixel order where that has four bytes a pixel: the software
            // renderer then scales it straight onto the window, without a window-sized copy in
            // between every frame
            Uint32 format = SDL_PIXELFORMAT_ARGB8888;
            if (SDL_Window* w = SDL_RenderGetWindow(r_)) {
                const Uint32 wf = SDL_GetWindowPixelFormat(w);
                if (wf == SDL_PIXELFORMAT_RGB888 || wf == SDL_PIXELFORMAT_ARGB8888) format = wf;
            }
            frame_tex_ = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_TARGET, out_w_, out_h_);
            frame_w_ = frame_tex_ ? out_w_ : 0;
            frame_h_ = frame_tex_ ? out_h_ : 0;
            if (frame_tex_) {
                SDL_SetTextureBlendMode(frame_tex_, SDL_BLENDMODE_NONE);
                SDL_SetTextureScaleMode(frame_tex_, SDL_ScaleModeLinear);
            }
        }
        if (frame_tex_ && SDL_SetRenderTarget(r_, frame_tex_) == 0) {
            capped_ = true;
        } else {
            SDL_SetRenderTarget(r_, nullptr);
            out_w_ = win_w_;
            out_h_ = win_h_;
        }
    }
    vx_ = view.x;
    vy_ = view.y;
    vw_ = view.w > 0 ? view.w : 640;
    vh_ = view.h > 0 ? view.h : 480;
    view_angle_ = view.angle;
    set_transform_for_window();
    rotated_ = false;
    zoomed_ = false;
    double reach = std::max(std::fabs(view_angle_), std::fabs(view.turn_reach));
    if (reach > 1e-6 && out_w_ > 0 && out_h_ > 0 && std::fabs(view_angle_) <= 1e-6) {
        // turning but upright this frame: enlarged as while turned
        double k = cover_zoom(reach, out_w_, out_h_), cx = out_w_ / 2.0, cy = out_h_ / 2.0;
        s_ *= k;
        offx_ = cx + (offx_ - cx) * k;
        offy_ = cy + (offy_ - cy) * k;
        zoomed_ = true;
    }
    if (std::fabs(view_angle_) > 1e-6 && out_w_ > 0 && out_h_ > 0) {
        // draw into a texture enlarged about the output's centre, with the picture enlarged as
        // much, just enough that once turned in overlay() it still covers every corner of the output
        // (cleared first all the same: the turned picture's antialiased rim must not blend with an
        // older frame)
        SDL_SetRenderDrawColor(r_, clear.r, clear.g, clear.b, 255);
        SDL_RenderClear(r_);
        double k = cover_zoom(reach, out_w_, out_h_);
        int tw = std::min(kMaxRaster, int(std::ceil(out_w_ * k)) + 2);
        int th = std::min(kMaxRaster, int(std::ceil(out_h_ * k)) + 2);
        if (!target_ || target_w_ < tw || target_h_ < th) {
            if (target_) SDL_DestroyTexture(target_);
            target_w_ = std::max(tw, target_w_);
            target_h_ = std::max(th, target_h_);
            target_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, target_w_, target_h_);
        }
        if (target_ && SDL_SetRenderTarget(r_, target_) == 0) {
            rotated_ = true;
            used_w_ = tw;
            used_h_ = th;
            s_ *= k;
            offx_ = tw / 2.0 + (offx_ - out_w_ / 2.0) * k;
            offy_ = th / 2.0 + (offy_ - out_h_ / 2.0) * k;
            area_ = SDL_FRect{0, 0, F(tw), F(th)};
        } else {
            SDL_SetRenderTarget(r_, base_target());
        }
    }
    SDL_Rect all{0, 0, rotated_ ? used_w_ : out_w_, rotated_ ? used_h_ : out_h_};
    SDL_RenderSetClipRect(r_, &all);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, clear.r, clear.g, clear.b, 255);
    SDL_RenderFillRect(r_, &all);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

void SdlCanvas::overlay() {
    if (zoomed_) {
        set_transform_for_window();
        zoomed_ = false;
    }
    if (rotated_) turn_onto_base();
    if (capped_) {
        // the capped frame onto the window, once; the rest of the frame is drawn at the window's size
        capped_ = false;
        SDL_SetRenderTarget(r_, nullptr);
        SDL_RenderSetClipRect(r_, nullptr);
        out_w_ = win_w_;
        out_h_ = win_h_;
        set_transform_for_window();
        SDL_Rect src{0, 0, frame_w_, frame_h_};
        SDL_Rect dst{0, 0, win_w_, win_h_};
        SDL_RenderCopy(r_, frame_tex_, &src, &dst);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    }
}

void SdlCanvas::turn_onto_base() {
    SDL_SetRenderTarget(r_, base_target());
    set_transform_for_window();
    SDL_RenderSetClipRect(r_, &viewport_);
    SDL_Rect src{0, 0, used_w_, used_h_};
    SDL_FRect dst{F((out_w_ - used_w_) / 2.0), F((out_h_ - used_h_) / 2.0), F(used_w_), F(used_h_)};
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    // the camera turns counter-clockwise, so the picture turns clockwise (SDL's sense)
    SDL_RenderCopyExF(r_, target_, &src, &dst, view_angle_, nullptr, SDL_FLIP_NONE);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    rotated_ = false;
}

void SdlCanvas::end() {
    overlay();
    evict();
    in_frame_ = false;
    stats_.draw_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began_).count();
}

namespace {
// "sprFoo 300x200" for the figures' notes
std::string raster_note(const char* what, const Sprite& s, int w, int h) {
    return std::string(what) + " " + s.name + " " + std::to_string(w) + "x" + std::to_string(h);
}
}  // namespace

void SdlCanvas::evict() {
    if (frame_ % 30 != 0) return;
    for (auto& [s, st] : sprites_)
        for (auto& f : st.frames) {
            if (f.empty()) continue;
            long newest = 0;
            for (const auto& r : f) newest = std::max(newest, r.used);
            for (size_t i = 0; i < f.size();) {
                long idle = frame_ - f[i].used;
                // stand-ins of another scale go soon; the current raster stays for a minute unused
                if ((f[i].used < newest && idle > 30) || idle > 1800) {
                    SDL_DestroyTexture(f[i].tex);
                    f.erase(f.begin() + long(i));
                } else {
                    ++i;
                }
            }
        }
    for (auto it = particle_images_.begin(); it != particle_images_.end();) {
        if (frame_ - it->second.used > 300) {
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            it = particle_images_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.used > 15) {
            SDL_DestroyTexture(it->second.tex);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- sprites

int SdlCanvas::bucket_for(const Sprite& s, double raster_scale) const {
    if (s.is_region()) return int(kBucket);  // a piece of surroundings is made at its own pixel size
    double biggest = std::max(s.width, s.height);
    raster_scale = std::min(raster_scale, kMaxRaster / biggest);
    return std::max(1, int(std::lround(raster_scale * kBucket)));
}

namespace {
void raster_size(const Sprite& s, int bucket, int& w, int& h) {
    // Drawing and background work both take their size from here, so the same bucket gives the
    // same pixels. Neither side can round down to 0.
    w = std::max(1, int(std::lround(s.width * double(bucket) / kBucket)));
    h = std::max(1, int(std::lround(s.height * double(bucket) / kBucket)));
}
}  // namespace

const SdlCanvas::Raster* SdlCanvas::raster(const Sprite& s, int frame, double raster_scale, bool allow_stand_in) {
    if (s.files.empty()) return nullptr;
    int n = int(s.files.size());
    frame = ((frame % n) + n) % n;
    SpriteTex& st = sprites_[&s];
    if (st.frames.size() < size_t(n)) st.frames.resize(size_t(n));
    if (!room_.empty() && !dry_) {
        bool& seen = seen_set_[room_][&s];
        if (!seen) {
            seen = true;
            seen_[room_].push_back(&s);
        }
    }
    auto& list = st.frames[size_t(frame)];
    int bucket = bucket_for(s, raster_scale);
    if (dry_) {
        // making ready only: what is there counts as made ready now, what is missing is posted
        note_ready(s);
        for (auto& r : list)
            if (r.bucket == bucket) {
                r.used = std::max(r.used, frame_);
                return nullptr;
            }
        if (!pending_.count(PendingKey{&s, frame, bucket})) post_raster(s, frame, bucket, *dry_);
        return nullptr;
    }
    Raster* near = nullptr;
    for (auto& r : list) {
        if (r.bucket == bucket) {
            r.used = frame_;
            return &r;
        }
        if (!near || std::abs(r.bucket - bucket) < std::abs(near->bucket - bucket)) near = &r;
    }
    // made in the background: take it when done; while a worker is on it the frame goes without
    // (or with an older raster) and says so, so that the window can keep showing the last one
    if (auto it = pending_.find(PendingKey{&s, frame, bucket}); it != pending_.end()) {
        std::shared_ptr<Pending> p = it->second;
        std::unique_lock<std::mutex> lock(p->m);
        if (p->done) {
            pending_.erase(it);
            Made made = std::exchange(p->made, Made{});
            return add_raster(list, s, bucket, std::move(made), near);
        }
        // (a frame that may not wait and has nothing to stand in first makes its quarter-size
        // stand-in below, so that it can be shown; the bands go on in the next frames)
        const bool can_wait = hold_ok_ || (near && near->tex);
        if (p->banded && spread_ && !p->claimed && spent_ms_ < budget_ms_ && can_wait) {
            // in bands between frames: the draw that needs it makes its next band now
            const auto t0 = std::chrono::steady_clock::now();
            next_band(*p);
            spent_ms_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (p->done) {
                pending_.erase(it);
                Made made = std::exchange(p->made, Made{});
                ++stats_.drawn_rasters;
                if (made.surf) stats_.drawn_px += double(made.surf->w) * made.surf->h;
                return add_raster(list, s, bucket, std::move(made), near);
            }
        }
        if (hold_ok_ || (p->banded && spread_ && !p->claimed)) {
            // a raster of another size stands in, scaled; with none the frame is held back
            if (near && near->tex) {
                near->used = frame_;
                ++stats_.stand_ins;
                return near;
            }
            if (!hold_ok_ && (spent_ms_ < budget_ms_ || must_show_)) {
                // may not wait, and the bands are still on the way: a quarter-size raster now
                // (a sixteenth of the pixels), scaled up until they are done
                const int small = std::max(1, bucket / 4);
                int w, h;
                raster_size(s, small, w, h);
                Made made = make_in_draw(s, frame, w, h, "stand-in");
                ++stats_.stand_ins;
                Raster* r = add_raster(list, s, small, std::move(made), near);
                if (r && r->tex) r->used = frame_;
                return r;
            }
            incomplete_ = true;
            return near;
        }
        if (spread_ && !p->claimed && spent_ms_ >= budget_ms_ && !(must_show_ && !hold_ok_)) {
            // its piece of work is still to come and this frame has made enough: it waits for
            // the next frame (a raster of another size stands in meanwhile, if there is one)
            if (near && near->tex) {
                near->used = frame_;
                ++stats_.stand_ins;
                return near;
            }
            incomplete_ = true;
            return near;
        }
        pending_.erase(it);
        if (p->claimed) {  // may not wait any longer: wait for the worker rather than start again
            auto t0 = std::chrono::steady_clock::now();
            p->cv.wait(lock, [&] { return p->done; });
            double waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            Made made = std::exchange(p->made, Made{});
            made.ms = waited;
            spent_ms_ += waited;
            ++stats_.drawn_rasters;
            stats_.drawn_ms += waited;
            if (made.surf) stats_.drawn_px += double(made.surf->w) * made.surf->h;
            if (waited >= 1) note_work(raster_note("waited for", s, made.surf ? made.surf->w : 0, made.surf ? made.surf->h : 0), waited);
            return add_raster(list, s, bucket, std::move(made), near);
        }
        p->claimed = true;  // the worker will skip it
    }
    int w, h;
    raster_size(s, bucket, w, h);
    if (spread_ && !dry_ && double(w) * h > kBandPixels && rasterizes_in_rows(s, frame, w, h)) {
        // a big raster nobody made ready (the drawing size changed): in bands as well, drawn
        // meanwhile as one that was made ready is
        post_raster(s, frame, bucket, *spread_);
        return raster(s, frame, raster_scale, allow_stand_in);
    }
    if (near && allow_stand_in && spent_ms_ >= budget_ms_) {
        near->used = frame_;
        return near;
    }
    return add_raster(list, s, bucket, make_in_draw(s, frame, w, h, "drawn"), near);
}

SdlCanvas::Made SdlCanvas::make_in_draw(const Sprite& s, int frame, int w, int h, const char* what) {
    Made made = make_raster(s, frame, w, h, is_layer_piece(s));
    spent_ms_ += made.ms;
    ++stats_.drawn_rasters;
    stats_.drawn_ms += made.ms;
    stats_.drawn_px += double(w) * h;
    if (made.ms >= 1) note_work(raster_note(what, s, w, h), made.ms);
    return made;
}

SdlCanvas::Made SdlCanvas::make_raster(const Sprite& s, int frame, int w, int h, bool trim) {
    auto t0 = std::chrono::steady_clock::now();
    Made m;
    m.surf = rasterize_frame(s, frame, w, h, m.err);
    finish_raster(m, trim);
    m.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return m;
}

void SdlCanvas::finish_raster(Made& m, bool trim) {
    // the renderers' own order, so that the texture is a plain copy: red and blue change places
    // in the raster itself (a copy in the new order would hold a second picture meanwhile)
    if (m.surf && m.surf->format->format == SDL_PIXELFORMAT_ABGR8888 && m.surf->pitch >= m.surf->w * 4) {
        for (int y = 0; y < m.surf->h; ++y) {
            Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(m.surf->pixels) + size_t(y) * size_t(m.surf->pitch));
            for (int x = 0; x < m.surf->w; ++x) {
                const Uint32 v = row[x];
                row[x] = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
            }
        }
        m.argb = true;
    } else if (m.surf && m.surf->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(m.surf, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(m.surf);
        m.surf = conv;
    }
    if (m.surf) {
        // the box of the pixels that show anything, and whether every pixel is opaque
        SDL_Surface* f = m.surf;
        const Uint32 amask = 0xff000000u;  // the alpha byte, in either order
        int x0 = f->w, y0 = f->h, x1 = -1, y1 = -1;
        bool opaque = true;
        for (int y = 0; y < f->h; ++y) {
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(f->pixels) + size_t(y) * size_t(f->pitch));
            int first = -1, last = -1;
            for (int x = 0; x < f->w; ++x) {
                const Uint32 a = row[x] & amask;
                if (a != amask) opaque = false;
                if (a != 0) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
            if (first < 0) continue;
            x0 = std::min(x0, first);
            x1 = std::max(x1, last);
            y0 = std::min(y0, y);
            y1 = y;
        }
        m.opaque = opaque;
        if (x1 < 0) {
            m.keep = SDL_Rect{0, 0, 1, 1};  // nothing shows: one see-through pixel
        } else {
            // a see-through pixel around what shows, so that a scaled copy blends its edge as before
            x0 = std::max(0, x0 - 1);
            y0 = std::max(0, y0 - 1);
            x1 = std::min(f->w - 1, x1 + 1);
            y1 = std::min(f->h - 1, y1 + 1);
            m.keep = SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        }
        // a margin worth leaving out: a quarter of the raster and more, of a layer over the scene
        // only (where a scaled copy, in a shake or as a stand-in, rounds the part's edges a pixel
        // differently, no gap then opens between two pictures that meet)
        if (!trim || double(m.keep.w) * m.keep.h > 0.75 * double(f->w) * f->h) m.keep = SDL_Rect{0, 0, f->w, f->h};
    }
}

void SdlCanvas::copy_part(const Raster& r, SDL_Rect src, SDL_FRect dst) {
    if (src.w <= 0 || src.h <= 0) return;
    const int x0 = std::max(src.x, r.tx), y0 = std::max(src.y, r.ty);
    const int x1 = std::min(src.x + src.w, r.tx + r.tw), y1 = std::min(src.y + src.h, r.ty + r.th);
    if (x0 >= x1 || y0 >= y1) return;
    const SDL_Rect from{x0 - r.tx, y0 - r.ty, x1 - x0, y1 - y0};
    if (x0 == src.x && y0 == src.y && x1 == src.x + src.w && y1 == src.y + src.h) {
        SDL_RenderCopyF(r_, r.tex, &from, &dst);
        return;
    }
    // a part: its edges on the whole output pixels the renderer gives the whole rectangle, so that
    // an edge the texture did not leave out lands exactly where it would without the cut
    const float X = std::trunc(dst.x), Y = std::trunc(dst.y), W = std::trunc(dst.w), H = std::trunc(dst.h);
    auto at = [](float base, float size, int part, int whole) {
        return base + std::round(size * float(part) / float(whole));
    };
    const float l = at(X, W, x0 - src.x, src.w), rr = at(X, W, x1 - src.x, src.w);
    const float t = at(Y, H, y0 - src.y, src.h), b = at(Y, H, y1 - src.y, src.h);
    if (rr <= l || b <= t) return;
    const SDL_FRect to{l, t, rr - l, b - t};
    SDL_RenderCopyF(r_, r.tex, &from, &to);
}

SdlCanvas::Raster* SdlCanvas::add_raster(std::vector<Raster>& list, const Sprite& s, int bucket, Made made, Raster* near) {
    auto t0 = std::chrono::steady_clock::now();
    int w, h;
    raster_size(s, bucket, w, h);
    SDL_Surface* surf = made.surf;
    const std::string& err = made.err;
    const double ms = made.ms;
    const bool opaque = made.opaque;
    SDL_Rect keep = made.keep;
    SDL_Texture* tex = nullptr;
    if (surf) {
        if (keep.w <= 0 || keep.h <= 0) keep = SDL_Rect{0, 0, surf->w, surf->h};
        if (keep.x == 0 && keep.y == 0 && keep.w == surf->w && keep.h == surf->h && !made.argb) {
            tex = SDL_CreateTextureFromSurface(r_, surf);
        } else {
            // only the part that shows becomes the texture, read in the order the pixels now have
            SDL_Surface* part = SDL_CreateRGBSurfaceWithFormatFrom(
                static_cast<Uint8*>(surf->pixels) + size_t(keep.y) * size_t(surf->pitch) + size_t(keep.x) * 4, keep.w,
                keep.h, 32, surf->pitch, SDL_PIXELFORMAT_ARGB8888);
            if (part) {
                tex = SDL_CreateTextureFromSurface(r_, part);
                SDL_FreeSurface(part);
            }
        }
        SDL_FreeSurface(surf);
    }
    double here = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    spent_ms_ += here;
    stats_.raster_ms += ms + here;
    ++stats_.rasterized;
    if (!tex) {
        if (!err.empty()) debug_log("sprite " + s.name + ": " + err);
        if (near) return near;
        // remember the failure as an empty raster so it is not retried every frame
        list.push_back(Raster{nullptr, 0, 0, bucket, frame_, false});
        return &list.back();
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    list.push_back(Raster{tex, w, h, bucket, frame_, opaque, keep.x, keep.y, keep.w, keep.h});
    return &list.back();
}

void SdlCanvas::prepare(const Sprite& s) {
    double saved = spent_ms_;
    spent_ms_ = 0;
    for (int f = 0; f < int(s.files.size()); ++f) raster(s, f, raster_s_, false);
    spent_ms_ = saved;
}

void SdlCanvas::prepare_backdrops_async(const std::vector<BackdropLayer>& layers, double view_w, double view_h,
                                        double room_w, double room_h, Tasks& tasks) {
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(r_, &ww, &wh);
    if (ww <= 0 || wh <= 0) return;
    // the frame's transform for that room, kept aside and put back after
    const double keep[] = {s_, offx_, offy_, vx_, vy_, vw_, vh_, raster_s_, room_width(), room_height()};
    const int keep_w = out_w_, keep_h = out_h_;
    const SDL_FRect keep_area = area_;
    const SDL_Rect keep_viewport = viewport_;
    drawing_size(ww, wh, out_w_, out_h_);
    vx_ = vy_ = 0;
    vw_ = view_w > 0 ? view_w : 640;
    vh_ = view_h > 0 ? view_h : 480;
    set_room_size(room_w, room_h);
    set_transform_for_window();
    dry_ = &tasks;
    // hidden layers too: an animator pages them in (a flip-book's frames, the ending's freed world)
    for (const BackdropLayer& b : layers) {
        if (const Sprite* sp = SpriteStore::get().find(b.sprite)) background(*sp, b.x, b.y, b.tile_x, b.tile_y, 1);
    }
    dry_ = nullptr;
    s_ = keep[0];
    offx_ = keep[1];
    offy_ = keep[2];
    vx_ = keep[3];
    vy_ = keep[4];
    vw_ = keep[5];
    vh_ = keep[6];
    raster_s_ = keep[7];
    set_room_size(keep[8], keep[9]);
    out_w_ = keep_w;
    out_h_ = keep_h;
    area_ = keep_area;
    viewport_ = keep_viewport;
}

double SdlCanvas::scale_for_view(double w, double h) const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r_, &ww, &wh);
    drawing_size(ww, wh, ow, oh);
    double sc = fit_view(std::max(1.0, w), std::max(1.0, h), ow, oh).scale;  // as the frames will have it
    return sc > 0 ? sc : 1;
}

void SdlCanvas::let_go_of(const std::string& room, const std::vector<std::string>& keep) {
    auto it = ready_for_.find(room);
    if (it == ready_for_.end()) return;
    const std::unordered_set<const Sprite*> art = std::move(it->second);
    ready_for_.erase(it);
    const auto drawn_here = seen_set_.find(room_);
    for (const Sprite* s : art) {
        bool kept = drawn_here != seen_set_.end() && drawn_here->second.count(s);
        for (const std::string& k : keep)
            if (auto r = ready_for_.find(k); r != ready_for_.end() && r->second.count(s)) kept = true;
        if (kept) continue;
        for (auto p = pending_.begin(); p != pending_.end();) {
            if (p->first.s == s) {
                std::lock_guard<std::mutex> lock(p->second->m);
                p->second->claimed = true;  // a worker not on it yet skips it; a finished one is dropped
                p = pending_.erase(p);
            } else {
                ++p;
            }
        }
        auto st = sprites_.find(s);
        if (st == sprites_.end()) continue;
        bool any = false;
        for (auto& f : st->second.frames)
            for (size_t i = 0; i < f.size();) {
                if (frame_ - f[i].used > 2) {
                    if (f[i].tex) SDL_DestroyTexture(f[i].tex);
                    f.erase(f.begin() + long(i));
                } else {
                    any = true;
                    ++i;
                }
            }
        if (!any) sprites_.erase(st);
    }
}

void SdlCanvas::let_go_of_picture(const std::string& sprite) {
    const std::string piece_of = sprite + " piece ";
    auto of_it = [&](const Sprite* s) { return s->name == sprite || s->name.compare(0, piece_of.size(), piece_of) == 0; };
    for (auto p = pending_.begin(); p != pending_.end();) {
        if (of_it(p->first.s)) {
            std::lock_guard<std::mutex> lock(p->second->m);
            p->second->claimed = true;
            p = pending_.erase(p);
        } else {
            ++p;
        }
    }
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        if (!of_it(it->first)) {
            ++it;
            continue;
        }
        for (auto& f : it->second.frames)
            for (auto& r : f)
                if (r.tex) SDL_DestroyTexture(r.tex);
        it = sprites_.erase(it);
    }
}

std::vector<const Sprite*> SdlCanvas::seen_in(const std::string& room) const {
    auto it = seen_.find(room);
    // The list is returned by value, so it stays as it was while drawing adds more sprites to the
    // room.
    return it == seen_.end() ? std::vector<const Sprite*>{} : it->second;
}

void SdlCanvas::prepare_async(const Sprite& s, Tasks& tasks, double out_scale) {
    if (s.files.empty()) return;
    note_ready(s);
    const int bucket = bucket_for(s, out_scale);
    for (int f = 0; f < int(s.files.size()); ++f) {
        PendingKey key{&s, f, bucket};
        if (pending_.count(key)) continue;
        bool any = false;
        if (auto it = sprites_.find(&s); it != sprites_.end() && size_t(f) < it->second.frames.size()) {
            bool have = false;
            for (auto& r : it->second.frames[size_t(f)]) {
                any = any || r.tex;
                if (r.bucket == bucket) {
                    have = true;
                    r.used = std::max(r.used, frame_);  // made ready for this room: kept when the old rooms' art goes
                }
            }
            if (have) continue;
        }
        int w, h;
        raster_size(s, bucket, w, h);
        // a big picture with nothing to show meanwhile gets a quarter-size stand-in first, made
        // in a sixteenth of the time, so that a frame that needs it early shows that scaled up
        // rather than staying frozen
        if (!any && double(w) * h > kStandInPixels) {
            const int small = std::max(1, bucket / 4);
            PendingKey sk{&s, f, small};
            if (!pending_.count(sk)) post_raster(s, f, small, tasks);
        }
        post_raster(s, f, bucket, tasks);
    }
}

void SdlCanvas::post_raster(const Sprite& s, int f, int bucket, Tasks& tasks) {
    PendingKey key{&s, f, bucket};
    auto p = std::make_shared<Pending>();
    pending_[key] = p;
    int w, h;
    raster_size(s, bucket, w, h);
    const int bands = tasks.threaded() || double(w) * h <= kBandPixels || !rasterizes_in_rows(s, f, w, h)
                          ? 1
                          : int(std::ceil(double(w) * h / kBandPixels));
    if (bands > 1) {
        // made on the main thread between frames: one band of rows per piece of work (or per
        // draw that needs it), the last one hands the whole raster over. Until then nothing
        // counts as claimed, so a frame that may not wait can still make the raster itself and
        // the bands left undone are skipped.
        p->banded = true;
        p->trim = is_layer_piece(s);
        p->s = &s;
        p->frame = f;
        p->w = w;
        p->h = h;
        p->rows = (h + bands - 1) / bands;
        for (int row0 = 0; row0 < h; row0 += p->rows) {
            tasks.post(
                [p] {
                    std::lock_guard<std::mutex> lock(p->m);
                    next_band(*p);
                },
                [this, key, p, alive = std::weak_ptr<bool>(alive_)] {
                    if (!alive.expired() && p->done) take_pending(key, p);
                });
        }
        return;
    }
    tasks.post(
        [p, &s, f, w, h, trim = is_layer_piece(s)] {
            {
                std::lock_guard<std::mutex> lock(p->m);
                if (p->claimed) return;
                p->claimed = true;
            }
            Made made = make_raster(s, f, w, h, trim);
            if (made.ms >= 1) note_work(raster_note("made", s, w, h), made.ms);
            {
                std::lock_guard<std::mutex> lock(p->m);
                p->made = std::move(made);
                p->done = true;
            }
            p->cv.notify_all();
        },
        [this, key, p, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired()) take_pending(key, p);
        });
}

void SdlCanvas::next_band(Pending& p) {
    Made& m = p.made;
    if (p.claimed || p.done || !m.err.empty() || p.next_row >= p.h) return;
    const Sprite& s = *p.s;
    const int row0 = p.next_row, n = std::min(p.rows, p.h - row0);
    const bool last = row0 + n >= p.h;
    p.next_row = row0 + n;
    auto t0 = std::chrono::steady_clock::now();
    if (!m.surf) m.surf = SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* band = m.surf ? rasterize_frame_rows(s, p.frame, p.w, p.h, row0, n, m.err) : nullptr;
    if (!m.surf) m.err = SDL_GetError();
    if (band) {
        SDL_SetSurfaceBlendMode(band, SDL_BLENDMODE_NONE);
        SDL_Rect to{0, row0, p.w, n};
        SDL_BlitSurface(band, nullptr, m.surf, &to);
        SDL_FreeSurface(band);
    }
    if (last && m.err.empty()) finish_raster(m, p.trim);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    m.ms += ms;
    if (ms >= 1) note_work(raster_note("band", s, p.w, n) + " of " + std::to_string(p.h), ms);
    if (last || !m.err.empty()) {
        if (!m.err.empty() && m.surf) {
            SDL_FreeSurface(m.surf);
            m.surf = nullptr;
        }
        p.claimed = true;
        p.done = true;
    }
}

void SdlCanvas::take_pending(const PendingKey& k, const std::shared_ptr<Pending>& p) {
    auto it = pending_.find(k);
    if (it == pending_.end() || it->second != p) return;  // drawn already, or dropped with the textures
    pending_.erase(it);
    Made made;
    {
        std::lock_guard<std::mutex> lock(p->m);
        if (!p->done) return;
        made = std::exchange(p->made, Made{});
    }
    SpriteTex& st = sprites_[k.s];
    if (st.frames.size() <= size_t(k.frame)) st.frames.resize(size_t(k.frame) + 1);
    auto& list = st.frames[size_t(k.frame)];
    for (const auto& r : list)
        if (r.bucket == k.bucket) {
            if (made.surf) SDL_FreeSurface(made.surf);
            return;
        }
    double saved = spent_ms_;
    ++stats_.handed;
    if (made.surf) stats_.handed_px += double(made.surf->w) * made.surf->h;
    add_raster(list, *k.s, k.bucket, std::move(made), nullptr);
    spent_ms_ = saved;
    list.back().used = frame_;
    if (spread_ && !in_frame_ && last_shown_ && list.back().tex) warm(list.back().tex);
}

void SdlCanvas::warm(SDL_Texture* t) {
    if (!warm_) {
        warm_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
        if (!warm_) return;
    }
    SDL_Texture* was = SDL_GetRenderTarget(r_);
    if (SDL_SetRenderTarget(r_, warm_) != 0) return;
    const SDL_Rect src{0, 0, 1, 1}, dst{0, 0, 1, 1};
    SDL_RenderCopy(r_, t, &src, &dst);
    SDL_SetRenderTarget(r_, was);
    ++stats_.warmed;
}

void SdlCanvas::sprite(const Sprite& s, int frame, double x, double y, double xscale, double yscale, double angle,
                       Color blend, double alpha) {
    double a = alpha * state.alpha;
    if (a <= 0.002 || xscale == 0 || yscale == 0) return;
    double ax = std::fabs(xscale), ay = std::fabs(yscale);
    float X, Y;
    room_to_output(x, y, X, Y);
    // cull what cannot reach the visible area
    double reach = std::hypot(std::max(s.origin_x, s.width - s.origin_x), std::max(s.origin_y, s.height - s.origin_y)) *
                   std::max(ax, ay) * s_;
    if (X + reach < area_.x || Y + reach < area_.y || X - reach > area_.x + area_.w || Y - reach > area_.y + area_.h)
        return;
    const Raster* r = raster(s, frame, raster_scale_for(raster_s_, std::max(ax, ay)), true);
    if (!r || !r->tex) return;
    ++stats_.sprite_draws;
    double w = s.width * ax * s_, h = s.height * ay * s_;
    double cx = (xscale < 0 ? s.width - s.origin_x : s.origin_x) * ax * s_;
    double cy = (yscale < 0 ? s.height - s.origin_y : s.origin_y) * ay * s_;
    SDL_FRect dst{F(X - cx), F(Y - cy), F(w), F(h)};
    SDL_SetTextureColorMod(r->tex, blend.r, blend.g, blend.b);
    SDL_SetTextureAlphaMod(r->tex, U8(a * 255));
    int flip = (xscale < 0 ? SDL_FLIP_HORIZONTAL : 0) | (yscale < 0 ? SDL_FLIP_VERTICAL : 0);
    if (angle == 0 && flip == 0) {
        // at the raster's own size: whole pixels, a plain copy (crisp, and fast in software)
        if (std::fabs(dst.w - float(r->w)) < 1.0f && std::fabs(dst.h - float(r->h)) < 1.0f) {
            dst = SDL_FRect{std::round(dst.x), std::round(dst.y), float(r->w), float(r->h)};
        }
        SDL_SetTextureBlendMode(r->tex, r->opaque && a >= 0.998 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        copy_part(*r, SDL_Rect{0, 0, r->w, r->h}, dst);
    } else {
        SDL_SetTextureBlendMode(r->tex, SDL_BLENDMODE_BLEND);
        // the texture's part of the raster, mirrored as the raster is, turning about the same point
        const float kx = dst.w / float(r->w), ky = dst.h / float(r->h);
        const int tx = (flip & SDL_FLIP_HORIZONTAL) ? r->w - r->tx - r->tw : r->tx;
        const int ty = (flip & SDL_FLIP_VERTICAL) ? r->h - r->ty - r->th : r->ty;
        SDL_FRect part{dst.x + float(tx) * kx, dst.y + float(ty) * ky, float(r->tw) * kx, float(r->th) * ky};
        SDL_FPoint c{F(cx) - float(tx) * kx, F(cy) - float(ty) * ky};
        SDL_RenderCopyExF(r_, r->tex, nullptr, &part, -angle, &c, SDL_RendererFlip(flip));
    }
}

namespace {
// Surroundings are cut into pieces of at most this many pixels a side, on a grid of kPieceGrid
// pixels, so that a slightly different window reuses most of them.
constexpr int kPieceMax = 2048, kPieceGrid = 16;
// how far the surroundings reach under the scene's edges, in room pixels
constexpr double kUnderScene = 4;

int floor_to(double v, int grid) { return int(std::floor(v / grid)) * grid; }
int ceil_to(double v, int grid) { return int(std::ceil(v / grid)) * grid; }
}  // namespace

void SdlCanvas::background(const Sprite& s, double x, double y, bool tile_x, bool tile_y, double alpha) {
    if (alpha <= 0.002 || s.width <= 0 || s.height <= 0) return;
    // the picture's origin is the room point (x, y): wider pictures reach beyond the room's edges
    x -= s.origin_x;
    y -= s.origin_y;
    if (s.has_around()) {
        pieces(s, s.around, s.around_x, s.around_y, s.around_w, s.around_h, x, y, alpha, true);
    } else if (!tile_x && !tile_y && s.files.size() == 1 && out_w_ > 0 && s_ > 0 &&
               (s.width - vw_) * s_ > out_w_ - vw_ * s_ + 2 * kPieceGrid) {
        // a picture wider than all the display shows (a flip-book layer drawn for the sides):
        // only the part on the screen is made
        pieces(s, s.files[0], 0, 0, s.width, s.height, x, y, alpha, false);
        return;
    }
    const Raster* r = raster(s, 0, raster_s_, true);
    if (!r || !r->tex) return;
    SDL_SetTextureColorMod(r->tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(r->tex, U8(alpha * 255));
    SDL_SetTextureBlendMode(r->tex, r->opaque && alpha >= 0.998 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // tiles land on whole output pixels so that neighbours meet without seams
    auto ox = [&](double rx) { return std::floor(offx_ + (rx - vx_) * s_ + 0.5); };
    auto oy = [&](double ry) { return std::floor(offy_ + (ry - vy_) * s_ + 0.5); };
    // the room area the target shows
    double left = vx_ + (area_.x - offx_) / s_, right = vx_ + (area_.x + area_.w - offx_) / s_;
    double top = vy_ + (area_.y - offy_) / s_, bottom = vy_ + (area_.y + area_.h - offy_) / s_;
    long i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    if (tile_x) {
        i0 = long(std::floor((left - x) / s.width));
        i1 = long(std::floor((right - x) / s.width));
    }
    if (tile_y) {
        j0 = long(std::floor((top - y) / s.height));
        j1 = long(std::floor((bottom - y) / s.height));
    }
    if ((i1 - i0 + 1) * (j1 - j0 + 1) > 4096) return;
    for (long j = j0; j <= j1; ++j)
        for (long i = i0; i <= i1; ++i) {
            double x0 = ox(x + double(i) * s.width), x1 = ox(x + double(i + 1) * s.width);
            double y0 = oy(y + double(j) * s.height), y1 = oy(y + double(j + 1) * s.height);
            copy_whole_pixels(*r, F(x0), F(y0), F(x1), F(y1));
        }
}

void SdlCanvas::copy_whole_pixels(const Raster& r, float x0, float y0, float x1, float y1) {
    const int w = int(x1 - x0), h = int(y1 - y0);
    if (std::abs(w - r.w) > 1 || std::abs(h - r.h) > 1 || x0 != std::floor(x0) || y0 != std::floor(y0)) {
        copy_part(r, SDL_Rect{0, 0, r.w, r.h}, SDL_FRect{x0, y0, x1 - x0, y1 - y0});
        return;
    }
    // a pixel more or less than the raster (the edges rounded to whole pixels): a plain copy, its
    // last column and row repeated or left out, instead of a stretch of the whole picture (which
    // the software renderer does through a picture-sized copy of its own, every frame)
    const int cw = std::min(w, r.w), ch = std::min(h, r.h);
    auto copy = [&](int sx, int sy, int sw, int sh, int dx, int dy) {
        copy_part(r, SDL_Rect{sx, sy, sw, sh}, SDL_FRect{x0 + float(dx), y0 + float(dy), float(sw), float(sh)});
    };
    copy(0, 0, cw, ch, 0, 0);
    if (w > r.w) copy(r.w - 1, 0, 1, ch, r.w, 0);
    if (h > r.h) copy(0, r.h - 1, cw, 1, 0, r.h);
    if (w > r.w && h > r.h) copy(r.w - 1, r.h - 1, 1, 1, r.w, r.h);
}


std::unordered_set<const Sprite*>& SdlCanvas::layer_pieces() {
    static std::unordered_set<const Sprite*> set;  // main thread only
    return set;
}

bool SdlCanvas::is_layer_piece(const Sprite& s) { return layer_pieces().count(&s) > 0; }

const Sprite& SdlCanvas::piece(const Sprite& s, const std::string& file, int bucket, int px, int py, int pw, int ph,
                               bool layer) {
    const std::string key = s.name + "|" + file + "|" + std::to_string(bucket) + "|" + std::to_string(px) + "," +
                            std::to_string(py) + "," + std::to_string(pw) + "," + std::to_string(ph);
    static std::unordered_map<std::string, std::unique_ptr<Sprite>> pieces;  // main thread only
    auto& slot = pieces[key];
    if (!slot) {
        const double k = bucket / kBucket;
        slot = std::make_unique<Sprite>();
        slot->name = s.name + " piece " + std::to_string(px) + "," + std::to_string(py);
        slot->dir = s.dir;
        slot->files = {file};
        slot->width = pw;
        slot->height = ph;
        slot->mask_kind = MaskKind::None;
        slot->is_background = true;
        slot->region_x = px / k;
        slot->region_y = py / k;
        slot->region_w = pw / k;
        slot->region_h = ph / k;
        if (layer) layer_pieces().insert(slot.get());
    }
    return *slot;
}

bool SdlCanvas::pieces(const Sprite& s, const std::string& file, double ax, double ay, double aw, double ah, double x,
                       double y, double alpha, bool around) {
    if (out_w_ <= 0 || out_h_ <= 0) return false;
    // what the display shows of the room around the view, unzoomed (a shake zooms in, never out),
    // over every place the view can take in its room (a camera that moves needs no new pieces)
    const ViewFit f = fit_view(vw_, vh_, out_w_, out_h_);
    const double rw = std::max(room_width(), vw_), rh = std::max(room_height(), vh_);
    const double left = std::min(vx_, 0.0) - f.off_x / f.scale - x;
    const double right = std::max(vx_, rw - vw_) + (out_w_ - f.off_x) / f.scale - x;
    const double top = std::min(vy_, 0.0) - f.off_y / f.scale - y;
    const double bottom = std::max(vy_, rh - vh_) + (out_h_ - f.off_y) / f.scale - y;
    // the pixel grid of the picture's raster, with its (0, 0) at pixel (0, 0)
    const int bucket = bucket_for(s, raster_s_);
    const double k = bucket / kBucket;
    const int ex0 = int(std::ceil(ax * k - 1e-6)), ey0 = int(std::ceil(ay * k - 1e-6));
    const int ex1 = int(std::floor((ax + aw) * k + 1e-6)), ey1 = int(std::floor((ay + ah) * k + 1e-6));
    const int X0 = std::max(ex0, floor_to(left * k, kPieceGrid)), X1 = std::min(ex1, ceil_to(right * k, kPieceGrid));
    const int Y0 = std::max(ey0, floor_to(top * k, kPieceGrid)), Y1 = std::min(ey1, ceil_to(bottom * k, kPieceGrid));
    if (X0 >= X1 || Y0 >= Y1) return true;
    struct Band { int x0, y0, x1, y1; };
    std::vector<Band> bands;
    if (around) {
        // the scene covers the middle: only the bands around it are made
        const int HX0 = int(std::lround(kUnderScene * k)), HX1 = int(std::lround((s.width - kUnderScene) * k));
        const int HY0 = int(std::lround(kUnderScene * k)), HY1 = int(std::lround((s.height - kUnderScene) * k));
        bands = {{X0, Y0, X1, std::min(Y1, HY0)},
                 {X0, std::max(Y0, HY1), X1, Y1},
                 {X0, std::max(Y0, HY0), std::min(X1, HX0), std::min(Y1, HY1)},
                 {std::max(X0, HX1), std::max(Y0, HY0), X1, std::min(Y1, HY1)}};
    } else {
        bands = {{X0, Y0, X1, Y1}};
    }
    // whole output pixels, as for the scene itself, so that pieces and scene meet without seams
    auto ox = [&](double rx) { return float(std::floor(offx_ + (rx - vx_) * s_ + 0.5)); };
    auto oy = [&](double ry) { return float(std::floor(offy_ + (ry - vy_) * s_ + 0.5)); };
    // beyond the surroundings' own extent the display shows their outermost pixels drawn out
    const float fl = ox(x + std::min(left, ax)), fr = ox(x + std::max(right, ax + aw));
    const float ft = oy(y + std::min(top, ay)), fb = oy(y + std::max(bottom, ay + ah));
    const Uint8 a8 = U8(alpha * 255);
    for (const Band& b : bands) {
        if (b.x0 >= b.x1 || b.y0 >= b.y1) continue;
        for (int py = b.y0; py < b.y1; py += kPieceMax)
            for (int px = b.x0; px < b.x1; px += kPieceMax) {
                const int pw = std::min(kPieceMax, b.x1 - px), ph = std::min(kPieceMax, b.y1 - py);
                const Raster* r = raster(piece(s, file, bucket, px, py, pw, ph, !around), 0, 1.0, true);
                if (!r || !r->tex) continue;
                SDL_SetTextureColorMod(r->tex, 255, 255, 255);
                SDL_SetTextureAlphaMod(r->tex, a8);
                SDL_SetTextureBlendMode(r->tex, r->opaque && alpha >= 0.998 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                const float x0 = ox(x + px / k), x1 = ox(x + (px + pw) / k);
                const float y0 = oy(y + py / k), y1 = oy(y + (py + ph) / k);
                copy_whole_pixels(*r, x0, y0, x1, y1);
                if (!around) continue;
                const bool at_l = px == ex0 && fl < x0, at_r = px + pw == ex1 && fr > x1;
                const bool at_t = py == ey0 && ft < y0, at_b = py + ph == ey1 && fb > y1;
                if (!(at_l || at_r || at_t || at_b)) continue;
                SDL_SetTextureScaleMode(r->tex, SDL_ScaleModeNearest);
                auto stretch = [&](SDL_Rect src, float dx0, float dy0, float dx1, float dy1) {
                    copy_part(*r, src, SDL_FRect{dx0, dy0, dx1 - dx0, dy1 - dy0});
                };
                if (at_l) stretch({0, 0, 1, r->h}, fl, y0, x0, y1);
                if (at_r) stretch({r->w - 1, 0, 1, r->h}, x1, y0, fr, y1);
                if (at_t) stretch({0, 0, r->w, 1}, x0, ft, x1, y0);
                if (at_b) stretch({0, r->h - 1, r->w, 1}, x0, y1, x1, fb);
                if (at_l && at_t) stretch({0, 0, 1, 1}, fl, ft, x0, y0);
                if (at_r && at_t) stretch({r->w - 1, 0, 1, 1}, x1, ft, fr, y0);
                if (at_l && at_b) stretch({0, r->h - 1, 1, 1}, fl, y1, x0, fb);
                if (at_r && at_b) stretch({r->w - 1, r->h - 1, 1, 1}, x1, y1, fr, fb);
                SDL_SetTextureScaleMode(r->tex, SDL_ScaleModeLinear);
            }
    }
    return true;
}

// ---------------------------------------------------------------- shapes

void SdlCanvas::geometry(const SDL_Vertex* v, int nv, const int* idx, int ni) {
    // Without a texture the vertices' own colours are used, blended by the renderer's current draw
    // mode.
    SDL_RenderGeometry(r_, nullptr, v, nv, idx, ni);
}

void SdlCanvas::quad_line(float x1, float y1, float x2, float y2, float width_px, SDL_Color c) {
    float dx = x2 - x1, dy = y2 - y1;
    float len = std::sqrt(dx * dx + dy * dy);
    // A line whose ends coincide has no direction to widen and draws nothing.
    if (len < 1e-4f) return;
    float nx = -dy / len * width_px / 2, ny = dx / len * width_px / 2;
    SDL_Vertex v[4] = {{{x1 + nx, y1 + ny}, c, {0, 0}},
                       {{x2 + nx, y2 + ny}, c, {0, 0}},
                       {{x2 - nx, y2 - ny}, c, {0, 0}},
                       {{x1 - nx, y1 - ny}, c, {0, 0}}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    geometry(v, 4, idx, 6);
}

void SdlCanvas::fill_circle(double x, double y, double rx, double ry, SDL_Color inner, SDL_Color outer) {
    float X, Y;
    room_to_output(x, y, X, Y);
    double rpx = std::max(rx, ry) * s_;
    // The number of corners follows the size on screen: a radius of 50 output pixels gets 40, with
    // at least 10 and at most 96.
    int n = std::clamp(int(rpx * 0.8), 10, 96);
    // verts_ and idx_ are scratch lists shared by the shape methods. Clearing them keeps their
    // memory but discards what another shape has gathered, so that must have been drawn before
    // this is called.
    verts_.clear();
    idx_.clear();
    verts_.push_back(SDL_Vertex{{X, Y}, inner, {0, 0}});
    for (int i = 0; i < n; ++i) {
        double a = 2 * kPi * i / n;
        verts_.push_back(SDL_Vertex{{F(X + std::cos(a) * rx * s_), F(Y + std::sin(a) * ry * s_)}, outer, {0, 0}});
        idx_.push_back(0);
        idx_.push_back(1 + i);
        idx_.push_back(1 + (i + 1) % n);
    }
    geometry(verts_.data(), int(verts_.size()), idx_.data(), int(idx_.size()));
}

void SdlCanvas::ring(double x, double y, double rx, double ry, double width_px, SDL_Color c) {
    float X, Y;
    room_to_output(x, y, X, Y);
    double rpx = std::max(rx, ry) * s_;
    int n = std::clamp(int(rpx * 0.8), 12, 128);
    double h = width_px / 2;
    verts_.clear();
    idx_.clear();
    for (int i = 0; i < n; ++i) {
        double a = 2 * kPi * i / n, ca = std::cos(a), sa = std::sin(a);
        double ox = rx * s_, oy = ry * s_;
        verts_.push_back(SDL_Vertex{{F(X + ca * (ox + h)), F(Y + sa * (oy + h))}, c, {0, 0}});
        // The inner edge stops at the centre. Without the limit a width beyond twice the radius
        // would push it out on the other side; so a radius of 1 at width 4 becomes a filled disc.
        verts_.push_back(SDL_Vertex{{F(X + ca * std::max(0.0, ox - h)), F(Y + sa * std::max(0.0, oy - h))}, c, {0, 0}});
        // Outer points have even numbers and inner points odd ones, so each step joins points 2i
        // and 2i + 1 to the next pair, and the last pair to the first.
        int o0 = 2 * i, i0 = 2 * i + 1, o1 = 2 * ((i + 1) % n), i1 = o1 + 1;
        idx_.insert(idx_.end(), {o0, o1, i1, o0, i1, i0});
    }
    geometry(verts_.data(), int(verts_.size()), idx_.data(), int(idx_.size()));
}

void SdlCanvas::rect(double x1, double y1, double x2, double y2, bool outline) {
    if (state.alpha <= 0.002) return;
    float ax, ay, bx, by;
    // Sorting the corners lets callers give them in either order. The 1 added below makes a
    // rectangle from 0 to 9 cover 10 pixels.
    room_to_output(std::min(x1, x2), std::min(y1, y2), ax, ay);
    room_to_output(std::max(x1, x2) + 1, std::max(y1, y2) + 1, bx, by);  // corners are inclusive
    SDL_Color c = draw_color(state.color, state.alpha);
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
    if (!outline) {
        SDL_FRect f{ax, ay, bx - ax, by - ay};
        // The corners are tested in room coordinates, so a fade over the room also hides what lies
        // around it.
        if (covers_room(x1, y1, x2, y2)) f = area_;  // the whole display, around the room too
        SDL_RenderFillRectF(r_, &f);
        return;
    }
    float t = F(std::max(1.0, s_));
    // The side bars are shortened by the thickness of the top and bottom ones. Overlapping corners
    // would be blended twice and look darker at partial alpha.
    SDL_FRect e[4] = {{ax, ay, bx - ax, t}, {ax, by - t, bx - ax, t}, {ax, ay + t, t, by - ay - 2 * t},
                      {bx - t, ay + t, t, by - ay - 2 * t}};
    SDL_RenderFillRectsF(r_, e, 4);
}

void SdlCanvas::line(double x1, double y1, double x2, double y2, double width) {
    if (state.alpha <= 0.002) return;
    float ax, ay, bx, by;
    room_to_output(x1, y1, ax, ay);
    room_to_output(x2, y2, bx, by);
    // The width scales with the view but stays at least one output pixel, so thin lines do not
    // vanish in a small window.
    quad_line(ax, ay, bx, by, F(std::max(1.0, width * s_)), draw_color(state.color, state.alpha));
}

void SdlCanvas::circle(double x, double y, double r, bool outline) {
    if (state.alpha <= 0.002 || r <= 0) return;
    SDL_Color c = draw_color(state.color, state.alpha);
    // The outline is one room pixel wide, at least one output pixel, and centred on the radius.
    if (outline) ring(x, y, r, r, std::max(1.0, s_), c);
    else fill_circle(x, y, r, r, c, c);
}

// ---------------------------------------------------------------- particles

namespace {

// Particle images come in sizes 8 % apart, so that a growing or shrinking particle reuses a few.
int size_step(double px) { return int(std::lround(std::log(std::max(0.5, px)) / std::log(1.08))) + 16; }
double step_size(int k) { return std::pow(1.08, k - 16); }

PremulColor over(PremulColor top, PremulColor under) {
    const float k = 1 - top.a;
    return {top.r + under.r * k, top.g + under.g * k, top.b + under.b * k, top.a + under.a * k};
}
PremulColor premul(Color c, double a) {
    const float fa = float(a);
    return {c.r / 255.0f * fa, c.g / 255.0f * fa, c.b / 255.0f * fa, fa};
}
Color mix(Color c, Color to, double k) {
    return Color{U8(c.r + (to.r - c.r) * k), U8(c.g + (to.g - c.g) * k), U8(c.b + (to.b - c.b) * k)};
}
Color lerp(Color a, Color b, double t) { return mix(a, b, std::clamp(t, 0.0, 1.0)); }
uint64_t colour_key(Color c) { return (uint64_t(c.r) << 16) | (uint64_t(c.g) << 8) | c.b; }

// How far a five-pointed star (outer radius ro, inner ri, first point at `turn` radians) reaches
// from its centre in direction `a`.
double star_edge(double a, double ro, double ri, double turn) {
    const double seg = 2 * kPi / 10;
    double rel = std::fmod(a - turn, 2 * kPi);
    if (rel < 0) rel += 2 * kPi;
    const int i = int(rel / seg) % 10;
    const double a0 = turn + i * seg, a1 = a0 + seg;
    const double r0 = i % 2 ? ri : ro, r1 = i % 2 ? ro : ri;
    const double x0 = std::cos(a0) * r0, y0 = std::sin(a0) * r0, x1 = std::cos(a1) * r1, y1 = std::sin(a1) * r1;
    const double dx = std::cos(a), dy = std::sin(a);
    // the ray t * (dx, dy) meets the edge from (x0, y0) to (x1, y1)
    const double ex = x1 - x0, ey = y1 - y0, den = dx * ey - dy * ex;
    if (std::fabs(den) < 1e-12) return std::min(r0, r1);
    return (x0 * ey - y0 * ex) / den;
}

}  // namespace

const SdlCanvas::ParticleImage* SdlCanvas::particle_image(uint64_t key, double reach,
                                                          const std::function<Rgba(double, double)>& paint) {
    auto it = particle_images_.find(key);
    if (it != particle_images_.end()) {
        it->second.used = frame_;
        return it->second.tex ? &it->second : nullptr;
    }
    ParticleImage im;
    im.used = frame_;
    im.size = std::clamp(2 * int(std::ceil(reach)) + 2, 2, 1024);
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, im.size, im.size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surf) {
        // 3 x 3 samples a pixel; stored with straight alpha, as the renderers blend it
        const double c = im.size / 2.0;
        for (int y = 0; y < im.size; ++y) {
            Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surf->pixels) + size_t(y) * size_t(surf->pitch));
            for (int x = 0; x < im.size; ++x) {
                Rgba sum{0, 0, 0, 0};
                for (int sy = 0; sy < 3; ++sy)
                    for (int sx = 0; sx < 3; ++sx) {
                        Rgba v = paint(x + (sx + 0.5) / 3 - c, y + (sy + 0.5) / 3 - c);
                        sum = {sum.r + v.r, sum.g + v.g, sum.b + v.b, sum.a + v.a};
                    }
                const float a = sum.a / 9;
                Uint32 px = 0;
                if (a > 1e-4f) {
                    const float k = 255.0f / (a * 9);
                    px = (Uint32(U8(a * 255)) << 24) | (Uint32(U8(sum.r * k)) << 16) | (Uint32(U8(sum.g * k)) << 8) |
                         Uint32(U8(sum.b * k));
                }
                row[x] = px;
            }
        }
        im.tex = SDL_CreateTextureFromSurface(r_, surf);
        SDL_FreeSurface(surf);
        if (im.tex) SDL_SetTextureBlendMode(im.tex, SDL_BLENDMODE_BLEND);
    }
    auto& slot = particle_images_[key];
    slot = im;
    return slot.tex ? &slot : nullptr;
}

void SdlCanvas::copy_particle(const ParticleImage* im, float x, float y, double alpha) {
    if (!im) return;
    SDL_SetTextureAlphaMod(im->tex, U8(alpha * 255));
    // whole pixels at the image's own size: a plain blended copy
    const float half = F(im->size / 2.0), side = F(im->size);
    SDL_FRect dst{std::round(x - half), std::round(y - half), side, side};
    SDL_RenderCopyF(r_, im->tex, nullptr, &dst);
}

void SdlCanvas::particle(const Particle& p) {
    double t = p.max_life > 0 ? double(p.life) / double(p.max_life) : 1.0;
    double fade = std::clamp(1.0 - t, 0.0, 1.0);
    if (fade <= 0.002) return;
    float X, Y;
    room_to_output(p.x, p.y, X, Y);
    double reach = (p.size + 40) * s_;
    if (X + reach < area_.x || Y + reach < area_.y || X - reach > area_.x + area_.w || Y - reach > area_.y + area_.h)
        return;
    // image keys: the kind in the top byte, then the colour, then the size steps
    auto key = [](int kind, Color c, int a, int b, int d = 0) {
        return (uint64_t(kind) << 56) | (colour_key(c) << 32) | (uint64_t(a & 0xff) << 24) | (uint64_t(b & 0xff) << 16) |
               uint64_t(d & 0xffff);
    };
    switch (p.kind) {
        case EffectKind::Firework:
        case EffectKind::Explosion:
        case EffectKind::Spark: {
            // a round, hot head in a soft glow (one image) on a thick streak of the colour.
            // Blended rather than added, so the colour still reads on the bright backdrops.
            const int rk = size_step(std::max(kMinSparkRadius, p.size * 1.1) * s_);
            const double r = step_size(rk);  // output pixels
            const int gk = size_step(std::min(r * 2.0, kMaxGlow * s_));
            const double g = step_size(gk);
            const double streak = p.kind == EffectKind::Spark ? 1.2 : 2.0;
            float tx, ty;
            room_to_output(p.x - p.vx * streak, p.y - p.vy * streak, tx, ty);
            const SDL_Color c = draw_color(p.color, fade * 0.9);
            verts_.clear();
            idx_.clear();
            append_quad(verts_, idx_, tx, ty, X, Y, F(r * 1.5), c);
            append_fan(verts_, idx_, tx, ty, r * 0.75, c, c, 6);  // the streak's round tail
            geometry(verts_.data(), int(verts_.size()), idx_.data(), int(idx_.size()));
            const Color col = p.color, hot = mix(p.color, c_white, 0.6);
            copy_particle(particle_image(key(1, col, rk, gk), std::max(r, g),
                                         [&](double x, double y) {
                                             const double d = std::hypot(x, y);
                                             Rgba v = d <= g ? premul(col, 0.22) : Rgba{0, 0, 0, 0};
                                             if (d <= r) v = over(premul(lerp(hot, col, d / r), 1), v);
                                             return v;
                                         }),
                          X, Y, fade);
            break;
        }
        case EffectKind::Smoke:
        case EffectKind::SmokeUp:
        case EffectKind::Cloud: {
            // a soft puff: full in the middle, fading to nothing at the rim
            const bool cloud = p.kind == EffectKind::Cloud;
            const Color c = cloud ? mix(p.color, c_white, 0.45) : mix(p.color, Color{150, 150, 150}, 0.5);
            const double a = cloud ? 0.75 : 0.6;
            const int rk = size_step(p.size * s_);
            const double r = step_size(rk);
            copy_particle(particle_image(key(cloud ? 2 : 3, c, rk, 0), r,
                                         [&](double x, double y) {
                                             const double d = std::hypot(x, y);
                                             return d <= r ? premul(c, a * (1 - d / r)) : Rgba{0, 0, 0, 0};
                                         }),
                          X, Y, fade);
            break;
        }
        case EffectKind::Star: {
            // a five-pointed star with a dark rim and a glow behind it, so it holds its shape small;
            // the star has five turns that look alike, in steps of 3 degrees
            const int rk = size_step(std::max(kMinStarRadius, p.size) * s_);
            const double ro = step_size(rk), ri = ro * 0.45;
            const double rim = std::max(1.0, 1.4 * s_);
            const int rimk = int(std::lround(rim * 4));
            double turn_deg = std::fmod(-(p.angle - 90), 72.0);
            if (turn_deg < 0) turn_deg += 72;
            const int ak = int(std::lround(turn_deg / 3)) % 24;
            // the first point at (p.angle - 90) degrees in output pixels, y down, as the shape list had it
            const double turn = -ak * 3 * kPi / 180;
            const Color col = p.color, hot = mix(p.color, c_white, 0.5), dark = mix(p.color, Color{43, 29, 22}, 0.6);
            copy_particle(particle_image(key(4, col, rk, ak, rimk), ro * 1.4 + rim,
                                         [&](double x, double y) {
                                             const double d = std::hypot(x, y), a = std::atan2(y, x);
                                             Rgba v = d <= ro * 1.4 ? premul(col, 0.2) : Rgba{0, 0, 0, 0};
                                             if (d <= star_edge(a, ro + rim, ri + rim, turn)) v = over(premul(dark, 0.8), v);
                                             const double e = star_edge(a, ro, ri, turn);
                                             if (d <= e) v = over(premul(lerp(hot, col, d / e), 1), v);
                                             return v;
                                         }),
                          X, Y, fade);
            break;
        }
        case EffectKind::Ring:
        case EffectKind::Ellipse:
        case EffectKind::Flare: {
            double ry = p.kind == EffectKind::Ellipse ? p.size * 0.45 : p.size;
            double width = (p.kind == EffectKind::Flare ? 4.0 : 2.5) * (0.4 + 0.6 * fade);
            if (p.kind == EffectKind::Flare) {
                SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_ADD);
                fill_circle(p.x, p.y, p.size * 0.6, p.size * 0.6, draw_color(mix(p.color, c_white, 0.5), fade * 0.7),
                            draw_color(p.color, 0));
            }
            ring(p.x, p.y, p.size, ry, std::max(1.0, width * s_), draw_color(p.color, fade));
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
            break;
        }
        case EffectKind::Rain: {
            float tx, ty;
            room_to_output(p.x - p.vx * 0.6, p.y - p.vy * 0.6, tx, ty);
            quad_line(tx, ty, X, Y, F(std::max(1.0, 1.5 * s_)), draw_color(mix(p.color, c_white, 0.3), 0.55));
            break;
        }
        case EffectKind::Snow: {
            const double a = std::min(1.0, fade * 3);  // snow stays until the end of its fall
            const int rk = size_step(p.size * s_);
            const double r = step_size(rk);
            copy_particle(particle_image(key(5, c_white, rk, 0), r,
                                         [&](double x, double y) {
                                             const double d = std::hypot(x, y);
                                             return d <= r ? premul(c_white, 0.95 - 0.35 * d / r) : Rgba{0, 0, 0, 0};
                                         }),
                          X, Y, a);
            break;
        }
    }
}

// ---------------------------------------------------------------- text

bool SdlCanvas::layout_font(const std::string& name, double text_scale, Layout& out) const {
    // Fills in the font and the pixel size for a name. Size 16 at raster scale 1.5 opens 24 px.
    // The opened size is rounded by bucket_px(), so lengths taken from the font are multiplied by
    // size / px to get room pixels at scale 1. False means no font could be opened, and the layout
    // must not be used.
    const FontSpec& spec = fonts_.spec(name);
    out.size = spec.size > 0 ? spec.size : 16;
    out.px = Fonts::bucket_px(out.size * raster_s_ * std::max(0.05, text_scale));
    out.font = fonts_.get(name, out.px);
    out.font_index = fonts_.index_of(name);
    return out.font != nullptr;
}

double SdlCanvas::measure(const Layout& l, const std::string& s) const {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(l.font, s.c_str(), &w, &h) != 0) return 0;
    // For size 30 opened at 46 px, a line of 92 font pixels is 92 * 30 / 46 = 60 room pixels wide.
    return w * l.size / l.px;
}

double SdlCanvas::line_height() const {
    Layout l;
    // Without a font, fixed guesses stand in here and in text_width(), so that layouts built on
    // them still get usable numbers.
    if (!layout_font(state.font, 1, l)) return 24;
    return TTF_FontLineSkip(l.font) * l.size / l.px;
}

double SdlCanvas::text_width(const std::string& s) const {
    Layout l;
    if (!layout_font(state.font, 1, l)) return double(s.size()) * 12;
    // the widest line
    double best = 0;
    size_t start = 0;
    std::string part;
    // '#' ends a line. Including start == size lets an empty last part through, which ends the
    // loop after a closing '#' as well.
    while (start <= s.size()) {
        size_t hash = s.find('#', start);
        if (hash == std::string::npos) hash = s.size();
        part.assign(s, start, hash - start);
        best = std::max(best, measure(l, part));
        start = hash + 1;
    }
    return best;
}

void SdlCanvas::split_lines(const Layout& l, const std::string& s, double wrap_width) {
    // lines_ is reused from call to call and may hold older text; only its first line_count_
    // entries count. Keeping the strings saves allocations on each draw.
    line_count_ = 0;
    auto push = [&](const std::string& t) {
        if (lines_.size() <= line_count_) lines_.emplace_back();
        lines_[line_count_++].assign(t);
    };
    size_t start = 0;
    while (start <= s.size()) {
        size_t hash = s.find('#', start);
        if (hash == std::string::npos) hash = s.size();
        // Without a wrap width only '#' breaks lines: "a#b" gives two, and "a#" gives "a" and an
        // empty one that still takes up height.
        if (wrap_width <= 0) {
            cur_.assign(s, start, hash - start);
            push(cur_);
        } else {
            // greedy word wrap; a word longer than the width stands on a line of its own
            cur_.clear();
            size_t p = start;
            while (p < hash) {
                size_t sp = s.find(' ', p);
                if (sp == std::string::npos || sp > hash) sp = hash;
                word_.assign(s, p, sp - p);
                if (cur_.empty()) {
                    cur_ = word_;
                } else {
                    // The word is added first and the whole line measured, since spacing between
                    // letters can depend on the neighbours. If it is too wide, the line is cut
                    // back to this length and the word starts the next one.
                    size_t keep = cur_.size();
                    cur_ += ' ';
                    cur_ += word_;
                    if (measure(l, cur_) > wrap_width) {
                        cur_.resize(keep);
                        push(cur_);
                        cur_ = word_;
                    }
                }
                p = sp + 1;
            }
            push(cur_);
        }
        start = hash + 1;
    }
}

const SdlCanvas::TextTex* SdlCanvas::text_texture(const Layout& l, const std::string& line) {
    key_.clear();
    key_ += char('A' + l.font_index % 32);
    key_ += std::to_string(l.px);  // short: stays in the string's own buffer
    key_ += '\x1f';
    key_ += line;
    auto it = texts_.find(key_);
    if (it != texts_.end()) {
        it->second.used = frame_;
        return &it->second;
    }
    const auto t0 = std::chrono::steady_clock::now();
    SDL_Surface* surf = TTF_RenderUTF8_Blended(l.font, line.c_str(), SDL_Color{255, 255, 255, 255});
    TextTex t;
    t.used = frame_;
    if (surf) {
        t.tex = SDL_CreateTextureFromSurface(r_, surf);
        t.w = surf->w;
        t.h = surf->h;
        SDL_FreeSurface(surf);
        if (t.tex) {
            SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++stats_.texts_made;
    stats_.text_ms += ms;
    if (ms >= 1) note_work("text \"" + line.substr(0, 24) + "\" " + std::to_string(l.px) + " px", ms);
    return &texts_.emplace(key_, t).first->second;
}

// Draws text aligned about the room point (x, y). Line positions are worked out in room pixels at
// scale 1 first, then scaled and turned about that point, so `line_sep` and `wrap_width` are
// measured before scaling. Separators of 0 or less take the font's own line distance.
void SdlCanvas::text(double x, double y, const std::string& s, double xscale, double yscale, double angle,
                     double line_sep, double wrap_width) {
    if (s.empty() || state.alpha <= 0.002 || xscale == 0 || yscale == 0) return;
    double ax = std::fabs(xscale), ay = std::fabs(yscale);
    Layout l;
    // The larger of the two scales picks the font size, so enlarged text is rendered large and not
    // blown up.
    if (!layout_font(state.font, std::max(ax, ay), l)) return;  // no font at all: nothing to draw
    ++stats_.text_draws;
    split_lines(l, s, wrap_width);
    double sep = line_sep > 0 ? line_sep : TTF_FontLineSkip(l.font) * l.size / l.px;
    double fh = state.halign == HAlign::Left ? 0 : state.halign == HAlign::Center ? 0.5 : 1;
    double fv = state.valign == VAlign::Top ? 0 : state.valign == VAlign::Middle ? 0.5 : 1;
    double total = sep * double(line_count_ - 1) + TTF_FontHeight(l.font) * l.size / l.px;
    double k = l.size / l.px;  // room pixels (scale 1) per font pixel
    float X, Y;
    room_to_output(x, y, X, Y);
    for (size_t i = 0; i < line_count_; ++i) {
        const std::string& ln = lines_[i];
        // Empty lines are not drawn, but the index still moves the following ones down.
        if (ln.empty()) continue;
        const TextTex* t = text_texture(l, ln);
        if (!t || !t->tex) continue;
        double wl = t->w * k, hl = t->h * k;
        double lx = -wl * fh, ly = -total * fv + sep * double(i);
        // A negative scale turns the block over to the other side of the point, so its far edge
        // becomes the left or top one: left-aligned text 100 wide at xscale -1 starts at -100.
        double cx = (xscale > 0 ? lx : lx + wl) * xscale, cy = (yscale > 0 ? ly : ly + hl) * yscale;  // top-left
        SDL_SetTextureColorMod(t->tex, state.color.r, state.color.g, state.color.b);
        SDL_SetTextureAlphaMod(t->tex, U8(state.alpha * 255));
        double W = wl * ax * s_, H = hl * ay * s_;
        int flip = (xscale < 0 ? SDL_FLIP_HORIZONTAL : 0) | (yscale < 0 ? SDL_FLIP_VERTICAL : 0);
        if (angle == 0 && flip == 0) {
            // whole pixels, and the texture's own size when it is close, keep glyphs crisp
            double px = std::round(X + cx * s_), py = std::round(Y + cy * s_);
            if (std::fabs(W - t->w) < 1.5 && std::fabs(H - t->h) < 1.5) {
                W = t->w;
                H = t->h;
            }
            SDL_FRect dst{F(px), F(py), F(W), F(H)};
            SDL_RenderCopyF(r_, t->tex, nullptr, &dst);
        } else {
            // SDL turns the rectangle about a point relative to its corner: put that point at (x, y)
            // and turn the corner offset with it
            SDL_FRect dst{F(X + cx * s_), F(Y + cy * s_), F(W), F(H)};
            // The negated corner offset leads from the rectangle's corner back to (x, y), so all
            // lines of a turned block share one pivot.
            SDL_FPoint c{F(-cx * s_), F(-cy * s_)};
            SDL_RenderCopyExF(r_, t->tex, nullptr, &dst, -angle, &c, SDL_RendererFlip(flip));
        }
    }
}

}  // namespace eng::sdl
