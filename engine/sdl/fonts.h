// Game fonts found by family through fontconfig and opened with SDL_ttf at the pixel sizes the
// output needs.
#pragma once
#include <SDL_ttf.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sdl/frontend.h"

namespace eng::sdl {

// The font file fontconfig picks for a family; `exact` tells whether it really is that family
// (fontconfig always answers with something). Empty when fontconfig finds nothing at all.
std::string find_font_file(const std::string& family, bool bold, bool& exact);

class Fonts {
public:
    explicit Fonts(std::vector<FontSpec> specs);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The spec for a game font name: unknown names and "" give the first font (or a default).
    const FontSpec& spec(const std::string& name) const;
    // The font for a name at a pixel size; a font that fails to open falls back to the system's
    // sans-serif. Null when no font at all can be opened.
    TTF_Font* get(const std::string& name, int px);
    // Pixel sizes are bucketed above 40 px so that scaling text does not open a font per size.
    static int bucket_px(double px);
    int index_of(const std::string& name) const;

private:
    struct Face {
        std::string file;
        bool resolved = false, failed = false, synth_bold = false;
    };
    Face& face(int index);

    std::vector<FontSpec> specs_;
    std::vector<Face> faces_;  // one per game font, plus the fallback last
    std::unordered_map<std::string, int> by_name_;
    std::unordered_map<long long, TTF_Font*> open_;
};

}  // namespace eng::sdl
