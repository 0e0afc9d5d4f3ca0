// The command line: long options (--opt VALUE or --opt=VALUE), read into Options. The parser
// returns instead of exiting, so that tests can run it in-process.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/script.h"

namespace grimbeak {

struct Options {
    bool headless = false, autoplay = false, log = false, fullscreen = false, seeded = false;
    uint64_t seed = 0;
    std::string room, until_room, save_dir, input_file, trace_file, sprite_sheet, assets;
    long steps = -1;
    int trace_every = 1;
    int display_w = 1200, display_h = 640;
    bool display_given = false;  // --display: the window opens at exactly that size
    long draw_pixels = 1920L * 1080L;  // --draw-size: the most pixels a frame is drawn at before it is scaled up
    std::vector<std::pair<long, std::string>> screenshots;
    std::vector<ScriptEvent> script;  // read while parsing, so a bad one is refused at once
};

// What the game does after the command line has been read.
enum class Parsed { Run, Exit0, Exit2 };

// Reads argv into `o`. Run: go on. Exit0: --help or --version, whose text is in `text` (for
// stdout). Exit2: a bad command line, with one line naming the problem in `text` (for stderr,
// already starting "grimbeak: ").
Parsed parse_command_line(int argc, char** argv, Options& o, std::string& text);

// The version the game calls itself (--version, the package).
const char* game_version();

}  // namespace grimbeak
