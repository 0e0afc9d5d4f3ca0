/*
 * Turns argv into an Options, or into a text to print and a way to exit. The parser asks
 * getopt_long for one option at a time and hands each to a switch that checks its value and stores
 * it. A check that fails on the way throws, and the parser catches that and makes one line of text
 * from it, so the helpers need no error returns. getopt keeps its position in globals, so two
 * parses must not run at the same time.
 */
#include "game/command_line.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

#ifndef GRIMBEAK_VERSION
// Stands in when the build defines no version. A build that does must give a quoted string, since
// game_version returns it as a const char*.
#define GRIMBEAK_VERSION "0"
#endif

namespace grimbeak {

const char* game_version() { return GRIMBEAK_VERSION; }

namespace {

// The ranges in this text are written by hand, so a limit changed in parse_display, kMaxSteps or
// apply has to be changed here too.
const char* kHelp =
    "usage: grimbeak [OPTION]...\n"
    "Grimbeak, an arcade game of timed eating contests. Without options it opens a window.\n"
    "Options take their value as --opt VALUE or --opt=VALUE.\n"
    "\n"
    "  --headless             run without window or sound, as fast as possible; print a summary\n"
    "  --seed N               seed the random numbers (0 to 2^63-1): same seed, same game\n"
    "  --room NAME            start in that room (e.g. rmEagle) instead of the start-up room\n"
    "  --steps N              stop after N steps (0 to 10^12)\n"
    "  --until-room NAME      stop as soon as that room has been entered\n"
    "  --save-dir DIR         keep Grimbeak.ini and Settings.ini in DIR\n"
    "  --input FILE           play a script of timed input (a file or a pipe, at most 16 MiB)\n"
    "  --autoplay             a built-in player steers the chicken\n"
    "  --trace FILE           write a JSON Lines trace of the steps\n"
    "  --trace-every K        trace every K-th step only (1 to 2^31-1)\n"
    "  --screenshot STEP:FILE.png\n"
    "                         render that step's frame to a PNG (repeatable; needs no display)\n"
    "  --sprite-sheet FILE.png\n"
    "                         render every sprite and frame, labelled, and exit\n"
    "  --display WxH          the window size in pixels, each 64 to 8192, exactly (without it the\n"
    "                         window reopens as it was closed, or at 1200x640 fitted to the screen)\n"
    "  --draw-size WxH        draw frames at most that many pixels (W times H, each 64 to 8192) and\n"
    "                         scale them up to a larger window; 1920x1080 by default\n"
    "  --fullscreen           start fullscreen\n"
    "  --log                  write the debug log to standard error\n"
    "  --assets DIR           read the art from DIR\n"
    "  -h, --help             print this help and exit\n"
    "  -V, --version          print the version and exit\n"
    "\n"
    "Exit status: 0 normal end; 1 the game cannot start (art, fonts, display);\n"
    "2 a bad command line or input script, or an output that cannot be written.\n";

// A refused command line: its one line travels up to the parser's caller.
struct Refused {
    std::string line;
};

// Never returns, so the code after a failed check can rely on the check having held.
[[noreturn]] void refuse(const std::string& msg) { throw Refused{msg}; }

// A whole number in [min, max], written as plain decimal digits (an optional leading minus):
// no spaces, signs, fractions or junk, nothing that would wrap or narrow.
long long parse_whole(const std::string& opt, const std::string& v, long long min, long long max) {
    auto no = [&] {
        refuse(opt + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", not '" + v + "'");
    };
    // An empty value, or a minus alone, leaves no digit to read and is refused on the next line.
    size_t i = v.size() > 0 && v[0] == '-' ? 1 : 0;
    if (i >= v.size()) no();
    // strtoll by itself would skip leading spaces and accept a plus sign, so the characters are
    // checked before it runs.
    for (size_t k = i; k < v.size(); ++k)
        if (v[k] < '0' || v[k] > '9') no();
    // strtoll sets errno on overflow but does not clear it on success; an old ERANGE left there
    // would refuse a good number.
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 10);
    // With a min of 0, "-5" passes the digit check and is refused here by the range.
    if (errno == ERANGE || *end != '\0' || n < min || n > max) no();
    return n;
}

// A value that names a file, a folder or a room cannot be empty.
std::string need_name(const std::string& opt, const std::string& v) {
    if (v.empty()) refuse(opt + " needs a non-empty value");
    return v;
}

// An output file must be creatable: its folder exists and is a folder we may write in.
void check_output(const std::string& opt, const std::string& file) {
    if (file.empty()) refuse(opt + " needs a file name");
    std::string folder = ".";
    // "shots/a.png" gives "shots", "/a.png" gives "/", and a bare "a.png" keeps the current
    // folder.
    if (size_t slash = file.rfind('/'); slash != std::string::npos) folder = slash == 0 ? "/" : file.substr(0, slash);
    struct stat st{};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) refuse(opt + ": cannot write " + file + " (no folder " + folder + ")");
    if (::access(folder.c_str(), W_OK) != 0) refuse(opt + ": cannot write " + file + " (folder " + folder + " is not writable)");
    // A failing stat is fine here, as the file need not exist yet. An existing plain file is
    // accepted too, and nothing is created by the check.
    if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) refuse(opt + ": cannot write " + file + " (it is a folder)");
}

