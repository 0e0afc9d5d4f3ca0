// Finding a font file by family through fontconfig (the desktop; the browser build looks in its
// bundle instead, engine/web/font_file.cpp).
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>

#include "engine/sdl/fonts.h"

namespace eng::sdl {

namespace {

// Working on a by-value copy leaves the caller's family name as it was.
std::string lower(std::string s) {
    // std::tolower needs a value that fits an unsigned char, so the cast keeps bytes above 127
    // valid.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string find_font_file(const std::string& family, bool bold, bool& exact) {
    exact = false;
    if (!FcInit()) return "";
    std::string query = family + (bold ? ":weight=bold" : "");
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(query.c_str()));
    if (!pat) return "";
    // The match needs both substitutions first: they apply the configured aliases and fill in what
    // the pattern leaves open.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    std::string file;
    if (match) {
        FcChar8* f = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f) file = reinterpret_cast<const char*>(f);
        std::string want = lower(family);
        FcChar8* fam = nullptr;
        // A font can carry several family names, so each is compared, ignoring case. A substitute
        // leaves `exact` false while its file is still returned.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
            if (fam && lower(reinterpret_cast<const char*>(fam)) == want) exact = true;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return file;
}

}  // namespace eng::sdl
