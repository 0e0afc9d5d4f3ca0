/*
 * Keeps two bounded in-memory lists, debug lines and timed work notes, which drop their oldest
 * entries in blocks when full.
 */
#include "engine/log.h"
#include <cstdio>
#include <mutex>
#include <utility>

namespace eng {

Log& Log::get() {
    static Log log;
    return log;
}

void Log::line(const std::string& s) {
    if (!enabled_) return;
    // Dropping 500 at once spares shifting the whole vector for each new line.
    if (lines_.size() >= 1000) lines_.erase(lines_.begin(), lines_.begin() + 500);
    lines_.push_back(s);
    if (stderr_) std::fprintf(stderr, "%s\n", s.c_str());
}

namespace {
std::mutex& notes_mutex() {
    static std::mutex m;
    return m;
}
std::vector<WorkNote>& notes() {
    static std::vector<WorkNote> n;
    return n;
}
}  // namespace

void note_work(std::string what, double ms) {
    std::lock_guard<std::mutex> lock(notes_mutex());
    auto& n = notes();
    if (n.size() >= 64) n.erase(n.begin(), n.begin() + 32);
    n.push_back(WorkNote{std::move(what), ms});
}

std::vector<WorkNote> take_work_notes() {
    std::lock_guard<std::mutex> lock(notes_mutex());
    // Swaps in an empty list under the lock, so a note is handed out once.
    return std::exchange(notes(), {});
}

}  // namespace eng
