/*
 * While enabled, appends to one shared in-memory buffer; a full 1000 lines first loses its oldest
 * 500.
 */
#include "engine/log.h"
#include <cstdio>

namespace eng {

Log& Log::get() {
    static Log log;
    return log;
}

void Log::line(const std::string& s) {
    if (!enabled_) return;
    if (lines_.size() >= 1000) lines_.erase(lines_.begin(), lines_.begin() + 500);
    lines_.push_back(s);
    if (stderr_) std::fprintf(stderr, "%s\n", s.c_str());
}

}  // namespace eng
