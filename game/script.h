// Input scripts for the headless runner: one timed event per line (see the README).
#pragma once
#include <string>
#include <vector>

#include "engine/input.h"

namespace grimbeak {

struct ScriptEvent {
    long step;
    enum Kind { Press, Release, Tilt, TouchDown, TouchMove, TouchUp } kind;
    eng::Key key = eng::Key::Up;
    double a = 0, b = 0;
};

// The largest step number a script or the command line takes: a run of this many steps would
// last years, and one more still fits every counter.
inline constexpr long long kMaxScriptStep = 1000000000000LL;
// A script is a few kilobytes; this bounds what a wrong file (a device, a huge log) costs.
inline constexpr size_t kMaxScriptBytes = size_t(16) << 20;

// Parses a script's text into events sorted by step (stable). False with one line naming the
// file, the line and the problem.
bool parse_script(const std::string& text, const std::string& name, std::vector<ScriptEvent>& out, std::string& error);
// Reads a script file (a plain file or a pipe, up to kMaxScriptBytes) and parses it.
bool read_script_file(const std::string& path, std::vector<ScriptEvent>& out, std::string& error);

}  // namespace grimbeak
