// Finding a font file in the browser build: the fonts are copied from the Debian font packages
// into the bundle at build time, with an index of "family|bold|file" lines (there is no
// fontconfig in the browser). The bundle sits at /fonts in the page; the node runner reads the
// build folder's copy directly.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sdl/fonts.h"

#ifndef GRIMBEAK_WEB_FONT_DIR
#define GRIMBEAK_WEB_FONT_DIR "/fonts"
#endif

namespace eng::sdl {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Entry {
    std::string family, file;
    bool bold = false;
};

const std::vector<Entry>& bundle() {
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> out;
        for (std::string dir : {std::string("/fonts"), std::string(GRIMBEAK_WEB_FONT_DIR)}) {
            std::ifstream in(dir + "/index.txt");
            std::string line;
            while (std::getline(in, line)) {
                size_t a = line.find('|'), b = a == std::string::npos ? a : line.find('|', a + 1);
                if (b == std::string::npos) continue;
                out.push_back(Entry{lower(line.substr(0, a)), dir + "/" + line.substr(b + 1), line.substr(a + 1, b - a - 1) == "1"});
            }
            if (!out.empty()) break;
        }
        return out;
    }();
    return entries;
}

}  // namespace

std::string find_font_file(const std::string& family, bool bold, bool& exact) {
    exact = false;
    const auto& all = bundle();
    if (all.empty()) return "";
    std::string want = lower(family);
    const Entry* best = nullptr;
    for (const Entry& e : all) {
        if (e.family != want) continue;
        if (!best || (e.bold == bold && best->bold != bold)) best = &e;
    }
    if (best) {
        exact = true;
        return best->file;
    }
    return all.front().file;  // any family not in the bundle (the fallback "sans-serif") gets the first font
}

}  // namespace eng::sdl
