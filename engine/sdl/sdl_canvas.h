// eng::Canvas over an SDL_Renderer: the view fitted into the output (engine/screen.h), sprites rasterized from
// their SVG art at the output scale (so they stay crisp at any window size), text through SDL_ttf.
#pragma once
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/sprite.h"
#include "engine/tasks.h"
#include "engine/sdl/fonts.h"
#include "engine/sdl/frontend.h"

namespace eng::sdl {

// A colour with its opacity already multiplied in (0..1 each), for painting images of particles.
struct PremulColor {
    float r, g, b, a;
};

class SdlCanvas final : public Canvas {
public:
    SdlCanvas(SDL_Renderer* renderer, std::vector<FontSpec> fonts);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    void begin(const View& view, Color clear) override;
    void end() override;
    void overlay() override;
    void particle(const Particle& p) override;
    void sprite(const Sprite& s, int frame, double x, double y, double xscale, double yscale, double angle,
                Color blend, double alpha) override;
    void background(const Sprite& s, double x, double y, bool tile_x, bool tile_y, double alpha) override;
    void text(double x, double y, const std::string& s, double xscale, double yscale, double angle,
              double line_sep, double wrap_width) override;
    void rect(double x1, double y1, double x2, double y2, bool outline) override;
    void line(double x1, double y1, double x2, double y2, double width) override;
    void circle(double x, double y, double r, bool outline) override;
    double line_height() const override;
    double text_width(const std::string& s) const override;

    SDL_Renderer* renderer() const { return r_; }
    // Output pixels per room pixel of the current frame.
    double output_scale() const { return s_; }
    // Where a room point lands in output pixels (unrotated view).
    void room_to_output(double rx, double ry, float& ox, float& oy) const;
    // Milliseconds a frame may spend rasterizing art at a new scale while an older raster of the
    // same frame can stand in for it (keeps window resizing smooth). Art never seen before is
    // always rasterized at once.
    void set_raster_budget_ms(double ms) { budget_ms_ = ms; }
    // Rasterizes every frame of a sprite at the current output scale now (e.g. at a room start).
    void prepare(const Sprite& s);
    // The same through `tasks`: the rasters are made in the background at `out_scale` and become
    // textures on the main thread when done. A draw that needs one still in the making waits for
    // it if it is already being made, else makes it itself (the background copy is then dropped).
    void prepare_async(const Sprite& s, Tasks& tasks, double out_scale);
    // A room's backdrops made in the background before they are drawn, with exactly the pieces
    // of their surroundings a frame of that room will need on the current output: the drawing is
    // worked out as for a frame of a view_w x view_h view at (0, 0) in a room_w x room_h room,
    // and every raster it lacks is posted to `tasks` instead of being made or drawn.
    void prepare_backdrops_async(const std::vector<BackdropLayer>& layers, double view_w, double view_h,
                                 double room_w, double room_h, Tasks& tasks);
    // The output scale a view of w x h room pixels gets on the current output (its drawing size).
    double scale_for_view(double w, double h) const;
    // The drawing-size cap: a frame on an output of more than `pixels` pixels is drawn into a
    // target of about that many (the output's shape) and scaled up onto the output once, before
    // what stays fixed on the screen (the clock, the controls), which is drawn at the output's own
    // size and stays sharp. 0: no cap (every frame at the output's size).
    void set_max_pixels(long pixels) { max_pixels_ = pixels; }
    long max_pixels() const { return max_pixels_; }
    // The size the room is drawn at on an output of w x h: the output itself or, above the cap,
    // the largest size of its shape within the cap.
    void drawing_size(int w, int h, int& dw, int& dh) const;
    // The room being drawn: the canvas remembers which sprites each room drew, so that the next
    // visit can prepare them before they are needed.
    void set_room(const std::string& room) {
        if (room != room_) room_frame_ = ++frame_;  // what is made ready from now on counts as the new room's
        room_ = room;
    }
    std::vector<const Sprite*> seen_in(const std::string& room) const;
    // While set, what prepare_async() and prepare_backdrops_async() make ready (or find ready) is
    // recorded as made ready for `room` ("": nothing is recorded).
    void set_preparing(const std::string& room) { preparing_ = room; }
    // The art made ready for `room` goes (textures, and rasters still in the making), except what
    // was made ready for one of the rooms in `keep`, what the room being drawn drew, and what a
    // frame drew in the last two frames.
    void let_go_of(const std::string& room, const std::vector<std::string>& keep);
    // A picture no longer drawn (the story's panel gone by) goes: its rasters, those of its
    // pieces, and those still in the making.
    void let_go_of_picture(const std::string& sprite);
    // With `ok`, a draw whose raster a worker is still making is left out of the frame and the
    // frame is marked incomplete (for the window to keep the last one on screen); without, the
    // draw waits for the worker.
    void allow_incomplete(bool ok) { hold_ok_ = ok; }
    // Without threads, big rasters are made in bands of rows between frames, through `tasks`.
    // With them given (the window's default then), a draw never makes such a raster in one
    // piece: one nobody made ready (the drawing size changed) is posted in bands too; the draw
    // makes the next band of what it needs within the frame's raster budget, and meanwhile
    // shows a raster of another size (a quarter-size one made within the budget if there is
    // none) or, past the budget, leaves the frame incomplete even where it may not wait.
    // Null: a frame that may not wait makes what it lacks (a screenshot's last frame).
    void spread_work(Tasks* tasks) { spread_ = tasks; }
    // With `on`, nothing is on the screen yet (the page's loading screen is up): a frame that may
    // not wait makes what it lacks whatever its raster budget, a stand-in first for what comes in
    // bands, so that the first frame can be shown.
    void must_show(bool on) { must_show_ = on; }
    // Milliseconds this frame's draws spent making rasters and texts so far.
    double spent_ms() const { return spent_ms_; }
    bool incomplete() const { return incomplete_; }
    // Whether the last frame drawn was put on the screen. After one held back, its drawing waits
    // unsent in the renderer's queue; drawing anything elsewhere would send it to the screen (a
    // browser shows a WebGL canvas drawn into even without a present), so nothing is warmed then.
    void set_last_shown(bool shown) { last_shown_ = shown; }
    // Frees every cached texture.
    void drop_textures();
    // Frees the rasters and text textures not drawn in the last `frames` frames and neither drawn
    // nor prepared since the room began (on a room change, the rooms left behind: memory-tight
    // devices keep only the art in use and the art made ready for this room).
    void release_unused(long frames);
    // Bytes of pixels held in textures (4 per pixel), the offscreen target included.
    size_t texture_bytes() const;
    // The `n` sprites holding the most texture bytes, with their megabytes (for the log).
    std::string largest_textures(size_t n) const;

