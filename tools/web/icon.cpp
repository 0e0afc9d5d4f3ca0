// web_icon IN.svg OUT.png SIZE [PAD_PERCENT RRGGBB]: rasterizes the game icon for the site with the
// game's own SVG loader. With a padding, the art sits that much inside a square of the given colour
// (the "maskable" icon a phone may crop to a circle or a rounded square).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/sdl/svg.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: web_icon IN.svg OUT.png SIZE [PAD_PERCENT RRGGBB]\n");
        return 2;
    }
    int size = std::atoi(argv[3]);
    int pad = argc == 6 ? std::atoi(argv[4]) : 0;
    if (size < 16 || size > 4096 || pad < 0 || pad > 40) {
        std::fprintf(stderr, "web_icon: bad size or padding\n");
        return 2;
    }
    int inner = size - 2 * (size * pad / 100);
    std::string err;
    SDL_Surface* art = eng::sdl::rasterize_svg(argv[1], inner, inner, err);
    if (!art) {
        std::fprintf(stderr, "web_icon: %s: %s\n", argv[1], err.c_str());
        return 1;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return 1;
    unsigned long rgb = argc == 6 ? std::strtoul(argv[5], nullptr, 16) : 0;
    SDL_FillRect(out, nullptr, argc == 6 ? SDL_MapRGBA(out->format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255)
                                         : SDL_MapRGBA(out->format, 0, 0, 0, 0));
    SDL_Rect at{(size - inner) / 2, (size - inner) / 2, inner, inner};
    SDL_SetSurfaceBlendMode(art, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(art, nullptr, out, &at);
    int rc = IMG_SavePNG(out, argv[2]) == 0 ? 0 : 1;
    if (rc) std::fprintf(stderr, "web_icon: cannot write %s: %s\n", argv[2], IMG_GetError());
    SDL_FreeSurface(art);
    SDL_FreeSurface(out);
    return rc;
}
