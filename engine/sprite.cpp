/*
 * Turns manifests of SVG art into named sprites and gives sprites the collision masks that tell
 * solid pixels from empty ones. Loading a manifest checks the text and size of the art but draws
 * nothing; a sprite enters the store once its whole line has passed. Pixels come later, as alpha
 * from the store's loader callback, when a mask is first asked for or preload_masks runs. Masks
 * are kept in the sprite's masks_, and shared_ points at the one that serves all frames. So
 * manifests come first, then preload_masks, while mask() works at any time and falls back to a
 * plain rectangle when the art can't be used.
 */
#include "engine/sprite.h"
#include "engine/ini.h"
#include "engine/log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace eng {

// The edges are inclusive: a full 16 by 16 box is 0, 0, 15, 15. No per-pixel bits are stored, so
// compute_rows fills the rows from the edges alone.
Mask Mask::rectangle(int w, int h, int l, int t, int r, int b) {
    Mask m;
    m.w = w; m.h = h; m.left = l; m.top = t; m.right = r; m.bottom = b;
    m.precise = false;
    m.compute_rows();
    return m;
}

// Derives the row tables from the size, bounds, precise flag and bits, so it must run after those
// are set and again if they change. A precise row 0110111 gives row_l 1, row_r 6 and runs 1,2,4,6;
// the same pixels are then packed into 64-bit words, plain and mirrored.
void Mask::compute_rows() {
    row_l.assign(size_t(h), 0);
    // An empty row keeps 0 and -1, a span whose left is past its right, so a loop from one to the
    // other does nothing.
    row_r.assign(size_t(h), -1);
    runs.clear();
    run_start.assign(size_t(h) + 1, 0);
    for (int y = 0; y < h; ++y) {
        // Counts runs, not ints, since a run takes two entries. It is set before the skip below so
        // that an empty row gets the same start as the row after it, which reads as no runs.
        run_start[size_t(y)] = int(runs.size() / 2);
        if (y < top || y > bottom) continue;
        if (!precise) {
            row_l[size_t(y)] = left;
            row_r[size_t(y)] = right;
            if (left <= right) runs.insert(runs.end(), {left, right});
            continue;
        }
        int l = -1, r = -1;
        const uint8_t* row = bits.data() + size_t(y) * size_t(w);
        for (int x = left; x <= right; ++x) {
            if (!row[x]) continue;
            if (l < 0) l = x;
            r = x;
            // A run opens where the left neighbour is empty and ends where the right one is; a
            // lone pixel is pushed twice, as both ends. The edge tests come first so that
            // neighbours outside the bounds are not read.
            if (x == left || !row[x - 1]) runs.push_back(x);
            if (x == right || !row[x + 1]) runs.push_back(x);
        }
        if (l >= 0) {
            row_l[size_t(y)] = l;
            row_r[size_t(y)] = r;
        }
    }
    // One entry past the last row, so that row's runs also end at run_start[y + 1].
    run_start[size_t(h)] = int(runs.size() / 2);
    // Rounded up to whole words: 64 columns take one word, 65 take two.
    words = (w + 63) / 64;
    packed.assign(size_t(words) * size_t(h), 0);
    packed_mirror.assign(size_t(words) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int k = run_start[size_t(y)]; k < run_start[size_t(y) + 1]; ++k)
            for (int x = runs[2 * size_t(k)]; x <= runs[2 * size_t(k) + 1]; ++x) {
                packed[size_t(y) * size_t(words) + size_t(x / 64)] |= uint64_t(1) << (x % 64);
                // The mirror swaps columns end for end: in a mask 10 wide, column 2 lands on
                // column 7.
                const int mx = w - 1 - x;
                packed_mirror[size_t(y) * size_t(words) + size_t(mx / 64)] |= uint64_t(1) << (mx % 64);
            }
}

