// svg_render: rasterize one SVG file to a PNG of exactly SIZE x SIZE pixels with the loader the game uses
// (SDL_image's nanosvg); the build renders the desktop icons with it.
//   svg_render IN.svg SIZE OUT.png
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) { std::fprintf(stderr, "usage: svg_render IN.svg SIZE OUT.png\n"); return 2; }
    char* end = nullptr;
    long size = std::strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || size < 1 || size > 4096) {
        std::fprintf(stderr, "svg_render: SIZE must be 1 to 4096 pixels, not '%s'\n", argv[2]);
        return 2;
    }
    SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
    if (!rw) { std::fprintf(stderr, "svg_render: cannot read %s: %s\n", argv[1], SDL_GetError()); return 1; }
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, int(size), int(size));
    SDL_RWclose(rw);
    if (!s) { std::fprintf(stderr, "svg_render: %s: %s\n", argv[1], IMG_GetError()); return 1; }
    int rc = 0;
    if (s->w != size || s->h != size) {
        std::fprintf(stderr, "svg_render: %s is not square (came out %dx%d)\n", argv[1], s->w, s->h);
        rc = 1;
    } else if (IMG_SavePNG(s, argv[3]) != 0) {
        std::fprintf(stderr, "svg_render: cannot write %s: %s\n", argv[3], IMG_GetError());
        rc = 1;
    }
    SDL_FreeSurface(s);
    return rc;
}
