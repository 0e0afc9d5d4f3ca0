/*
 * Turns a game font name and pixel size into an open SDL_ttf font. A name maps to an index, the
 * index to a face whose file is looked up once, and face plus size to a handle kept in open_. When
 * a face has no usable file, get() retries with the extra sans-serif face stored after the game's
 * own.
 */
#include "engine/sdl/fonts.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include "engine/log.h"

namespace eng::sdl {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool ttf_ready() {
    if (TTF_WasInit() > 0) return true;
    return TTF_Init() == 0;
}

}  // namespace

// Stops at the first font whose family has no exact match; a substitute file counts as missing and
// is named in the error.
bool check_fonts(const std::vector<FontSpec>& fonts, std::string& error) {
    for (const auto& f : fonts) {
        bool exact = false;
        std::string file = find_font_file(f.family, f.bold, exact);
        if (file.empty() || !exact) {
            error = "font " + f.name + ": family \"" + f.family + "\" is not installed" +
                    (file.empty() ? "" : " (fontconfig offers " + file + ")");
            return false;
        }
    }
    return true;
}

// An empty list gets one default spec, so index 0, the answer for unknown names, always exists.
// With duplicate names the first keeps the entry, as emplace does not overwrite.
Fonts::Fonts(std::vector<FontSpec> specs) : specs_(std::move(specs)) {
    if (specs_.empty()) specs_.push_back(FontSpec{"", "sans-serif", 16});
    faces_.resize(specs_.size() + 1);
    for (size_t i = 0; i < specs_.size(); ++i) by_name_.emplace(specs_[i].name, int(i));
    ttf_ready();
}

Fonts::~Fonts() {
    // After TTF_Quit the handles must not be closed any more.
    if (TTF_WasInit() > 0)
        for (auto& [k, f] : open_) TTF_CloseFont(f);
}

int Fonts::index_of(const std::string& name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? 0 : it->second;
}

const FontSpec& Fonts::spec(const std::string& name) const { return specs_[size_t(index_of(name))]; }

// Rounds to steps of 2 up to 80 and of 8 beyond: 41 gives 42, 83 gives 80, 84 gives 88. The result
// stays within 1..1024.
int Fonts::bucket_px(double px) {
    int p = std::max(1, int(std::lround(px)));
    if (p <= 40) return p;
    if (p <= 80) return (p + 1) / 2 * 2;
    return std::min(1024, (p + 4) / 8 * 8);
}

Fonts::Face& Fonts::face(int index) {
    Face& f = faces_[size_t(index)];
    if (f.resolved) return f;
    f.resolved = true;
    bool fallback = size_t(index) == specs_.size();
    std::string family = fallback ? "sans-serif" : specs_[size_t(index)].family;
    bool bold = !fallback && specs_[size_t(index)].bold;
    bool exact = false;
    f.file = find_font_file(family, bold, exact);
    if (!fallback && !exact) debug_log("font " + specs_[size_t(index)].name + ": \"" + family + "\" not found, using " + f.file);
    if (f.file.empty()) f.failed = true;
    if (bold) {
        // a family without a bold face gets a synthetic one
        std::string l = lower(f.file);
        f.synth_bold = l.find("bold") == std::string::npos && l.find("black") == std::string::npos &&
                       l.find("heavy") == std::string::npos;
    }
    return f;
}

// The cache owns the returned font: a later call may close it, so don't keep the pointer.
TTF_Font* Fonts::get(const std::string& name, int px) {
    if (!ttf_ready()) return nullptr;
    int index = index_of(name);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) index = int(specs_.size());  // the fallback face
        Face& f = face(index);
        if (f.failed) continue;
        // The size takes the low 20 bits, so px must stay below 1048576 for keys to be distinct.
        long long key = (long long)index << 20 | px;
        auto it = open_.find(key);
        if (it != open_.end()) return it->second;
        if (open_.size() > 96) {
            for (auto& [k, font] : open_) TTF_CloseFont(font);
            open_.clear();
        }
        const auto t0 = std::chrono::steady_clock::now();
        TTF_Font* font = TTF_OpenFont(f.file.c_str(), px);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms >= 1) note_work("font " + f.file.substr(f.file.rfind('/') + 1) + " " + std::to_string(px) + " px", ms);
        if (!font) {
            debug_log("cannot open font " + f.file + ": " + TTF_GetError());
            // One failed open rules the face out for every size from then on.
            f.failed = true;
            continue;
        }
        if (f.synth_bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        open_.emplace(key, font);
        return font;
    }
    return nullptr;
}

}  // namespace eng::sdl
