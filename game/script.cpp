#include "game/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "engine/ini.h"

namespace grimbeak {

namespace {
// Touches are room pixels; anything this far out is a typing slip.
constexpr double kMaxTouch = 100000;

// A number in a script: decimal, finite, within [lo, hi].
bool number(std::istringstream& in, double lo, double hi, double& out) {
    std::string t;
    if (!(in >> t)) return false;
    double v = 0;
    if (!eng::parse_decimal(t, v) || v < lo || v > hi) return false;
    out = v;
    return true;
}
}  // namespace

bool parse_script(const std::string& text, const std::string& name, std::vector<ScriptEvent>& out, std::string& error) {
    std::istringstream f(text);
    out.clear();
    std::string line;
    long lineno = 0;
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(lineno) + ": " + why;
        out.clear();
        return false;
    };
    while (std::getline(f, line)) {
        ++lineno;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream in(line);
        std::string step_s, verb;
        if (!(in >> step_s) || step_s[0] == '#') continue;
        const std::string range = "a line starts with a step number from 0 to " + std::to_string(kMaxScriptStep);
        bool digits = step_s.size() <= 13;
        for (char c : step_s) digits = digits && c >= '0' && c <= '9';
        if (!digits || std::stoll(step_s) > kMaxScriptStep) return fail(range + ", not '" + step_s + "'");
        ScriptEvent ev{long(std::stoll(step_s)), ScriptEvent::Press};
        if (!(in >> verb)) return fail("missing event after the step number");
        if (verb == "press" || verb == "release") {
            std::string k;
            if (!(in >> k) || !eng::key_from_name(k, ev.key)) return fail("unknown key '" + k + "' (left, right, up, down, backspace, confirm, cancel)");
            ev.kind = verb == "press" ? ScriptEvent::Press : ScriptEvent::Release;
        } else if (verb == "tilt") {
            if (!number(in, -1, 1, ev.a)) return fail("tilt needs a number from -1 to 1");
            ev.kind = ScriptEvent::Tilt;
        } else if (verb == "touch-down" || verb == "touch-move" || verb == "touch-up") {
            if (!number(in, -kMaxTouch, kMaxTouch, ev.a) || !number(in, -kMaxTouch, kMaxTouch, ev.b))
                return fail(verb + " needs X Y (room pixels)");
            ev.kind = verb == "touch-down" ? ScriptEvent::TouchDown : verb == "touch-move" ? ScriptEvent::TouchMove : ScriptEvent::TouchUp;
        } else {
            return fail("unknown event '" + verb + "'");
        }
        std::string extra;
        if (in >> extra) return fail("unexpected '" + extra + "'");
        out.push_back(ev);
    }
    std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.step < b.step; });
    return true;
}

bool read_script_file(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = why;
        return false;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("cannot read input script " + path + ": " + std::strerror(errno));
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail("cannot read input script " + path + ": it is a folder");
    }
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int keep = errno;
            ::close(fd);
            return fail("cannot read input script " + path + ": " + std::strerror(keep));
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
        if (text.size() > kMaxScriptBytes) {
            ::close(fd);
            return fail("input script " + path + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
        }
    }
    ::close(fd);
    return parse_script(text, path, out, error);
}

}  // namespace grimbeak
