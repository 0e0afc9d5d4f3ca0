// Rasterizing SVG art with SDL_image, with the file text kept in memory and an optional
// cache of finished rasters on disk.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

namespace eng {
class Sprite;
}

namespace eng::sdl {

// Rasterizes an SVG file at exactly w x h pixels into a new RGBA32 surface (caller frees it).
// Null with a message on failure.
SDL_Surface* rasterize_svg(const std::string& path, int w, int h, std::string& error);
// The rectangle (x, y, vw, vh) of the file's own coordinates at exactly w x h pixels: only that piece
// of the picture is rasterized (surroundings are drawn as such pieces).
SDL_Surface* rasterize_svg_region(const std::string& path, double x, double y, double vw, double vh, int w, int h,
                                  std::string& error);
// The same for one frame of a sprite (frame index wraps); a piece of a picture (Sprite::is_region)
// is rasterized from its rectangle.
SDL_Surface* rasterize_frame(const Sprite& s, int frame, int w, int h, std::string& error);
// Rows [row0, row0 + rows) of what rasterize_frame makes at w x h, as a w x rows surface (where
// there are no threads a big raster is made in such bands, one between two frames each): for a
// scene with surroundings, a piece of a picture, or a picture whose own box has the raster's
// shape (rasterizes_in_rows says which). Null with a message for others.
bool rasterizes_in_rows(const Sprite& s, int frame, int w, int h);
SDL_Surface* rasterize_frame_rows(const Sprite& s, int frame, int w, int h, int row0, int rows, std::string& error);

// The on-disk raster cache ($XDG_CACHE_HOME/grimbeak/raster or ~/.cache/grimbeak/raster), keyed by
// the file's content and the raster size. Off by default; an empty folder turns it off again.
void set_raster_cache_dir(const std::string& dir);
std::string default_raster_cache_dir();

// The on-disk cache of collision shapes ($XDG_CACHE_HOME/grimbeak/masks or ~/.cache/grimbeak/masks):
// one bit per pixel, keyed by the file's content and the size, so that a later run builds its masks
// without rasterizing. Off by default (an empty folder); the game turns it on.
void set_mask_cache_dir(const std::string& dir);
std::string default_mask_cache_dir();
// Shapes made at build time with the art (`grimbeak_shapes`), in the same form: read first, never
// written, so a first run costs what a later one does. Empty (the default) turns them off.
void set_shipped_mask_dir(const std::string& dir);
// The first of `<assets>/masks` and `masks` beside the program that exists, else empty.
std::string find_shipped_mask_dir(const std::string& assets);

// Time spent rasterizing so far (for measurements), in seconds, and the number of rasters made.
struct RasterStats { double seconds = 0; long rasterized = 0, from_disk = 0; };
RasterStats raster_stats();

}  // namespace eng::sdl