// Gives the 64 columns from c on in row y, with column c in bit 0 and zeros for columns outside
// the mask. Two masks' rows can thus be compared 64 pixels at a time with a single AND.
uint64_t Mask::bits64(int y, int c, bool mirror) const {
    // Besides skipping windows that miss the mask, the test c <= -64 keeps the shift below under
    // 64; shifting a 64-bit value by 64 is undefined.
    if (y < 0 || y >= h || c >= w || c <= -64 || words == 0) return 0;
    const uint64_t* row = (mirror ? packed_mirror : packed).data() + size_t(y) * size_t(words);
    // The window starts left of the mask. With c = -3, column 0 moves up to bit 3, and the window
    // ends at column 60, so the first word is enough.
    if (c < 0) return row[0] << -c;
    const int k = c / 64, off = c % 64;
    uint64_t v = row[k] >> off;
    // For c = 70, k is 1 and off is 6: word 1 gives the low 58 bits and word 2 the top 6. With off
    // at 0 the word is already complete, and the shift would be by 64.
    if (off && k + 1 < words) v |= row[k + 1] << (64 - off);
    return v;
}

// Takes one alpha byte per pixel, row by row, so alpha must hold at least w * h bytes. A pixel is
// solid from 128 up. A precise mask keeps each pixel; a rectangular one keeps just the bounding
// box of the solid ones.
Mask Mask::from_alpha(int w, int h, const std::vector<uint8_t>& alpha, MaskKind kind) {
    Mask m;
    m.w = w; m.h = h;
    // The bounds start inside out so the first solid pixel sets all four. If nothing is solid they
    // stay that way, and compute_rows then leaves each row empty.
    m.left = w; m.top = h; m.right = -1; m.bottom = -1;
    // Leaves before compute_rows, so the row tables stay empty and must not be indexed for this
    // kind.
    if (kind == MaskKind::None) return m;
    m.precise = kind == MaskKind::Precise;
    if (m.precise) m.bits.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (alpha[size_t(y) * size_t(w) + size_t(x)] >= 128) {
                if (m.precise) m.bits[size_t(y) * size_t(w) + size_t(x)] = 1;
                m.left = std::min(m.left, x); m.right = std::max(m.right, x);
                m.top = std::min(m.top, y); m.bottom = std::max(m.bottom, y);
            }
    m.compute_rows();
    return m;
}

// A sprite drawn from files has one collision shape for all its frames: the union of their
// solid pixels, so an animation never pushes a character into the ground or lifts it off.
bool Sprite::shares_mask() const { return mask_kind != MaskKind::None && loader_ && *loader_ && !files.empty(); }

// Takes the highest alpha of each pixel over the frames, so a pixel solid in one frame is solid in
// the result. It needs a working loader, which shares_mask checks. If one frame fails, the union
// is dropped for a full-frame rectangle.
Mask Sprite::build_mask() const {
    const int n = frames();
    std::vector<uint8_t> all(size_t(width) * size_t(height), 0);
    bool ok = true;
    for (int f = 0; f < n && ok; ++f) {
        std::vector<uint8_t> alpha;
        std::string err;
        // The size is checked as well because the merge below indexes alpha up to all's size.
        ok = (*loader_)(*this, f, width, height, alpha, err) && alpha.size() == all.size();
        if (!ok) debug_log("mask of " + name + " frame " + std::to_string(f) + ": " + err);
        for (size_t i = 0; ok && i < all.size(); ++i) all[i] = std::max(all[i], alpha[i]);
    }
    return ok ? Mask::from_alpha(width, height, all, mask_kind) : Mask::rectangle(width, height, 0, 0, width - 1, height - 1);
}

// True once one shape is known to serve all frames; masks stored for single frames do not count.
bool Sprite::has_mask() const { return shared_ != nullptr; }

