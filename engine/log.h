// The debug log: informational lines only, off unless asked for.
#pragma once
#include <string>
#include <vector>

namespace eng {

class Log {
public:
    static Log& get();
    void enable(bool on) { enabled_ = on; }
    void to_stderr(bool on) { stderr_ = on; }
    bool enabled() const { return enabled_; }
    void line(const std::string& s);
    // Lines kept in memory (the newest 1000) so tests can read them.
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    bool enabled_ = false, stderr_ = false;
    std::vector<std::string> lines_;
};

inline void debug_log(const std::string& s) { Log::get().line(s); }

// What the frames spend their time on, for the figures: a piece of work worth naming (a raster,
// a band of one, a line of text, a room built, a file read) with its milliseconds, noted where it
// is done, on any thread. The newest 64 are kept until taken.
struct WorkNote {
    std::string what;
    double ms = 0;
};
void note_work(std::string what, double ms);
std::vector<WorkNote> take_work_notes();

}  // namespace eng