    struct Stats {
        long frames = 0;
        long sprite_draws = 0, text_draws = 0;
        long rasterized = 0;          // sprite frames rasterized by this canvas
        double raster_ms = 0;         // time spent on it
        long stand_ins = 0;           // draws that showed a raster of another size while theirs was made
        size_t sprite_textures = 0, text_textures = 0;
        // where a frame's time goes (for the figures): rasters a draw made itself or waited for
        // (their pixels and time), rasters handed over from the background, lines of text made,
        // and the drawing itself (begin to end)
        long drawn_rasters = 0, handed = 0, texts_made = 0;
        long warmed = 0;  // rasters handed over that were drawn once out of sight (see warm())
        double drawn_px = 0, drawn_ms = 0, handed_px = 0, text_ms = 0, draw_ms = 0;
    };
    Stats stats() const;

private:
    struct Raster {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        int bucket = 0;       // raster scale * 1024
        long used = 0;        // frame number of the last use
        bool opaque = false;  // no transparent pixel at all (drawn without blending)
        // the part of the raster the texture holds: wide see-through margins are left out
        int tx = 0, ty = 0, tw = 0, th = 0;
    };
    // A raster made ready for a texture (off the main thread where there are workers): in the
    // renderers' pixel order, with the part worth keeping and whether it is opaque.
    struct Made {
        SDL_Surface* surf = nullptr;
        SDL_Rect keep{0, 0, 0, 0};
        bool opaque = false;
        bool argb = false;  // the pixels are in ARGB8888 order whatever the surface says
        std::string err;
        double ms = 0;
    };
    // `trim`: the texture may leave out wide see-through margins.
    static Made make_raster(const Sprite& s, int frame, int w, int h, bool trim);
    // A raster made by the draw itself: counted against the frame's budget and in the figures,
    // its time noted under `what`.
    Made make_in_draw(const Sprite& s, int frame, int w, int h, const char* what);
    static void finish_raster(Made& m, bool trim);  // the order, the part to keep, opacity
    struct SpriteTex {
        std::vector<std::vector<Raster>> frames;
    };
    struct TextTex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        long used = 0;
    };
    struct Layout {
        TTF_Font* font = nullptr;
        double size = 16;   // room pixels at scale 1
        int px = 16;        // pixel size of the opened font
        int font_index = 0;
    };