// Puts in a mask made elsewhere, which spares mask() from building one. It does nothing if a
// shared mask is already set, so references to that one stay good, or if the sprite does not share
// one shape.
void Sprite::install_mask(Mask m) const {
    if (shared_ || !shares_mask()) return;
    if (masks_.empty()) masks_.resize(size_t(frames()));
    masks_[0] = std::make_unique<Mask>(std::move(m));
    // Points at the Mask on the heap, not at the vector's slot, so it survives a resize of masks_.
    // Replacing the slot would leave it dangling, which is why set_mask clears it.
    shared_ = masks_[0].get();
}

const Mask& Sprite::mask(int frame) const {
    if (shared_) return *shared_;
    int n = frames();
    if (masks_.size() < size_t(n)) masks_.resize(size_t(n));
    // Wraps frame numbers into range, negative ones too: with 4 frames, 5 gives 1, and -1 gives
    // -1, then 3. The frame count must not be zero.
    frame = ((frame % n) + n) % n;
    const bool from_files = shares_mask();
    // A shared shape always sits in slot 0, whichever frame was asked for.
    auto& slot = masks_[size_t(from_files ? 0 : frame)];
    if (!slot) {
        slot = std::make_unique<Mask>();
        // The zero alpha is not read for this kind; the call is made for a mask that has the
        // sprite's size and empty bounds.
        if (mask_kind == MaskKind::None) {
            *slot = Mask::from_alpha(width, height, std::vector<uint8_t>(size_t(width) * size_t(height), 0), MaskKind::None);
        } else if (from_files) {
            *slot = build_mask();
        } else {
            // no art available (fixtures without files): the full frame
            *slot = Mask::rectangle(width, height, 0, 0, width - 1, height - 1);
        }
    }
    if (from_files || n == 1) shared_ = slot.get();  // one shape whatever the frame: no lookup next time
    return *slot;
}

// The frame must not be negative. The frame's old mask is destroyed, so references to it end here.
// Clearing shared_ makes the next mask() call look in the slots again.
void Sprite::set_mask(int frame, Mask m) {
    if (masks_.size() <= size_t(frame)) masks_.resize(size_t(frame) + 1);
    masks_[size_t(frame)] = std::make_unique<Mask>(std::move(m));
    shared_ = nullptr;
}

// The list is built on the first call, so code that runs before main can add to it in whatever
// order. It holds bare pointers: the strings must outlive it.
std::vector<const char*>& referenced_names() {
    static std::vector<const char*> names;
    return names;
}

SpriteStore& SpriteStore::get() {
    static SpriteStore store;
    return store;
}

// Returns the existing sprite if the name is taken, with its other fields unchanged, so pointers
// to it stay valid.
Sprite& SpriteStore::add(const std::string& name) {
    auto& slot = sprites_[name];
    if (!slot) slot = std::make_unique<Sprite>();
    slot->name = name;
    // The address of the store's loader, not a copy: a loader set after the sprites were added
    // still reaches them.
    slot->loader_ = &loader_;
    return *slot;
}

const Sprite* SpriteStore::find(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second.get();
}

// Never returns null: an unknown name gets a 16 by 16 placeholder with a solid mask. It is made
// and logged once per name and kept apart from sprites_, so find and names do not see it.
const Sprite* SpriteStore::require(const std::string& name) const {
    if (const Sprite* s = find(name)) return s;
    static std::unordered_map<std::string, std::unique_ptr<Sprite>> missing;
    auto& slot = missing[name];
    if (!slot) {
        debug_log("missing sprite " + name);
        slot = std::make_unique<Sprite>();
        slot->name = name;
        slot->width = slot->height = 16;
        slot->origin_x = slot->origin_y = 8;
        slot->set_mask(0, Mask::rectangle(16, 16, 0, 0, 15, 15));
    }
    return slot.get();
}

// Sorted, so callers such as preload_masks go through the sprites, and meet the first error, in a
// repeatable order.
std::vector<std::string> SpriteStore::names() const {
    std::vector<std::string> v;
    for (const auto& [k, s] : sprites_) v.push_back(k);
    std::sort(v.begin(), v.end());
    return v;
}

