// Sprites and backdrops: names, sizes, origins, frames and collision masks.
// Pixel art comes from files listed in manifests; collision masks are taken from the art's alpha
// at room scale (one mask pixel per room pixel), so collisions never depend on the window size.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

enum class MaskKind { Precise, Rect, None };

struct Mask {
    int w = 0, h = 0;
    // Bounding box of the solid pixels, inclusive, in the sprite's own pixels; empty when left > right.
    int left = 0, top = 0, right = -1, bottom = -1;
    bool precise = false;
    std::vector<uint8_t> bits;  // w*h, 1 = solid (only when precise)
    // per row, the first and last solid column (row_l > row_r when the row is empty)
    std::vector<int> row_l, row_r;
    // per row, the runs of solid columns: row y has the inclusive runs
    // [runs[2k], runs[2k+1]] for k in [run_start[y], run_start[y+1]), left to right
    std::vector<int> runs, run_start;
    // per row, the solid columns packed 64 to a word (bit c of word c / 64), and the same row
    // mirrored (column c at w - 1 - c), so a collision test ANDs whole words where two shapes meet
    int words = 0;  // words per row
    std::vector<uint64_t> packed, packed_mirror;
    // 64 solid bits of row y starting at column c (columns outside the shape read as empty)
    uint64_t bits64(int y, int c, bool mirror) const;
    bool empty() const { return left > right || top > bottom; }
    int row_runs(int y) const { return run_start[size_t(y) + 1] - run_start[size_t(y)]; }
    int run_l(int y, int k) const { return runs[2 * size_t(run_start[size_t(y)] + k)]; }
    int run_r(int y, int k) const { return runs[2 * size_t(run_start[size_t(y)] + k) + 1]; }
    bool at(int px, int py) const {
        if (px < left || px > right || py < top || py > bottom) return false;
        return !precise || bits[size_t(py) * size_t(w) + size_t(px)] != 0;
    }
    static Mask rectangle(int w, int h, int l, int t, int r, int b);
    void compute_rows();
    static Mask from_alpha(int w, int h, const std::vector<uint8_t>& alpha, MaskKind kind);
};

class Sprite;
// Rasterizes one frame at the given pixel size into 8-bit alpha (for masks). Set by the asset loader.
using AlphaLoader = std::function<bool(const Sprite&, int frame, int w, int h, std::vector<uint8_t>& alpha,
                                       std::string& error)>;

class Sprite {
public:
    std::string name;
    std::string dir;                  // folder of the frame files
    std::vector<std::string> files;   // one per frame
    int width = 1, height = 1;        // size at scale 1, in room pixels
    double origin_x = 0, origin_y = 0;
    MaskKind mask_kind = MaskKind::Precise;
    bool is_background = false;
    // A backdrop's surroundings (`around=FILE` in the manifest): a picture in the scene's own
    // coordinates that reaches beyond the scene on every side (its viewBox, in room pixels); drawn
    // under the scene wherever the display shows more than the room. Empty when it has none.
    std::string around;
    double around_x = 0, around_y = 0, around_w = 0, around_h = 0;
    bool has_around() const { return !around.empty(); }
    // A piece of a picture: its frames are rasterized from this rectangle of the files' own
    // coordinates (viewBox units) at exactly width x height pixels. Off (w = 0) for every sprite of
    // the manifests; the canvas makes such pieces of surroundings.
    double region_x = 0, region_y = 0, region_w = 0, region_h = 0;
    bool is_region() const { return region_w > 0 && region_h > 0; }

    int frames() const { return files.empty() ? int(masks_.size() > 0 ? masks_.size() : 1) : int(files.size()); }
    // Collision mask of a frame (frame index wraps). Loaded on first use.
    const Mask& mask(int frame) const;
    void set_mask(int frame, Mask m);  // for fixtures and tests
    // True when the sprite's one shape comes from its frame files (see mask()).
    bool shares_mask() const;
    // Builds that shape from the art without touching the sprite: safe on another thread while
    // the main thread plays. install_mask() (main thread) keeps it unless mask() got there first.
    Mask build_mask() const;
    void install_mask(Mask m) const;
    bool has_mask() const;

private:
    friend class SpriteStore;
    mutable std::vector<std::unique_ptr<Mask>> masks_;
    mutable const Mask* shared_ = nullptr;  // the one shape of a sprite drawn from files, once built
    const AlphaLoader* loader_ = nullptr;
};

class SpriteStore {
public:
    static SpriteStore& get();
    Sprite& add(const std::string& name);
    const Sprite* find(const std::string& name) const;
    const Sprite* require(const std::string& name) const;  // logs and returns a fallback if missing
    const std::unordered_map<std::string, std::unique_ptr<Sprite>>& all() const { return sprites_; }
    void set_alpha_loader(AlphaLoader l) { loader_ = std::move(l); }
    // Reads one manifest file; returns false with a message naming the line on error.
    bool load_manifest(const std::string& path, std::string& error);
    // Reads every manifest.txt below a folder.
    bool load_manifests(const std::string& root, std::string& error);
    // Forces every mask to load; false with a message naming the sprite on the first failure.
    bool preload_masks(std::string& error);
    std::vector<std::string> names() const;

private:
    std::unordered_map<std::string, std::unique_ptr<Sprite>> sprites_;
    AlphaLoader loader_;
};

// Names of every SpriteRef made so far (the game's static references among them).
std::vector<const char*>& referenced_names();

// Cached lookup by name for game code: `const SpriteRef s{"sprChickenStand"}; s.get()`.
// Every name given to a SpriteRef is remembered, so start-up can check that the art has them all.
class SpriteRef {
public:
    explicit SpriteRef(const char* n) : name(n) { referenced_names().push_back(n); }
    const char* name;
    const Sprite* get() const {
        if (!cached_) cached_ = SpriteStore::get().require(name);
        return cached_;
    }
    operator const Sprite*() const { return get(); }
    const Sprite& operator*() const { return *get(); }

private:
    mutable const Sprite* cached_ = nullptr;
};

// Reads the width and height of an SVG file from its width/height or viewBox attributes.
bool svg_size(const std::string& path, int& w, int& h, std::string& error);
// Reads the viewBox of an SVG file (x, y, width, height); false with a message when it has none or
// when its width and height attributes are not the viewBox's size (one unit must be one pixel).
bool svg_view_box(const std::string& path, double& x, double& y, double& w, double& h, std::string& error);

}  // namespace eng