    // A raster made on a worker: the worker takes it when `claimed` is still false.
    struct Pending {
        std::mutex m;
        std::condition_variable cv;
        bool claimed = false, done = false;
        Made made;
        // made in bands of rows between frames (no threads): each piece of work, or a draw that
        // needs the raster, makes the next band; the last one finishes it
        bool banded = false, trim = false;
        const Sprite* s = nullptr;
        int frame = 0, w = 0, h = 0, rows = 0, next_row = 0;
        ~Pending() {
            if (made.surf) SDL_FreeSurface(made.surf);
        }
    };
    static void next_band(Pending& p);  // with p.m held
    struct PendingKey {
        const Sprite* s;
        int frame, bucket;
        bool operator==(const PendingKey& o) const { return s == o.s && frame == o.frame && bucket == o.bucket; }
    };
    struct PendingHash {
        size_t operator()(const PendingKey& k) const {
            return std::hash<const void*>()(k.s) ^ (size_t(k.frame) * size_t(0x9e3779b9u)) ^ (size_t(k.bucket) << 20);
        }
    };
    const Raster* raster(const Sprite& s, int frame, double raster_scale, bool allow_stand_in);
    // The part the display shows of a picture `file` of the backdrop `s` whose extent is (ax, ay, aw,
    // ah) in its own units, drawn with its (0, 0) at room (x, y), in pieces made at the scene's
    // raster scale. `around`: the backdrop's surroundings, with the scene's middle left out and
    // their outermost pixels drawn out beyond their extent.
    bool pieces(const Sprite& s, const std::string& file, double ax, double ay, double aw, double ah, double x,
                double y, double alpha, bool around);
    // One such piece, the pixel rectangle (px, py, pw, ph) at `bucket`; made once and kept for the
    // whole run (rooms remember them as what they draw, and workers may still be rasterizing one when a
    // canvas goes).
    // `layer`: a piece of a picture that lies over the scene (a flip-book's page), not of its surroundings.
    static const Sprite& piece(const Sprite& s, const std::string& file, int bucket, int px, int py, int pw, int ph,
                               bool layer);
    static std::unordered_set<const Sprite*>& layer_pieces();
    static bool is_layer_piece(const Sprite& s);
    int bucket_for(const Sprite& s, double raster_scale) const;
    // The raster onto the output rectangle (x0, y0)-(x1, y1) of whole pixels.
    void copy_whole_pixels(const Raster& r, float x0, float y0, float x1, float y1);
    Raster* add_raster(std::vector<Raster>& list, const Sprite& s, int bucket, Made made, Raster* near);
    // The part `src` (raster pixels) of a raster onto `dst` (output pixels), what the texture
    // left out being see-through.
    void copy_part(const Raster& r, SDL_Rect src, SDL_FRect dst);
    void take_pending(const PendingKey& k, const std::shared_ptr<Pending>& p);
    // A texture handed over between frames, drawn once into a pixel out of sight: a browser's
    // WebGL (ANGLE) puts a texture's pixels in place only when it is first drawn, so art made
    // ready ahead would otherwise all arrive in the first frame that shows it (the first full
    // frame of a room held one 100-190 ms frame at CPU 4x in software WebGL); drawn as it
    // comes, each costs its own frame a little.
    void warm(SDL_Texture* t);
    SDL_Texture* warm_ = nullptr;
    bool in_frame_ = false, last_shown_ = true;
    void post_raster(const Sprite& s, int frame, int bucket, Tasks& tasks);
    void evict();
    void set_transform_for_window();
    void turn_onto_base();  // the turned picture onto the frame's own target
    bool layout_font(const std::string& name, double text_scale, Layout& out) const;
    const TextTex* text_texture(const Layout& l, const std::string& line);
    double measure(const Layout& l, const std::string& s) const;
    void split_lines(const Layout& l, const std::string& s, double wrap_width);
    void geometry(const SDL_Vertex* v, int nv, const int* idx, int ni);
    void fill_circle(double x, double y, double rx, double ry, SDL_Color inner, SDL_Color outer);
    void ring(double x, double y, double rx, double ry, double width_px, SDL_Color c);
    void quad_line(float x1, float y1, float x2, float y2, float width_px, SDL_Color c);
    SDL_Color draw_color(Color c, double alpha) const;
    // Particle looks made once as images (per kind, colour and size step) and copied as they are.
    struct ParticleImage {
        SDL_Texture* tex = nullptr;
        int size = 0;  // square, its centre in the middle
        long used = 0;
    };
    // `paint(x, y)` gives the premultiplied colour at a point relative to the centre (output pixels).
    using Rgba = PremulColor;
    const ParticleImage* particle_image(uint64_t key, double reach, const std::function<Rgba(double, double)>& paint);
    void copy_particle(const ParticleImage* im, float x, float y, double alpha);
    std::unordered_map<uint64_t, ParticleImage> particle_images_;