namespace {

bool svg_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The value of name="..." in a tag, where the name follows white space; empty when absent.
std::string svg_attr(const std::string& tag, const std::string& name) {
    // Starts at 1 so that tag[at - 1] exists. The space test keeps "width" from matching inside
    // "stroke-width", and the search goes on after such a near miss.
    for (size_t at = tag.find(name, 1); at != std::string::npos; at = tag.find(name, at + 1)) {
        if (!svg_space(tag[at - 1])) continue;
        size_t i = at + name.size();
        while (i < tag.size() && svg_space(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && svg_space(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '"') continue;
        size_t close = tag.find('"', i + 1);
        if (close == std::string::npos) continue;
        return tag.substr(i + 1, close - i - 1);
    }
    return {};
}

// A length in pixels rounded to the nearest whole one; false unless it is a number from 1 to 8192
// once rounded (no infinity, no NaN, nothing that would not fit an int).
bool svg_pixels(double v, int& out) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused. The check
    // comes before the cast because converting a double too large for an int is undefined. 0.5
    // gives 1 and 8192.4 gives 8192.
    if (!(v + 0.5 >= 1.0 && v + 0.5 < 8193.0)) return false;
    out = int(v + 0.5);
    return true;
}

}  // namespace

namespace {

// An art file is read whole, and only if it is a plain file: a pipe or a device in its place is
// refused without being opened blocking. Art files are a few kilobytes; this bounds a wrong one.
constexpr size_t kMaxArtBytes = size_t(8) << 20;

bool read_art(const std::string& path, std::string& text, std::string& error) {
    std::string why;
    if (!read_whole_file(path, kMaxArtBytes, text, &why)) {
        // a pipe, a device, a folder or a file far too large names what it is; else it cannot be opened
        error = why.rfind("is ", 0) == 0 ? path + " " + why : "cannot open " + path;
        return false;
    }
    return true;
}

// Bytes from 0x80 up are let through so that UTF-8 names pass undecoded; the cast is needed where
// char is signed.
bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.' || (unsigned char)c >= 0x80;
}

// Whether the text is one whole, well-formed XML document whose root is an <svg> element:
// every tag closed in order, attributes quoted, comments, CDATA and processing instructions
// ended, nothing but blanks and comments after the root. A file cut short fails here.
bool well_formed_svg(const std::string& t, std::string& why) {
    // Names of the elements still open, innermost last. A closing tag must match the last one, and
    // the root is done when the list runs empty.
    std::vector<std::string> open;
    bool root_done = false, root_seen = false;
    size_t i = 0;
    const size_t n = t.size();
    // Moves i just past the end marker, so tags inside a comment or CDATA section are not looked
    // at.
    auto skip_to = [&](const char* end) {
        const size_t at = t.find(end, i);
        if (at == std::string::npos) return false;
        i = at + std::strlen(end);
        return true;
    };
    while (i < n) {
        if (t[i] != '<') {
            if (root_done && !svg_space(t[i])) { why = "text after the end of the svg element"; return false; }
            ++i;
            continue;
        }
        // This and the CDATA test must come before the "<!" test, which would match both.
        if (t.compare(i, 4, "<!--") == 0) {
            if (!skip_to("-->")) { why = "a comment is not closed"; return false; }
            continue;
        }
        if (t.compare(i, 9, "<![CDATA[") == 0) {
            if (!skip_to("]]>")) { why = "a CDATA section is not closed"; return false; }
            continue;
        }
        if (t.compare(i, 2, "<?") == 0) {
            if (!skip_to("?>")) { why = "a processing instruction is not closed"; return false; }
            continue;
        }
        if (t.compare(i, 2, "<!") == 0) {  // a document type: up to its '>' (with an internal subset in brackets)
            // A '[' before the first '>' means an internal subset, which may hold '>' itself, so
            // the end is then "]>". A missing '[' gives npos, the largest value, and so picks the
            // plain '>'.
            const size_t close = t.find(t.find('[', i) < t.find('>', i) ? "]>" : ">", i);
            if (close == std::string::npos || root_seen) { why = "a bad document type"; return false; }
            i = t.find('>', close) + 1;
            continue;
        }
        const bool closing = i + 1 < n && t[i + 1] == '/';
        size_t j = i + (closing ? 2 : 1);
        const size_t name_at = j;
        while (j < n && name_char(t[j])) ++j;
        const std::string name = t.substr(name_at, j - name_at);
        if (name.empty()) { why = "a '<' that starts no tag"; return false; }
        // attributes: name = "value" or 'value', up to '>' or '/>'
        bool self_closing = false, ended = false;
        while (j < n) {
            while (j < n && svg_space(t[j])) ++j;
            if (j >= n) break;
            if (t[j] == '>') { ended = true; ++j; break; }
            if (!closing && t[j] == '/' && j + 1 < n && t[j + 1] == '>') { self_closing = ended = true; j += 2; break; }
            // After its name a closing tag may hold nothing but blanks before the '>'.
            if (closing) { why = "a bad closing tag </" + name + ">"; return false; }
            const size_t a = j;
            while (j < n && name_char(t[j])) ++j;
            if (j == a) { why = "a bad attribute in <" + name + ">"; return false; }
            while (j < n && svg_space(t[j])) ++j;
            if (j >= n || t[j] != '=') { why = "an attribute without a value in <" + name + ">"; return false; }
            ++j;
            while (j < n && svg_space(t[j])) ++j;
            if (j >= n || (t[j] != '"' && t[j] != '\'')) { why = "an unquoted attribute in <" + name + ">"; return false; }
            // Looks for the same quote that opened the value, so a '>' or the other kind of quote
            // inside it does not end the tag.
            const size_t close = t.find(t[j], j + 1);
            if (close == std::string::npos) break;
            j = close + 1;
        }
        if (!ended) { why = "the tag <" + name + "> is not closed"; return false; }
        i = j;
        if (closing) {
            if (open.empty() || open.back() != name) { why = "</" + name + "> closes nothing open"; return false; }
            open.pop_back();
            if (open.empty()) root_done = true;
            continue;
        }
        if (root_done) { why = "a second element after the svg element"; return false; }
        if (!root_seen) {
            root_seen = true;
            if (name != "svg") { why = "the document is <" + name + ">, not <svg>"; return false; }
        }
        if (self_closing) {
            // A self-closing root such as <svg/> is a whole document; it is never pushed, so the
            // end is noted here.
            if (open.empty()) root_done = true;
        } else {
            open.push_back(name);
        }
    }
    if (!root_seen) { why = "no svg element"; return false; }
    if (!open.empty()) { why = "cut short: <" + open.back() + "> is never closed"; return false; }
    return true;
}

// The <svg> tag of an art file that is whole and well-formed, else false with the one-line error.
bool svg_tag(const std::string& path, std::string& tag, std::string& error) {
    std::string text;
    if (!read_art(path, text, error)) return false;
    size_t svg = text.find("<svg");
    if (svg == std::string::npos) { error = path + " is not an SVG file"; return false; }
    std::string why;
    if (!well_formed_svg(text, why)) { error = path + " is not a whole SVG file: " + why; return false; }
    tag = text.substr(svg, text.find('>', svg) - svg);
    return true;
}

// A view box, if the tag has one: four finite numbers, a size within the art's limits.
bool view_box_in_limits(const std::string& vb) {
    // A viewBox may separate its numbers with commas, but the stream skips only white space.
    std::string v = vb;
    for (char& c : v)
        if (c == ',') c = ' ';
    std::istringstream in(v);
    double x, y, w, h;
    return (in >> x >> y >> w >> h) && std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 16384 &&
           std::fabs(y) < 16384 && w > 0 && w < 16384 && h > 0 && h < 16384;
}

}  // namespace

