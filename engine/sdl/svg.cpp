/*
 * Turns SVG files into RGBA32 surfaces at exact pixel sizes, and supplies the sprite store with
 * per-pixel alpha for collision shapes. Sprite frames, bands of rows and backdrop pieces are
 * reduced to a file path, sometimes with a rectangle of the picture, and end in rasterize_text,
 * which tries the disk cache before it rasterizes. Pieces are made by rewriting the root tag of
 * the in-memory text, so the cache sees them as different content. File texts and figures are
 * shared between threads under svg_mutex, while the folder settings have no lock and need to be
 * set before other threads start work. Collision shapes go through a second, one-bit-per-pixel
 * cache and are rasterized when neither of its folders has a match.
 */
#include "engine/sdl/svg.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <atomic>
#include <unistd.h>
#include <unordered_map>

#include "engine/log.h"
#include "engine/sdl/frontend.h"
#include "engine/sprite.h"

namespace eng::sdl {

namespace {

struct SvgFile {
    std::string text;
    // Hash of the whole text; it names the cached rasters and shapes, so an edited file misses its
    // old entries.
    uint64_t hash = 0;
    // Stays false when the file could not be opened, which tells that case apart from an empty
    // file.
    bool ok = false;
};

std::unordered_map<std::string, SvgFile>& files() {
    static std::unordered_map<std::string, SvgFile> f;
    return f;
}

// Empty means no disk cache. It is read without svg_mutex, so it may change only while no other
// thread is rasterizing.
std::string& cache_dir() {
    static std::string d;
    return d;
}

// Read and updated with svg_mutex held, since workers add to it while raster_stats copies it.
RasterStats& stats() {
    static RasterStats s;
    return s;
}

// Art may be rasterized on worker threads while the main thread draws: the file texts and the
// figures are shared (a file's text never changes once read, and map nodes never move).
std::mutex& svg_mutex() {
    static std::mutex m;
    return m;
}

// Mixes in one byte at a time, with the multiplication wrapping at 64 bits. The result goes into
// cache file names and shape headers, so changing either constant orphans the existing files.
uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Looks the path up under the lock, reads the file without it so that a slow disk does not stall
// other threads, then takes the lock again to insert. The returned reference outlives the lock
// because entries are neither erased nor modified. A failed read is stored too, so a file that
// appears later in the run is not noticed.
const SvgFile& load_file(const std::string& path) {
    auto& map = files();
    {
        std::lock_guard<std::mutex> lock(svg_mutex());
        auto it = map.find(path);
        if (it != map.end()) return it->second;
    }
    SvgFile f;
    const auto t0 = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    if (in) {
        f.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        f.ok = true;
        f.hash = fnv1a(f.text);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is named. Reads
    // shorter than a millisecond go unreported.
    if (ms >= 1) note_work("read " + path.substr(path.rfind('/') + 1) + " " + std::to_string(f.text.size() >> 10) + " KB", ms);
    std::lock_guard<std::mutex> lock(svg_mutex());
    // Two threads may have read the same path at once. emplace keeps the entry that got in first
    // and drops the other, so both callers end up with the same object.
    return map.emplace(path, std::move(f)).first->second;
}

// The hash is padded to 16 hex digits and followed by the size, as in
// "00000000000000ff_64x32.rgba" for hash 255 at 64 x 32.
std::string cache_path(uint64_t hash, int w, int h) {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx_%dx%d.rgba", static_cast<unsigned long long>(hash), w, h);
    return cache_dir() + "/" + name;
}

constexpr uint32_t kMagic = 0x31525247;  // "GRR1"

// Returns a new surface the caller frees, or null for a missing file, a header of another kind or
// size, or too few pixels. Null simply means the raster is made again.
SDL_Surface* read_cached(const std::string& path, int w, int h) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    uint32_t head[3] = {0, 0, 0};
    SDL_Surface* s = nullptr;
    if (std::fread(head, sizeof head, 1, f) == 1 && head[0] == kMagic && head[1] == uint32_t(w) &&
        head[2] == uint32_t(h)) {
        s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (s) {
            bool ok = true;
            // Row by row, because the file holds w * 4 bytes per row with no padding while the
            // surface's pitch may be larger.
            for (int y = 0; y < h && ok; ++y)
                ok = std::fread(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch), size_t(w) * 4, 1, f) == 1;
            if (!ok) {
                SDL_FreeSurface(s);
                s = nullptr;
            }
        }
    }
    std::fclose(f);
    return s;
}

// Writes to a temporary name and renames it into place, so that a reader does not meet a
// half-written raster under the final name. Failures are silent: the cache is a convenience, and
// the caller already has its surface. The surface must be 32 bits per pixel, as rows are written
// as w * 4 bytes.
void write_cached(const std::string& path, SDL_Surface* s) {
    std::error_code ec;
    // The error is not looked at here: if the folder is missing, the fopen below fails and nothing
    // is written.
    std::filesystem::create_directories(cache_dir(), ec);
    std::string tmp = path + ".tmp" + std::to_string(SDL_GetTicks());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return;
    uint32_t head[3] = {kMagic, uint32_t(s->w), uint32_t(s->h)};
    bool ok = std::fwrite(head, sizeof head, 1, f) == 1;
    for (int y = 0; y < s->h && ok; ++y)
        ok = std::fwrite(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch), size_t(s->w) * 4, 1, f) == 1;
    // fclose comes first in the expression so that it runs even after a failed write. Its result
    // counts because buffered data may reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) std::filesystem::remove(tmp, ec);
}

}  // namespace