    SDL_Renderer* r_;
    mutable Fonts fonts_;
    // frame transform: output = off + (room - view) * s
    double s_ = 1, offx_ = 0, offy_ = 0, vx_ = 0, vy_ = 0, vw_ = 640, vh_ = 480;
    // the scale art and text are rasterized at: the fitted scale, unchanged while a shake enlarges
    // the view (a shake then costs no new rasters; its pictures are drawn a little enlarged)
    double raster_s_ = 1;
    int out_w_ = 0, out_h_ = 0;
    SDL_Rect viewport_{0, 0, 0, 0};  // the whole output
    SDL_FRect area_{0, 0, 0, 0};     // what the current target shows, for culling
    double view_angle_ = 0;
    Color clear_{0, 0, 0};
    bool rotated_ = false, zoomed_ = false;
    SDL_Texture* target_ = nullptr;
    int target_w_ = 0, target_h_ = 0;
    // the capped frame: the room is drawn here, then scaled onto the window in overlay()
    long max_pixels_ = 0;
    SDL_Texture* frame_tex_ = nullptr;
    int frame_w_ = 0, frame_h_ = 0, win_w_ = 0, win_h_ = 0;
    bool capped_ = false;  // this frame is drawn into frame_tex_ and not scaled onto the window yet
    Tasks* dry_ = nullptr;  // while set, draws only post the rasters they lack (prepare_backdrops_async)
    SDL_Texture* base_target() const { return capped_ ? frame_tex_ : nullptr; }
    int used_w_ = 0, used_h_ = 0;

    std::unordered_map<const Sprite*, SpriteTex> sprites_;
    std::unordered_map<PendingKey, std::shared_ptr<Pending>, PendingHash> pending_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for hand-overs after the canvas is gone
    bool hold_ok_ = false, incomplete_ = false;
    Tasks* spread_ = nullptr;
    std::string room_;
    long room_frame_ = 0;  // frame_ when the room began
    std::unordered_map<std::string, std::vector<const Sprite*>> seen_;
    std::unordered_map<std::string, std::unordered_map<const Sprite*, bool>> seen_set_;
    std::string preparing_;
    std::unordered_map<std::string, std::unordered_set<const Sprite*>> ready_for_;
    void note_ready(const Sprite& s) {
        if (!preparing_.empty()) ready_for_[preparing_].insert(&s);
    }
    std::unordered_map<std::string, TextTex> texts_;
    long frame_ = 0;
    double budget_ms_ = 12, spent_ms_ = 0;
    bool must_show_ = false;
    std::chrono::steady_clock::time_point began_{};  // this frame's begin()
    Stats stats_;

    // scratch buffers reused between draws
    std::vector<SDL_Vertex> verts_;
    std::vector<int> idx_;
    std::vector<std::string> lines_;
    std::vector<double> line_w_;
    size_t line_count_ = 0;
    std::string key_, word_, cur_;
};

}  // namespace eng::sdl