// Uses width and height when both are there and the width is no percentage, else the size in the
// viewBox. A viewBox that is present must be valid even when it is not used for the size.
bool svg_size(const std::string& path, int& w, int& h, std::string& error) {
    std::string tag;
    if (!svg_tag(path, tag, error)) return false;
    std::string ws = svg_attr(tag, "width"), hs = svg_attr(tag, "height"), vb = svg_attr(tag, "viewBox");
    if (!vb.empty() && !view_box_in_limits(vb)) { error = path + ": bad viewBox"; return false; }
    double dw = 0, dh = 0;
    if (!ws.empty() && !hs.empty() && ws.find('%') == std::string::npos) {
        // Reads the leading number, so "64px" gives 64; text with no number gives 0, which
        // svg_pixels refuses.
        dw = std::atof(ws.c_str());
        dh = std::atof(hs.c_str());
    } else if (!vb.empty()) {
        std::istringstream in(vb);
        double a, b;
        if (!(in >> a >> b >> dw >> dh)) { error = path + ": bad viewBox"; return false; }
    } else {
        error = path + ": no size";
        return false;
    }
    if (!svg_pixels(dw, w) || !svg_pixels(dh, h)) { error = path + ": bad size"; return false; }
    return true;
}

// Also requires the pixel size to match the view box within half a pixel, so that one unit is one
// pixel. A view box 300.4 wide passes with a width of 300 and fails with 301. The outputs may be
// changed on failure, so use them only after true.
bool svg_view_box(const std::string& path, double& x, double& y, double& w, double& h, std::string& error) {
    std::string tag;
    if (!svg_tag(path, tag, error)) return false;
    std::string vb = svg_attr(tag, "viewBox");
    for (char& c : vb)
        if (c == ',') c = ' ';
    std::istringstream in(vb);
    if (vb.empty() || !(in >> x >> y >> w >> h) || !std::isfinite(x) || !std::isfinite(y) || !(w > 0 && w < 16384) ||
        !(h > 0 && h < 16384)) {
        error = path + ": bad or missing viewBox";
        return false;
    }
    int pw = 0, ph = 0;
    if (!svg_size(path, pw, ph, error)) return false;
    if (std::fabs(pw - w) > 0.5 || std::fabs(ph - h) > 0.5) {
        error = path + ": width and height differ from the viewBox's size";
        return false;
    }
    return true;
}

