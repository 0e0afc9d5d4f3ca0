/*
 * Draws frames into a software surface in memory and writes them as PNG files, with no window
 * involved. make_software() checks the size and builds surface and renderer, which
 * SoftwareOffscreen then owns together with the canvas drawing on them. sprite_sheet() first
 * measures a labelled box for every sprite frame, has the boxes laid out on pages, then draws and
 * saves page after page, each on an offscreen of its own. A page's canvas is ended before the page
 * is saved.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>

#include "engine/sdl/fonts.h"
#include "engine/sdl/frontend.h"
#include "engine/sdl/sdl_canvas.h"
#include "engine/sheet_layout.h"
#include "engine/sprite.h"

namespace eng::sdl {

namespace {

// Owns the surface, the renderer that draws into it and the canvas over that renderer; each is
// built on the one before it.
class SoftwareOffscreen final : public Offscreen {
public:
    SoftwareOffscreen(SDL_Surface* s, SDL_Renderer* r, std::vector<FontSpec> fonts)
        : surface_(s), renderer_(r), canvas_(std::make_unique<SdlCanvas>(r, std::move(fonts))) {}
    ~SoftwareOffscreen() override {
        // Torn down from the top: the canvas destroys its textures while the renderer still lives,
        // and the renderer goes before the surface it draws into.
        canvas_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    Canvas& canvas() override { return *canvas_; }
    bool save_png(const std::string& path, std::string& error) override {
        // SDL may queue draw calls; without the flush the surface could lack the last of them.
        SDL_RenderFlush(renderer_);
        if (IMG_SavePNG(surface_, path.c_str()) != 0) {
            error = "cannot write " + path + ": " + IMG_GetError();
            return false;
        }
        return true;
    }
    SdlCanvas& sdl_canvas() { return *canvas_; }
    SDL_Renderer* renderer() { return renderer_; }

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    std::unique_ptr<SdlCanvas> canvas_;
};

std::unique_ptr<SoftwareOffscreen> make_software(int w, int h, const std::vector<FontSpec>& fonts, std::string& error) {
    // Each side must lie in 1..16384. At 4 bytes a pixel the largest surface takes 1 GiB.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        error = "bad offscreen size " + std::to_string(w) + "x" + std::to_string(h);
        return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = std::string("cannot make an offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        error = std::string("cannot make a software renderer: ") + SDL_GetError();
        // No SoftwareOffscreen owns the surface yet, so it is freed by hand.
        SDL_FreeSurface(s);
        return nullptr;
    }
    return std::make_unique<SoftwareOffscreen>(s, r, fonts);
}

}  // namespace

std::unique_ptr<Offscreen> Offscreen::make(int display_w, int display_h, const std::vector<FontSpec>& fonts,
                                           std::string& error) {
    return make_software(display_w, display_h, fonts, error);
}

bool sprite_sheet(const std::string& path, const std::vector<FontSpec>& fonts, std::string& error,
                  std::vector<std::string>* written) {
    // rendering the art takes seconds: a folder that is not there is reported before that
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // Given an error code, is_directory returns false on a failure instead of throwing.
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        error = "cannot write " + path + ": there is no folder " + folder.string();
        return false;
    }
    auto& store = SpriteStore::get();
    std::vector<FontSpec> specs = fonts;
    FontSpec label{"__sheet_label", "DejaVu Sans", 12};
    specs.push_back(label);
    Fonts measure(specs);
    TTF_Font* lf = measure.get(label.name, 12);
    auto label_w = [&](const std::string& s) {
        // Without a label font each byte counts as 7 pixels, so "bird [2]" is taken as 56 wide;
        // with one, TTF_SizeUTF8 overwrites the guess.
        int w = int(s.size()) * 7, h = 0;
        if (lf) TTF_SizeUTF8(lf, s.c_str(), &w, &h);
        return w;
    };
    struct Cell { const Sprite* s; int frame; std::string label; };
    std::vector<Cell> cells;
    std::vector<SheetBox> boxes;
    // Wide enough for two boxes of 1200 with a gap at both edges and one between them: 2400 + 30 =
    // 2430.
    const int pad = 10, label_h = 18, sheet_w = 2 * 1200 + 3 * pad;
    // sprites first, backdrops after them; each group by name, so that frames sit together
    std::vector<std::string> names = store.names();
    std::stable_partition(names.begin(), names.end(), [&](const std::string& n) { return !store.find(n)->is_background; });
    for (const auto& n : names) {
        const Sprite* s = store.find(n);
        // A sprite without files still gets one cell, with its checker and origin mark.
        for (int f = 0; f < std::max(1, int(s->files.size())); ++f) {
            std::string l = s->files.size() > 1 ? n + " [" + std::to_string(f) + "]" : n;
            // Boxes and cells are filled in step, because the place the layout gives box i is
            // where cell i is drawn.
            boxes.push_back({std::max(s->width, label_w(l)), s->height + label_h});
            cells.push_back({s, f, l});
        }
    }
    // the art outgrew one surface long ago: it goes on as many pages as it needs
    const SheetLayout layout = layout_sheet(boxes, sheet_w, kSheetPageMaxHeight, pad);
    const int pages = std::max(1, int(layout.page_h.size()));
    if (written) written->clear();
    // Runs on from page to page, which relies on the places coming in page order.
    size_t next = 0;
    for (int page = 0; page < pages; ++page) {
        // With no sprites at all, one empty page 64 pixels high is still written.
        const int page_h = layout.page_h.empty() ? 64 : std::max(64, layout.page_h[size_t(page)]);
        auto off = make_software(layout.page_w, page_h, specs, error);
        if (!off) return false;
        SdlCanvas& cv = off->sdl_canvas();
        View v;
        v.w = layout.page_w;
        v.h = page_h;
        cv.begin(v, Color{96, 100, 108});
        SDL_Renderer* r = off->renderer();
        for (; next < cells.size() && layout.places[next].page == page; ++next) {
            const Cell& c = cells[next];
            const int cx0 = layout.places[next].x, cy0 = layout.places[next].y;
            // a checker behind the frame shows its extent and its transparency
            const int q = 8;
            // The checker goes straight to the renderer in page pixels, the sprite through the
            // canvas in room pixels; they line up only while one room pixel is one page pixel.
            for (int cy = 0; cy < c.s->height; cy += q)
                for (int cx = 0; cx < c.s->width; cx += q) {
                    bool dark = ((cx / q) + (cy / q)) % 2 != 0;
                    SDL_SetRenderDrawColor(r, dark ? 150 : 185, dark ? 150 : 185, dark ? 156 : 191, 255);
                    // The last squares are cut to the frame: at a width of 20 the third column is
                    // 4 wide.
                    SDL_Rect sq{cx0 + cx, cy0 + cy, std::min(q, c.s->width - cx), std::min(q, c.s->height - cy)};
                    SDL_RenderFillRect(r, &sq);
                }
            // Adding the origin puts the picture's top left corner at (cx0, cy0).
            cv.sprite(*c.s, c.frame, cx0 + c.s->origin_x, cy0 + c.s->origin_y, 1, 1, 0, c_white, 1);
            // the origin
            cv.set_color(Color{255, 0, 255});
            cv.set_alpha(1);
            cv.line(cx0 + c.s->origin_x - 4, cy0 + c.s->origin_y, cx0 + c.s->origin_x + 4, cy0 + c.s->origin_y, 1);
            cv.line(cx0 + c.s->origin_x, cy0 + c.s->origin_y - 4, cx0 + c.s->origin_x, cy0 + c.s->origin_y + 4, 1);
            cv.set_color(c_white);
            cv.set_font(label.name);
            cv.set_halign(HAlign::Left);
            cv.set_valign(VAlign::Top);
            cv.text(cx0, cy0 + c.s->height + 2, c.label, 1, 1, 0, -1, -1);
        }
        cv.end();
        const std::string file = sheet_page_path(path, page);
        if (!off->save_png(file, error)) return false;
        if (written) written->push_back(file);
    }
    return true;
}

}  // namespace eng::sdl
