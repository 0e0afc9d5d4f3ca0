/*
 * Turns the text of an input script into a list of timed events, line by line. The file reader
 * only fetches the text and hands it to the parser, so both routes share the same checks and
 * messages. The first bad line ends the parse with an empty list; a complete list is sorted by
 * step before it is returned.
 */
#include "game/script.h"

#include <algorithm>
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
        // Thirteen digits hold the limit of 1000000000000 and keep stoll from overflowing;
        // 9999999999999 passes here and is refused by the comparison below. A sign is no digit, so
        // -1 fails too.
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
        // A trailing word fails the line, so a # remark works only on a line of its own: "10 press
        // left # go" is refused.
        if (in >> extra) return fail("unexpected '" + extra + "'");
        out.push_back(ev);
    }
    // Lines may come in any order. Events sharing a step keep their file order, so a press written
    // before a release on step 5 stays before it.
    std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.step < b.step; });
    return true;
}

bool read_script_file(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
    // a pipe or device may hold a script too, read up to the same bound as a file
    std::string text, why;
    // A failed read leaves out as the caller passed it, while a failed parse empties it.
    if (!eng::read_whole_file(path, kMaxScriptBytes, text, &why, false)) {
        error = "cannot read input script " + path + ": " + why;
        return false;
    }
    return parse_script(text, path, out, error);
}

}  // namespace grimbeak