// Adds one sprite per line, with art paths taken relative to the manifest's folder. It stops at
// the first bad line; sprites from the lines before it stay in the store.
bool SpriteStore::load_manifest(const std::string& path, std::string& error) {
    std::string text, why;
    if (!read_whole_file(path, kMaxArtBytes, text, &why)) {  // never a blocking open of a pipe
        error = "cannot read manifest " + path + (why.rfind("is ", 0) == 0 ? " (it " + why + ")" : "");
        return false;
    }
    std::istringstream f(text);
    std::string dir = std::filesystem::path(path).parent_path().string();
    std::string line;
    int lineno = 0;
    while (std::getline(f, line)) {
        ++lineno;
        std::istringstream in(line);
        std::string kind;
        if (!(in >> kind) || kind[0] == '#') continue;
        std::string where = path + ":" + std::to_string(lineno);
        if (kind != "sprite" && kind != "background") { error = where + ": unknown kind '" + kind + "'"; return false; }
        std::string name, mask;
        double ox, oy;
        if (!(in >> name >> ox >> oy >> mask)) { error = where + ": expected name origin-x origin-y mask files"; return false; }
        MaskKind mk;
        if (mask == "precise") mk = MaskKind::Precise;
        else if (mask == "rect") mk = MaskKind::Rect;
        else if (mask == "none") mk = MaskKind::None;
        else { error = where + ": unknown mask kind '" + mask + "' for " + name; return false; }
        std::vector<std::string> files;
        std::string around;
        // Words are split at white space, so file names cannot contain any. around= may stand
        // anywhere among the frames, whose order is the animation's order.
        for (std::string fl; in >> fl;) {
            if (fl.rfind("around=", 0) == 0) {
                // Size 7 is "around=" with no name after it.
                if (kind != "background" || !around.empty() || fl.size() == 7) {
                    error = where + ": " + name + ": around= names one file, once, on a background line";
                    return false;
                }
                around = fl.substr(7);
                continue;
            }
            files.push_back(fl);
        }
        if (files.empty()) { error = where + ": sprite " + name + " has no frames"; return false; }
        // Looks through the whole store, so a name used by an earlier manifest is refused too.
        if (find(name)) { error = where + ": sprite " + name + " is listed twice"; return false; }
        int w = 0, h = 0;
        for (const auto& fl : files) {
            int fw, fh;
            std::string e;
            if (!svg_size(dir + "/" + fl, fw, fh, e)) { error = "sprite " + name + ": " + e; return false; }
            // Zero marks the first frame, which sets the size the others must match; svg_size
            // never succeeds with a size below 1.
            if (w == 0) { w = fw; h = fh; }
            else if (fw != w || fh != h) { error = "sprite " + name + ": frame " + fl + " has another size"; return false; }
        }
        double ax = 0, ay = 0, aw = 0, ah = 0;
        // The scene covers 0 0 to w h. For a scene of 320 by 180, a view box of -40 -20 400 220
        // passes: it starts before 0 on both axes and ends at 360 and 200.
        if (!around.empty()) {
            std::string e;
            if (!svg_view_box(dir + "/" + around, ax, ay, aw, ah, e)) { error = "backdrop " + name + ": " + e; return false; }
            // in the scene's own coordinates: it must reach round the whole scene
            if (ax > 0 || ay > 0 || ax + aw < w || ay + ah < h) {
                error = "backdrop " + name + ": " + around + " does not reach round the scene (0 0 " + std::to_string(w) +
                        " " + std::to_string(h) + ")";
                return false;
            }
        }
        // Added only after the line has passed its checks, so a bad line leaves no half-filled
        // sprite behind.
        Sprite& s = add(name);
        s.around = around;
        s.around_x = ax;
        s.around_y = ay;
        s.around_w = aw;
        s.around_h = ah;
        s.dir = dir;
        s.files = files;
        s.width = w;
        s.height = h;
        s.origin_x = ox;
        s.origin_y = oy;
        s.mask_kind = mk;
        s.is_background = kind == "background";
    }
    return true;
}

