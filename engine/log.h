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

}  // namespace eng