void set_raster_cache_dir(const std::string& dir) { cache_dir() = dir; }

std::string default_raster_cache_dir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A variable that is set but empty counts as unset.
    if (xdg && *xdg) return std::string(xdg) + "/grimbeak/raster";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.cache/grimbeak/raster";
    // With neither variable there is no default place, and an empty folder leaves the cache off.
    return "";
}

// Returns a copy taken under the lock, so the three figures belong together even while workers are
// rasterizing.
RasterStats raster_stats() {
    std::lock_guard<std::mutex> lock(svg_mutex());
    return stats();
}

namespace {

// The file's text with its root element asking for the rectangle (x, y, vw, vh) of its own
// coordinates at w x h pixels: nanosvg then rasterizes only that piece of the picture.
std::string text_for_region(const std::string& text, double x, double y, double vw, double vh, int w, int h) {
    // A text without a root tag comes back unchanged, and it is then up to the rasterizer to
    // accept or refuse it.
    const size_t open = text.find("<svg");
    if (open == std::string::npos) return text;
    const size_t close = text.find('>', open);
    if (close == std::string::npos) return text;
    std::string tag = text.substr(open, close - open);
    // For a root written as "<svg ... />" the slash is the last character before the bracket. It
    // is taken off here and put back after the new attributes, which would otherwise follow it.
    bool self_closing = !tag.empty() && tag.back() == '/';
    if (self_closing) tag.pop_back();
    // drop the root's own size, box and fitting; the rest (namespaces) stays
    for (const char* name : {"width", "height", "viewBox", "preserveAspectRatio"}) {
        const std::string n(name);
        for (size_t at = tag.find(n); at != std::string::npos; at = tag.find(n, at + 1)) {
            // A match counts only after white space, so the "width" inside "stroke-width" is left
            // alone. The tag starts with "<svg", so there is a character before any match.
            const char before = tag[at - 1];
            if (before != ' ' && before != '\t' && before != '\n' && before != '\r') continue;
            size_t i = at + n.size();
            while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r')) ++i;
            // The name must be followed by an equals sign, which rules out longer names that
            // merely begin with it.
            if (i >= tag.size() || tag[i] != '=') continue;
            size_t q = tag.find_first_of("\"'", i);
            if (q == std::string::npos) break;
            size_t q2 = tag.find(tag[q], q + 1);
            if (q2 == std::string::npos) break;
            tag.erase(at, q2 + 1 - at);
            // Steps back one because the loop searches from at + 1: the search goes on exactly
            // where the erased attribute was, at the text that has moved up into its place.
            at = at > 0 ? at - 1 : 0;
        }
    }
    char box[200];
    // The rectangle becomes the viewBox and the pixel size the width and height. For the rectangle
    // (10, 20, 100, 50) at 200 x 100, one unit covers 2 pixels and the unit point (10, 20) lands
    // on pixel (0, 0). With "none" the two directions scale separately, so the rectangle fills the
    // raster even when the shapes differ.
    std::snprintf(box, sizeof box, " width=\"%d\" height=\"%d\" viewBox=\"%.6f %.6f %.6f %.6f\" preserveAspectRatio=\"none\"", w,
                  h, x, y, vw, vh);
    tag += box;
    if (self_closing) tag += '/';
    return text.substr(0, open) + tag + text.substr(close);
}

// Tries the disk cache, then rasterizes and stores the result. The hash must be that of the text
// passed in, as it is the cache key; path is used for messages alone. The caller owns the returned
// surface. The figures count successes, with the time for reading or writing the cache included.
SDL_Surface* rasterize_text(const std::string& path, const std::string& text, uint64_t hash, int w, int h,
                            std::string& error) {
    auto t0 = std::chrono::steady_clock::now();
    // Stays empty when the cache is off, which also skips the write at the end.
    std::string cached;
    if (!cache_dir().empty()) {
        cached = cache_path(hash, w, h);
        if (SDL_Surface* s = read_cached(cached, w, h)) {
            std::lock_guard<std::mutex> lock(svg_mutex());
            ++stats().from_disk;
            stats().seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            return s;
        }
    }
    // The stream reads straight from the string without copying it, so the text has to outlive it.
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
    SDL_Surface* raw = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    // The loader leaves the stream open, so it is closed here whether or not the picture loaded.
    if (rw) SDL_RWclose(rw);
    if (!raw) {
        error = path + " does not rasterize: " + IMG_GetError();
        return nullptr;
    }
    SDL_Surface* s = raw;
    // SDL_image keeps the picture's proportions, so the surface can come out with another size
    // than asked. In that case, or with another pixel format, it is stretched into one that
    // matches, since callers rely on w x h and four bytes in the order R, G, B, A.
    if (raw->format->format != SDL_PIXELFORMAT_RGBA32 || raw->w != w || raw->h != h) {
        s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (s) {
            // Without blending, the blit copies color and alpha as they are; blending onto the new
            // transparent surface would alter half-transparent edges.
            SDL_SetSurfaceBlendMode(raw, SDL_BLENDMODE_NONE);
            SDL_Rect dst{0, 0, w, h};
            SDL_BlitScaled(raw, nullptr, s, &dst);
        }
        SDL_FreeSurface(raw);
        if (!s) {
            error = path + ": " + SDL_GetError();
            return nullptr;
        }
    }
    if (!cached.empty()) write_cached(cached, s);
    std::lock_guard<std::mutex> lock(svg_mutex());
    ++stats().rasterized;
    stats().seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return s;
}

}  // namespace

