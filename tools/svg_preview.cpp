// svg_preview: rasterize SVG files with the same loader the game uses (SDL_image's
// nanosvg) and lay them out on one PNG, each labelled with its file name.
//   svg_preview OUT.png SCALE file1.svg [file2.svg ...]
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <algorithm>

// Asks fontconfig for the file of DejaVu Sans, or its nearest match where that font is not
// installed. The format ends without a newline, so the output serves as a path as it stands. The
// result is empty if the pipe cannot be opened; main leaves out the labels when no font opens.
static std::string find_font() {
    FILE* p = popen("fc-match -f '%{file}' 'DejaVu Sans'", "r");
    if (!p) return {};
    char buf[512] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, p);
    pclose(p);
    return std::string(buf, n);
}

int main(int argc, char** argv) {
    if (argc < 4) { std::fprintf(stderr, "usage: svg_preview OUT.png SCALE files...\n"); return 2; }
    double scale = std::atof(argv[2]);
    SDL_Init(0); IMG_Init(IMG_INIT_PNG); TTF_Init();
    TTF_Font* font = TTF_OpenFont(find_font().c_str(), 12);
    std::vector<SDL_Surface*> imgs; std::vector<std::string> names;
    for (int i = 3; i < argc; ++i) {
        SDL_RWops* rw = SDL_RWFromFile(argv[i], "rb");
        SDL_Surface* probe = rw ? IMG_LoadSVG_RW(rw) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!probe) { std::fprintf(stderr, "%s: %s\n", argv[i], IMG_GetError()); continue; }
        // The first load only tells the drawing's own size; rasterizing again at the scaled size
        // keeps edges sharp where stretching pixels would blur them. Adding 0.5 rounds to nearest:
        // 33 pixels at scale 1.5 give 49.5, so 50.
        int w = int(probe->w * scale + 0.5), h = int(probe->h * scale + 0.5);
        SDL_FreeSurface(probe);
        rw = SDL_RWFromFile(argv[i], "rb");
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
        if (!s) { std::fprintf(stderr, "%s: %s\n", argv[i], IMG_GetError()); continue; }
        imgs.push_back(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
        SDL_FreeSurface(s);
        // Pushed together with the image, so names[i] belongs to imgs[i] even when failed files
        // are skipped. Without a slash, npos + 1 wraps to 0 and keeps the whole argument.
        std::string n = argv[i]; names.push_back(n.substr(n.find_last_of('/') + 1));
    }
    const int pad = 8, label = 16, maxw = 1600;
    int x = pad, y = pad, rowh = 0, W = 0;
    std::vector<SDL_Rect> at;
    for (auto* s : imgs) {
        int cw = std::max(s->w, 60);
        // At x 1500 a 100-wide image would reach 1608 with its margin, so it wraps. The x > pad
        // test stops an over-wide image from leaving an empty row before it.
        if (x + cw + pad > maxw && x > pad) { x = pad; y += rowh + label + pad; rowh = 0; }
        at.push_back({x, y, s->w, s->h});
        x += cw + pad; rowh = std::max(rowh, s->h); W = std::max(W, x);
    }
    int H = y + rowh + label + pad;
    // With no images W is 0 and H is 32; the minimum of 64 still gives a valid surface.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(W, 64), std::max(H, 64), 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 200, 200, 210, 255));
    for (size_t i = 0; i < imgs.size(); ++i) {
        // checker behind each image so transparency is visible
        for (int cy = 0; cy < at[i].h; cy += 8)
            for (int cx = 0; cx < at[i].w; cx += 8) {
                // Tiles are cut at the image's edge: a width of 20 gives 8, 8 and 4.
                SDL_Rect r{at[i].x + cx, at[i].y + cy, std::min(8, at[i].w - cx), std::min(8, at[i].h - cy)};
                bool d = ((cx / 8) + (cy / 8)) % 2;
                SDL_FillRect(out, &r, d ? SDL_MapRGBA(out->format, 235, 235, 235, 255) : SDL_MapRGBA(out->format, 250, 250, 250, 255));
            }
        SDL_SetSurfaceBlendMode(imgs[i], SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(imgs[i], nullptr, out, &at[i]);
        if (font) {
            SDL_Surface* t = TTF_RenderUTF8_Blended(font, names[i].c_str(), SDL_Color{0, 0, 0, 255});
            if (t) { SDL_Rect r{at[i].x, at[i].y + at[i].h + 2, t->w, t->h}; SDL_BlitSurface(t, nullptr, out, &r); SDL_FreeSurface(t); }
        }
    }
    IMG_SavePNG(out, argv[1]);
    std::printf("wrote %s (%d images)\n", argv[1], int(imgs.size()));
    return 0;
}
