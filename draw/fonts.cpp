#include "draw/fonts.h"

namespace grimbeak {

std::vector<eng::sdl::FontSpec> game_fonts() {
    return {
        {"fntTimer", "Comic Neue", 34, true},     // clock, banners, food guide (level rooms, 1200 wide)
        {"fntMenu", "Leckerli One", 26, false},   // menus and the level select (600 wide)
        {"fntCredits", "Dosis", 15, true},        // the credits
        {"fntNotice", "Comic Neue", 13, true},    // small notices in the menus
        {"fntStory", "Comic Neue", 30, true},     // story captions (1200 wide)
    };
}

}  // namespace grimbeak