namespace {
// The file to rasterize at a size that makes sense, or null with the reason.
const SvgFile* file_to_raster(const std::string& path, bool size_ok, std::string& error) {
    // Checked before the file is touched, so a bad size costs no read.
    if (!size_ok) {
        error = path + ": bad raster size";
        return nullptr;
    }
    const SvgFile& f = load_file(path);
    if (!f.ok) {
        error = "cannot read " + path;
        return nullptr;
    }
    // The pointer stays valid for the rest of the run, because the entry it points to is never
    // removed from the map.
    return &f;
}
}  // namespace

SDL_Surface* rasterize_svg(const std::string& path, int w, int h, std::string& error) {
    const SvgFile* f = file_to_raster(path, w > 0 && h > 0, error);
    return f ? rasterize_text(path, f->text, f->hash, w, h, error) : nullptr;
}

SDL_Surface* rasterize_svg_region(const std::string& path, double x, double y, double vw, double vh, int w, int h,
                                  std::string& error) {
    const SvgFile* f = file_to_raster(path, w > 0 && h > 0 && vw > 0 && vh > 0, error);
    if (!f) return nullptr;
    const std::string text = text_for_region(f->text, x, y, vw, vh, w, h);
    // Hashes the rewritten text, not the file: two pieces of one picture at the same pixel size
    // get different cache entries because their viewBox differs.
    return rasterize_text(path, text, fnv1a(text), w, h, error);
}