// WxH, both whole numbers from 64 to 8192, and nothing else.
bool parse_display(const std::string& v, int& w, int& h) {
    // Splits at the first x: "1200x640" gives 1200 and 640, while in "64x64x64" the second part
    // still holds an x and fails the digit check.
    size_t x = v.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= v.size()) return false;
    auto num = [](const std::string& s, int& out) {
        // Five digits at most keep stoi from overflowing, which would throw something the parser
        // does not catch.
        if (s.empty() || s.size() > 5) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        out = std::stoi(s);
        return out >= 64 && out <= 8192;
    };
    return num(v.substr(0, x), w) && num(v.substr(x + 1), h);
}

// Bounds both --steps and the STEP of --screenshot, and follows the script limit when that
// changes.
constexpr long long kMaxSteps = kMaxScriptStep;

// Starting at 256 keeps these values clear of the characters getopt_long also returns: 'h', 'V',
// ':' and '?'.
enum Opt {
    kHeadless = 256, kAutoplay, kLog, kFullscreen, kSeed, kRoom, kSteps, kUntilRoom, kSaveDir, kInput,
    kTrace, kTraceEvery, kSpriteSheet, kAssets, kDisplay, kScreenshot, kDrawSize
};

// A new option needs a value in Opt, a row here and a case in apply. The null flag pointer makes
// getopt_long return the row's last field, and the all-null row ends the table.
const option kLong[] = {
    {"headless", no_argument, nullptr, kHeadless},       {"autoplay", no_argument, nullptr, kAutoplay},
    {"log", no_argument, nullptr, kLog},                 {"fullscreen", no_argument, nullptr, kFullscreen},
    {"seed", required_argument, nullptr, kSeed},         {"room", required_argument, nullptr, kRoom},
    {"steps", required_argument, nullptr, kSteps},       {"until-room", required_argument, nullptr, kUntilRoom},
    {"save-dir", required_argument, nullptr, kSaveDir},  {"input", required_argument, nullptr, kInput},
    {"trace", required_argument, nullptr, kTrace},       {"trace-every", required_argument, nullptr, kTraceEvery},
    {"sprite-sheet", required_argument, nullptr, kSpriteSheet}, {"assets", required_argument, nullptr, kAssets},
    {"display", required_argument, nullptr, kDisplay},   {"screenshot", required_argument, nullptr, kScreenshot},
    {"draw-size", required_argument, nullptr, kDrawSize},
    {"help", no_argument, nullptr, 'h'},                 {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0}};

// Gives messages the full name even when the player typed an abbreviation, which getopt_long
// accepts if it is unambiguous.
const char* long_name(int val) {
    for (const option& op : kLong)
        if (op.name && op.val == val) return op.name;
    return "?";
}