bool SpriteStore::load_manifests(const std::string& root, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) { error = "asset folder " + root + " not found"; return false; }
    std::vector<std::string> found;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->path().filename() == "manifest.txt") found.push_back(it->path().string());
    }
    // Folders are listed in no set order; sorting makes the load order, and so the error reported
    // first, repeatable.
    std::sort(found.begin(), found.end());
    for (const auto& p : found)
        if (!load_manifest(p, error)) return false;
    return true;
}

// Calls the loader itself for each frame so that a failure stops with an error naming the sprite,
// where mask() would log it and use a rectangle. Without a loader there is nothing to check, and
// it succeeds.
bool SpriteStore::preload_masks(std::string& error) {
    if (!loader_) return true;
    for (const auto& n : names()) {
        const Sprite* s = find(n);
        if (s->mask_kind == MaskKind::None) continue;
        for (int f = 0; f < s->frames(); ++f) {
            std::vector<uint8_t> alpha;
            std::string err;
            if (!loader_(*s, f, s->width, s->height, alpha, err)) {
                error = "sprite " + n + ": " + err;
                return false;
            }
        }
        // For a sprite drawn from files this builds the one mask that serves all its frames, so
        // later mask() calls return it at once.
        s->mask(0);
    }
    return true;
}

}  // namespace eng