SDL_Surface* rasterize_frame(const Sprite& s, int frame, int w, int h, std::string& error) {
    if (s.files.empty()) {
        error = "sprite " + s.name + " has no frame files";
        return nullptr;
    }
    int n = int(s.files.size());
    // Wraps in both directions. With 4 files, frame 5 gives 1, and frame -1 gives -1 from the
    // first remainder, then 3 after adding n.
    frame = ((frame % n) + n) % n;
    // a scene with surroundings fills its raster to the last pixel on every side (not fitted into it
    // with one scale for both directions), so that no half-covered column shows where it meets them
    if (s.has_around())
        return rasterize_svg_region(s.dir + "/" + s.files[size_t(frame)], 0, 0, s.width, s.height, w, h, error);
    // Comes after the surroundings test, so a sprite with both is treated as a scene. frame_box
    // has to test in the same order.
    if (s.is_region())
        return rasterize_svg_region(s.dir + "/" + s.files[size_t(frame)], s.region_x, s.region_y, s.region_w, s.region_h, w,
                                    h, error);
    return rasterize_svg(s.dir + "/" + s.files[size_t(frame)], w, h, error);
}

namespace {

// A number attribute of the root element (its first value, "px" and the like ignored).
bool root_numbers(const std::string& text, const char* name, double* out, int count) {
    const size_t open = text.find("<svg");
    const size_t close = open == std::string::npos ? open : text.find('>', open);
    if (close == std::string::npos) return false;
    const std::string tag = text.substr(open, close - open);
    // The leading space keeps "width" from matching inside "stroke-width".
    const std::string n = std::string(" ") + name;
    for (size_t at = tag.find(n); at != std::string::npos; at = tag.find(n, at + 1)) {
        size_t i = at + n.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        const size_t q = tag.find_first_of("\"'", i);
        if (q == std::string::npos) return false;
        const char* p = tag.c_str() + q + 1;
        // Reads count numbers separated by spaces or commas: "0 0 64,32" gives 0, 0, 64 and 32.
        // strtod stops at the first character that is not part of a number, so "12.5px" gives
        // 12.5. If a number is missing the function returns false, with the earlier ones already
        // stored in out.
        for (int k = 0; k < count; ++k) {
            while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
            char* end = nullptr;
            out[k] = std::strtod(p, &end);
            if (end == p) return false;
            p = end;
        }
        return true;
    }
    return false;
}

// The rectangle of its own coordinates a picture rasterized whole shows at w x h: its viewBox when
// that has the shape of its width and height and of w x h (so that it fills the raster exactly).
bool own_box(const std::string& path, int w, int h, double& x, double& y, double& vw, double& vh) {
    // The reason is dropped: for the callers, a file that cannot be read is just one without a
    // usable box.
    std::string err;
    const SvgFile* f = file_to_raster(path, w > 0 && h > 0, err);
    if (!f) return false;
    double box[4], width = 0, height = 0;
    if (!root_numbers(f->text, "viewBox", box, 4) || !root_numbers(f->text, "width", &width, 1) ||
        !root_numbers(f->text, "height", &height, 1))
        return false;
    // Rules out zero and negative sizes before the divisions below.
    if (box[2] <= 0 || box[3] <= 0 || width <= 0 || height <= 0) return false;
    const double shape = box[2] / box[3];
    // The file's own size must agree with the viewBox to one part in a thousand, the raster to one
    // in a hundred, which leaves room for rounding to whole pixels. For a 200 x 100 box, 300 x 151
    // is off by about 0.7% and passes, while 300 x 152 is off by 1.3% and fails.
    if (std::fabs(width / height / shape - 1) > 1e-3 || std::fabs(double(w) / h / shape - 1) > 0.01) return false;
    x = box[0];
    y = box[1];
    vw = box[2];
    vh = box[3];
    return true;
}

// The rectangle of the file's own coordinates rasterize_frame shows at w x h, if it has one.
bool frame_box(const Sprite& s, int frame, int w, int h, double& x, double& y, double& vw, double& vh) {
    if (s.files.empty()) return false;
    const int n = int(s.files.size());
    frame = ((frame % n) + n) % n;
    // The same cases in the same order as rasterize_frame. If the two drift apart, bands of rows
    // no longer line up with the raster made in one go.
    if (s.has_around()) {
        x = y = 0;
        vw = s.width;
        vh = s.height;
        return true;
    }
    if (s.is_region()) {
        x = s.region_x;
        y = s.region_y;
        vw = s.region_w;
        vh = s.region_h;
        return true;
    }
    // A whole picture qualifies only if it fills the raster; one that is fitted with another shape
    // has no box here.
    return own_box(s.dir + "/" + s.files[size_t(frame)], w, h, x, y, vw, vh);
}

}  // namespace