// An option given twice keeps its last value, except that screenshots add up.
void apply(Options& o, int c, const std::string& v) {
    const std::string a = std::string("--") + long_name(c);
    switch (c) {
        case kHeadless: o.headless = true; break;
        case kAutoplay: o.autoplay = true; break;
        case kLog: o.log = true; break;
        case kFullscreen: o.fullscreen = true; break;
        // seeded tells a given seed of 0 from no seed at all.
        case kSeed: o.seed = uint64_t(parse_whole(a, v, 0, std::numeric_limits<long long>::max())); o.seeded = true; break;
        case kRoom: o.room = need_name(a, v); break;
        case kSteps: o.steps = long(parse_whole(a, v, 0, kMaxSteps)); break;
        case kUntilRoom: o.until_room = need_name(a, v); break;
        case kSaveDir: o.save_dir = need_name(a, v); break;
        case kInput: o.input_file = need_name(a, v); break;
        case kTrace: o.trace_file = v; check_output(a, v); break;
        case kTraceEvery: o.trace_every = int(parse_whole(a, v, 1, std::numeric_limits<int>::max())); break;
        case kSpriteSheet: o.sprite_sheet = v; check_output(a, v); break;
        case kAssets: o.assets = need_name(a, v); break;
        case kDisplay:
            if (!parse_display(v, o.display_w, o.display_h)) refuse("--display needs WxH, each from 64 to 8192, not '" + v + "'");
            o.display_given = true;
            break;
        case kDrawSize: {
            int w = 0, h = 0;
            if (!parse_display(v, w, h)) refuse("--draw-size needs WxH, each from 64 to 8192, not '" + v + "'");
            // Only the product is kept, so 1920x1080 becomes a budget of 2073600 pixels and the
            // shape is forgotten.
            o.draw_pixels = long(w) * long(h);
            break;
        }
        case kScreenshot: {
            // The first colon splits, so "10:a:b.png" is step 10 and file "a:b.png". An empty STEP
            // gets past this test and is refused by parse_whole.
            size_t colon = v.find(':');
            if (colon == std::string::npos || colon + 1 >= v.size()) refuse("--screenshot needs STEP:FILE.png, not '" + v + "'");
            std::string file = v.substr(colon + 1);
            check_output(a, file);
            o.screenshots.push_back({long(parse_whole(a + " STEP", v.substr(0, colon), 0, kMaxSteps)), file});
            break;
        }
        default: break;
    }
}

}  // namespace

// Options are handled from left to right: --help ends the parse before later words are looked at,
// but a bad value before it is refused first. After a refusal, o may hold the options already
// accepted.
Parsed parse_command_line(int argc, char** argv, Options& o, std::string& text) {
    text.clear();
    opterr = 0;  // our own one-line messages
    optind = 0;  // a fresh scan, also when called again in the same process
    try {
        for (;;) {
            // optind is still 0 before the first call, when scanning starts at argv[1]. It is
            // saved because getopt_long moves it past the word that a message may need to quote.
            const int before = optind ? optind : 1;
            // The plus stops the scan at the first word that is not an option. The colon makes a
            // missing value come back as ':' instead of '?'.
            const int c = getopt_long(argc, argv, "+:hV", kLong, nullptr);
            if (c == -1) break;
            const std::string word = before < argc ? argv[before] : "";
            if (c == 'h') { text = kHelp; return Parsed::Exit0; }
            if (c == 'V') { text = std::string("grimbeak ") + game_version() + "\n"; return Parsed::Exit0; }
            if (c == ':') refuse((optopt >= kHeadless ? std::string("--") + long_name(optopt) : word) + " needs a value");
            if (c == '?') {
                std::string name = word.substr(0, word.find('='));
                // optopt holds a table value here when a flag was given one, as in --headless=1;
                // for an unknown long option it is 0.
                if (optopt >= kHeadless) refuse("--" + std::string(long_name(optopt)) + " takes no value");
                refuse("unknown option '" + name + "' (see --help)");
            }
            // optarg is null for flags, and a std::string must not be built from null.
            apply(o, c, optarg ? optarg : "");
        }
        if (optind < argc) refuse("unexpected argument '" + std::string(argv[optind]) + "' (see --help)");
        // Read only after the whole line is accepted, so a bad option is reported before a file or
        // pipe is opened.
        if (!o.input_file.empty()) {
            std::string err;
            if (!read_script_file(o.input_file, o.script, err)) refuse(err);
        }
    } catch (const Refused& r) {
        text = "grimbeak: " + r.line + "\n";
        return Parsed::Exit2;
    }
    return Parsed::Run;
}

}  // namespace grimbeak