// Works out the box and throws it away; the answer is whether there is one. For a whole picture
// this may read the file.
bool rasterizes_in_rows(const Sprite& s, int frame, int w, int h) {
    double x, y, vw, vh;
    return frame_box(s, frame, w, h, x, y, vw, vh);
}

// Cuts the band out of the frame's box and rasterizes it as a region. With a box 50 units high at
// h = 100, rows 20 to 29 cover vh * 20 / 100 = 10 units down and vh * 10 / 100 = 5 units high,
// which at 10 rows is still 2 pixels per unit, as in the whole raster.
SDL_Surface* rasterize_frame_rows(const Sprite& s, int frame, int w, int h, int row0, int rows, std::string& error) {
    double x = 0, y = 0, vw = 0, vh = 0;
    // frame_box comes last, so it is not asked about sizes that are already refused. It also turns
    // down a sprite without files, which keeps n below from being zero.
    if (w <= 0 || h <= 0 || row0 < 0 || rows <= 0 || row0 + rows > h || !frame_box(s, frame, w, h, x, y, vw, vh)) {
        error = "sprite " + s.name + " cannot be rasterized in rows";
        return nullptr;
    }
    const int n = int(s.files.size());
    frame = ((frame % n) + n) % n;
    // the same scale as the whole raster, moved up by a whole number of its rows
    return rasterize_svg_region(s.dir + "/" + s.files[size_t(frame)], x, y + vh * row0 / h, vw, vh * rows / h, w, rows,
                                error);
}

namespace {

// Where shapes made on this machine are read and written; empty turns that off.
std::string& mask_cache_dir() {
    static std::string d;
    return d;
}

// Where shapes that came with the art are looked up. It is never written to.
std::string& shipped_mask_dir() {
    static std::string d;
    return d;
}

constexpr uint32_t kMaskMagic = 0x324b534d;  // "MSK2" (files of "MSK1" had no checksum: made again)

// The same mixing as fnv1a, over the packed bits. It catches a file of the right length whose
// contents are damaged.
uint64_t checksum(const std::vector<uint8_t>& bits) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t c : bits) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A cached shape: the file's length and hash, the size, a checksum of the bits, then one bit per
// pixel (alpha >= 128). Anything that does not match exactly, the bits' checksum included, is
// ignored and made again.
bool read_mask(const std::string& path, const SvgFile& f, int w, int h, std::vector<uint8_t>& alpha) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    uint64_t head[5] = {0, 0, 0, 0, 0};
    // Rounded up to whole bytes: 10 x 3 pixels are 30 bits, and (30 + 7) / 8 gives 4 bytes.
    const size_t bytes = (size_t(w) * size_t(h) + 7) / 8;
    std::vector<uint8_t> bits(bytes);
    // The order matters: the header is compared before the bits are read, and the checksum comes
    // last, once they are filled in. The fgetc test refuses a file with anything after the bits.
    // Width and height share one word, width in the upper half.
    bool ok = std::fread(head, sizeof head, 1, in) == 1 && head[0] == kMaskMagic && head[1] == f.text.size() &&
              head[2] == f.hash && head[3] == (uint64_t(uint32_t(w)) << 32 | uint32_t(h)) &&
              std::fread(bits.data(), 1, bytes, in) == bytes && std::fgetc(in) == EOF && head[4] == checksum(bits);
    std::fclose(in);
    if (!ok) return false;
    alpha.assign(size_t(w) * size_t(h), 0);
    // Pixel i is bit i % 8 of byte i / 8, lowest bit first, so pixel 10 is bit 2 of byte 1. The
    // alpha that comes back is 0 or 255, with the original shades gone.
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = (bits[i / 8] >> (i % 8)) & 1 ? 255 : 0;
    return true;
}

// Packs the alpha in the layout read_mask expects; alpha must hold exactly w * h values, since the
// bits are sized from w and h. As with rasters, a failure is silent and the file appears under its
// final name by a rename.
void write_mask(const std::string& path, const SvgFile& f, int w, int h, const std::vector<uint8_t>& alpha) {
    static std::atomic<unsigned> serial{0};
    std::error_code ec;
    std::filesystem::create_directories(mask_cache_dir(), ec);
    // Process id and counter together keep two processes, or two threads of one, from writing to
    // the same temporary file.
    const std::string tmp = path + ".tmp" + std::to_string(long(getpid())) + "_" + std::to_string(serial++);
    std::FILE* out = std::fopen(tmp.c_str(), "wb");
    if (!out) return;
    std::vector<uint8_t> bits((size_t(w) * size_t(h) + 7) / 8, 0);
    // The threshold of 128 decides here which pixels are solid, and the bits start at zero, so
    // only solid pixels are set.
    for (size_t i = 0; i < alpha.size(); ++i)
        if (alpha[i] >= 128) bits[i / 8] = uint8_t(bits[i / 8] | (1u << (i % 8)));
    const uint64_t head[5] = {kMaskMagic, f.text.size(), f.hash, uint64_t(uint32_t(w)) << 32 | uint32_t(h), checksum(bits)};
    bool ok = std::fwrite(head, sizeof head, 1, out) == 1 && std::fwrite(bits.data(), 1, bits.size(), out) == bits.size();
    ok = std::fclose(out) == 0 && ok;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) std::filesystem::remove(tmp, ec);
}

}  // namespace

void set_mask_cache_dir(const std::string& dir) { mask_cache_dir() = dir; }

void set_shipped_mask_dir(const std::string& dir) { shipped_mask_dir() = dir; }

// The folder beside the assets wins over the one beside the program. An empty result can be passed
// to set_shipped_mask_dir and turns the lookup off.
std::string find_shipped_mask_dir(const std::string& assets) {
    std::vector<std::string> places;
    if (!assets.empty()) places.push_back(assets + "/masks");
    if (char* base = SDL_GetBasePath()) {
        // SDL's base path already ends in a separator, so none is added. The string belongs to the
        // caller, hence the SDL_free.
        places.push_back(std::string(base) + "masks");
        SDL_free(base);
    }
    std::error_code ec;
    for (const std::string& p : places)
        if (std::filesystem::is_directory(p, ec)) return p;
    return "";
}

std::string default_mask_cache_dir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/grimbeak/masks";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.cache/grimbeak/masks";
    return "";
}

// Registers the function the sprite store uses to get a frame's alpha. It looks in the shipped
// folder, then in this machine's cache, and otherwise rasterizes the frame and stores the shape
// for next time. Captures nothing, so the folders are looked up at each call and may be set after
// this one.
void install_svg_mask_loader() {
    SpriteStore::get().set_alpha_loader([](const Sprite& s, int frame, int w, int h, std::vector<uint8_t>& alpha,
                                           std::string& error) {
        // a shape only needs to know which pixels are at least half covered: with a cache folder
        // that is kept per file and size, so later runs need not rasterize the art again
        const auto t0 = std::chrono::steady_clock::now();
        // Reports in its destructor, so each return path is timed, failures included.
        struct Note {  // the shape's time, for the figures
            const Sprite& s;
            std::chrono::steady_clock::time_point t0;
            const char* how = "rasterized";
            ~Note() {
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                if (ms >= 1) note_work(std::string("shape ") + how + " " + s.name, ms);
            }
        } note{s, t0};
        std::string cached;
        const SvgFile* file = nullptr;
        // With both folders off, the file is not loaded here and the work goes straight to
        // rasterize_frame, which also reports bad sizes and sprites without files.
        if ((!mask_cache_dir().empty() || !shipped_mask_dir().empty()) && !s.files.empty() && w > 0 && h > 0) {
            const int n = int(s.files.size());
            file = &load_file(s.dir + "/" + s.files[size_t(((frame % n) + n) % n)]);
            // An unreadable file is not an error yet: rasterize_frame below meets the same stored
            // failure and fills in the message.
            if (file->ok) {
                char name[80];
                std::snprintf(name, sizeof name, "%016llx_%dx%d.mask", static_cast<unsigned long long>(file->hash), w, h);
                // the shapes that came with the art first, then the ones this machine made
                note.how = "read";
                if (!shipped_mask_dir().empty() && read_mask(shipped_mask_dir() + "/" + name, *file, w, h, alpha))
                    return true;
                if (!mask_cache_dir().empty()) {
                    // Set before the read so that a miss leaves the path behind for write_mask.
                    // After a hit in either folder nothing is written.
                    cached = mask_cache_dir() + "/" + name;
                    if (read_mask(cached, *file, w, h, alpha)) return true;
                }
                note.how = "rasterized";
            }
        }
        SDL_Surface* surf = rasterize_frame(s, frame, w, h, error);
        if (!surf) return false;
        // From here alpha holds the full range 0 to 255, while a cached shape gives 0 or 255. The
        // two agree only for a test at 128, so whoever uses these values must not depend on finer
        // shades.
        alpha.assign(size_t(w) * size_t(h), 0);
        SDL_LockSurface(surf);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(surf->pixels) + size_t(y) * size_t(surf->pitch);
            // RGBA32 fixes the order of bytes in memory, so alpha is byte 3 of each pixel on any
            // machine. The pitch steps over padding that alpha does not have.
            for (int x = 0; x < w; ++x) alpha[size_t(y) * size_t(w) + size_t(x)] = row[size_t(x) * 4 + 3];
        }
        SDL_UnlockSurface(surf);
        SDL_FreeSurface(surf);
        // cached is set only after file was loaded, so file is not null here.
        if (!cached.empty()) write_mask(cached, *file, w, h, alpha);
        return true;
    });
}

// Rasterizes each frame of each sprite at its own size, and its surroundings if it has them, and
// stops at the first failure with the sprite and file named. The surfaces are freed at once; with
// a raster cache folder set, the rasters made here are stored in it.
bool validate_sprites(std::string& error) {
    auto& store = SpriteStore::get();
    for (const auto& name : store.names()) {
        const Sprite* s = store.find(name);
        for (size_t f = 0; f < s->files.size(); ++f) {
            std::string e;
            SDL_Surface* surf = rasterize_frame(*s, int(f), s->width, s->height, e);
            if (!surf) {
                error = "sprite " + name + ": " + s->files[f] + ": " + e;
                return false;
            }
            SDL_FreeSurface(surf);
        }
        if (s->has_around()) {
            std::string e;
            const std::string path = s->dir + "/" + s->around;
            // A quarter of the size is enough to show that the file rasterizes and costs about a
            // sixteenth of the pixels: 1920 x 1080 becomes 480 x 270. The minimum of 1 keeps
            // pieces less than 4 units wide or high from being refused for a size of zero.
            SDL_Surface* surf = rasterize_svg_region(path, s->around_x, s->around_y, s->around_w, s->around_h,
                                                     std::max(1, int(s->around_w / 4)), std::max(1, int(s->around_h / 4)), e);
            if (!surf) {
                error = "backdrop " + name + ": " + s->around + ": " + e;
                return false;
            }
            SDL_FreeSurface(surf);
        }
    }
    return true;
}

}  // namespace eng::sdl
