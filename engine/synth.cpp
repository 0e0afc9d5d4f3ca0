/*
 * Turns song text into stereo 16-bit sound, either all at once or piece by piece, and writes sound
 * out as WAV. Parser gathers the lines of the text and, once all are read, expands phrases and
 * repeats into tracks of notes timed in beats. Plan converts those notes to frame positions, and
 * Core walks them in order, creating a Voice for each note, summing the voices and adding the
 * echo. The full render folds a loop's tail back into its start, while Stream reaches the same sum
 * by running several Cores side by side. Both finish through the same drive, limiter and rounding,
 * so the raw peak must be known before a stream starts. Voices, Plans and Cores hold references or
 * pointers into the Song, which has to outlive them and stay unmoved.
 */
#include "engine/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

namespace eng {
namespace synth {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ------------------------------------------------------------------------------ parsing

struct Token {
    // A token is not empty: later code reads text[0] without checking.
    std::string text;
    // Both count from 1, so the word starts at index col - 1 of its line. Tokens keep these
    // through phrase expansion, which lets an error inside a phrase point at the phrase's own
    // line.
    int line = 0, col = 0;
};

[[noreturn]] void fail(const std::string& song, int line, int col, const std::string& msg) {
    throw SynthError(song + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + msg, line, col);
}

// Newlines are not listed because parse() has already cut the text at them. The carriage return
// is, so text with CRLF line ends reads the same.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into words from `from` on; [..] and {..} groups stay one word with what
// follows them (their length), `(` is always a word of its own, `#` at a word start ends it.
std::vector<Token> split_words(const std::string& song, const std::string& line, int line_no, size_t from) {
    std::vector<Token> out;
    size_t i = from;
    while (i < line.size()) {
        if (is_space(line[i])) {
            ++i;
            continue;
        }
        // Tested only where a word begins, so the sharp in C#4 is not taken for a comment.
        if (line[i] == '#') break;
        Token t;
        t.line = line_no;
        t.col = int(i) + 1;
        if (line[i] == '(') {
            t.text = "(";
            ++i;
            out.push_back(t);
            continue;
        }
        if (line[i] == ')') {
            ++i;
        } else if (line[i] == '[' || line[i] == '{') {
            char close = line[i] == '[' ? ']' : '}';
            // Spaces inside the group are skipped over by jumping to its closing bracket. Groups
            // do not nest: the first closing bracket ends the word's bracketed part.
            size_t j = line.find(close, i);
            if (j == std::string::npos) fail(song, line_no, t.col, std::string("missing '") + close + "'");
            i = j + 1;
        }
        // a ')' always starts a word of its own, so "C4)*2" and "[C4 E4])*2" read naturally
        while (i < line.size() && !is_space(line[i]) && line[i] != ')' && line[i] != '(') ++i;
        // The word is cut from its first character up to i. For "[C4 E4]:8)*2" this gives "[C4
        // E4]:8", and the next round gives ")*2".
        t.text = line.substr(size_t(t.col - 1), i - size_t(t.col - 1));
        out.push_back(t);
    }
    return out;
}

// The whole string has to be consumed, so "3x" and an empty string are refused, as are infinities
// and NaN. On failure out may still have been written; callers must go by the return value.
bool parse_number(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

double parse_pitch(const std::string& song, const Token& at, const std::string& s) {
    // Declared to return double but leaves by exception, so the code after each bad() call can
    // rely on the condition having held.
    auto bad = [&]() -> double {
        fail(song, at.line, at.col, "bad note '" + s + "' (expected a letter A-G, an optional # or b and an octave 0-9, like C#4)");
    };
    if (s.size() < 2) bad();
    // Indexed by letter from A, in semitones above C of the same octave, which is why A and B hold
    // the largest values.
    static constexpr int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s[0] < 'A' || s[0] > 'G') bad();
    int semi = kSemis[s[0] - 'A'];
    size_t i = 1;
    if (s[i] == '#') semi++, i++;
    else if (s[i] == 'b') semi--, i++;
    // Exactly one digit must remain. The size test comes first, so "C#" fails before s[i] would be
    // read past the last letter.
    if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') bad();
    // Gives MIDI note numbers: C4 is 12 * 5 + 0 = 60 and A4 is 12 * 5 + 9 = 69, the number
    // midi_hz() maps to 440 Hz. Accidentals may cross the octave: Cb4 is 59, the same as B3.
    return 12.0 * (s[i] - '0' + 1) + semi;
}

// "8", "4.", "2+8", "12" -> beats
double parse_length(const std::string& song, const Token& at, const std::string& s) {
    // The sum of the parts joined by '+', where a quarter note is one beat. "2+8" gives 2 + 0.5 =
    // 2.5 beats.
    double beats = 0;
    size_t i = 0;
    auto bad = [&]() -> double {
        fail(song, at.line, at.col, "bad length '" + s + "' in '" + at.text + "' (expected 1, 2, 4, 8, 16... with optional dots and +)");
    };
    if (s.empty()) bad();
    while (i < s.size()) {
        size_t j = i;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        // One to three digits are allowed, which also keeps atoi well inside int range.
        if (j == i || j - i > 3) bad();
        int n = std::atoi(s.substr(i, j - i).c_str());
        if (n <= 0) bad();
        // Each dot adds half of what was added before it: "4." is 1 + 0.5 beats and "4.." is 1 +
        // 0.5 + 0.25. A value such as 12 is legal and gives a third of a beat.
        double part = 4.0 / n, add = part / 2;
        while (j < s.size() && s[j] == '.') part += add, add /= 2, ++j;
        beats += part;
        if (j < s.size()) {
            // A '+' must have another length after it, so "4+" is refused here instead of ending
            // the loop quietly.
            if (s[j] != '+' || j + 1 == s.size()) bad();
            ++j;
        }
        i = j;
    }
    return beats;
}

// line() is called once per text line and only stores phrases and track bodies; finish() expands
// and reads them afterwards. An instrument or phrase may therefore be defined below the track that
// uses it.
struct Parser {
    std::string song;
    Song out;
    std::map<std::string, std::vector<Token>> phrases;
    std::map<std::string, int> inst_index;
    std::vector<std::pair<Token, std::vector<Token>>> track_lines;  // instrument name token, body

    void instrument(const std::vector<Token>& w) {
        if (w.size() < 2) fail(song, w[0].line, w[0].col, "inst needs a name");
        Instrument in;
        in.name = w[1].text;
        if (inst_index.count(in.name)) fail(song, w[1].line, w[1].col, "instrument '" + in.name + "' defined twice");
        // Settings are applied from left to right, so a repeated key overrides the earlier one.
        // Numbers outside a key's range are mostly pulled to the nearest limit, not refused.
        // Several lower limits protect later divisions: decay, fdec, arp and the bend time are all
        // kept above zero.
        for (size_t k = 2; k < w.size(); ++k) {
            const Token& t = w[k];
            size_t eq = t.text.find('=');
            if (eq == std::string::npos) fail(song, t.line, t.col, "expected key=value, got '" + t.text + "'");
            std::string key = t.text.substr(0, eq), val = t.text.substr(eq + 1);
            std::vector<double> nums;
            // Splits the value at commas into nums and pads it with zeros up to `want`.
            // "vib=5,0.3" becomes 5, 0.3, 0, so the delay is none.
            auto numbers = [&](size_t want) {
                nums.clear();
                size_t p = 0;
                // The <= makes the loop visit the empty piece of an empty value or after a
                // trailing comma, and parse_number() then refuses it.
                while (p <= val.size()) {
                    size_t c = val.find(',', p);
                    if (c == std::string::npos) c = val.size();
                    double d;
                    if (!parse_number(val.substr(p, c - p), d)) fail(song, t.line, t.col, "bad number in '" + t.text + "'");
                    nums.push_back(d);
                    p = c + 1;
                }
                if (nums.size() > want) fail(song, t.line, t.col, "too many values in '" + t.text + "'");
                nums.resize(want, 0.0);
            };
            auto one = [&]() {
                numbers(1);
                return nums[0];
            };
            if (key == "wave") {
                static const std::map<std::string, Wave> m = {{"pulse", Wave::Pulse}, {"square", Wave::Pulse}, {"tri", Wave::Tri},
                                                              {"saw", Wave::Saw},     {"sine", Wave::Sine},    {"noise", Wave::Noise}};
                auto it = m.find(val);
                if (it == m.end()) fail(song, t.line, t.col, "unknown wave '" + val + "'");
                in.wave = it->second;
            } else if (key == "drum") {
                static const std::map<std::string, Drum> m = {{"kick", Drum::Kick},   {"snare", Drum::Snare}, {"hat", Drum::Hat},
                                                              {"ohat", Drum::OpenHat}, {"crash", Drum::Crash}, {"tom", Drum::Tom},
                                                              {"timp", Drum::Timpani}};
                auto it = m.find(val);
                if (it == m.end()) fail(song, t.line, t.col, "unknown drum '" + val + "'");
                in.drum = it->second;
            } else if (key == "pw") in.pw = std::clamp(one(), 0.05, 0.95);
            else if (key == "pwm") numbers(2), in.pwm_rate = nums[0], in.pwm_depth = nums[1];
            else if (key == "a") in.attack = std::max(0.0, one());
            else if (key == "d") in.decay = std::max(0.001, one());
            else if (key == "s") in.sustain = std::clamp(one(), 0.0, 1.0);
            else if (key == "r") in.release = std::max(0.0, one());
            else if (key == "vib") numbers(3), in.vib_rate = nums[0], in.vib_depth = nums[1], in.vib_delay = nums[2];
            else if (key == "cut") in.cutoff = std::max(0.0, one());
            else if (key == "res") in.resonance = std::clamp(one(), 0.0, 1.0);
            else if (key == "fenv") in.fenv = one();
            else if (key == "fdec") in.fdec = std::max(0.001, one());
            else if (key == "vol") in.volume = std::clamp(one(), 0.0, 4.0);
            else if (key == "pan") in.pan = std::clamp(one(), -1.0, 1.0);
            else if (key == "det") in.detune = one();
            else if (key == "sub") in.sub = std::clamp(one(), 0.0, 1.0);
            else if (key == "gate") in.gate = std::clamp(one(), 0.05, 1.0);
            else if (key == "arp") in.arp = std::max(0.005, one());
            else if (key == "bend") numbers(2), in.bend = nums[0], in.bend_time = std::max(0.001, nums[1]);
            else if (key == "echo") in.echo = std::clamp(one(), 0.0, 1.0);
            else if (key == "dec") in.drum_decay = std::max(0.0, one());
            else if (key == "tone") in.drum_tone = std::max(0.0, one());
            else if (key == "key") in.key = parse_pitch(song, t, val);
            else fail(song, t.line, t.col, "unknown instrument setting '" + key + "'");
        }
        // The size before the push is the index the new instrument is about to take.
        inst_index[in.name] = int(out.instruments.size());
        out.instruments.push_back(in);
    }

    double header_number(const std::vector<Token>& w, size_t i) {
        double d;
        if (i >= w.size() || !parse_number(w[i].text, d))
            fail(song, w[0].line, w[0].col, "'" + w[0].text + "' needs a number");
        return d;
    }

    // A line is a header statement only if its first word matches exactly; anything else must have
    // the form of a named track or phrase. Blank and comment lines give no words and are skipped.
    void line(const std::string& text, int no) {
        std::vector<Token> w = split_words(song, text, no, 0);
        if (w.empty()) return;
        const std::string& head = w[0].text;
        if (head == "tempo") {
            out.tempo = header_number(w, 1);
            if (out.tempo < 10 || out.tempo > 600) fail(song, no, w[0].col, "tempo out of range");
        } else if (head == "meter") {
            out.meter = header_number(w, 1);
            if (out.meter <= 0) fail(song, no, w[0].col, "meter must be positive");
        } else if (head == "loop") {
            out.loop = true;
        } else if (head == "tail") {
            out.tail = std::max(0.0, header_number(w, 1));
        } else if (head == "peak") {
            out.peak_db = std::min(-0.1, header_number(w, 1));
        } else if (head == "punch") {
            out.punch_db = std::clamp(header_number(w, 1), 0.0, 12.0);
        } else if (head == "echo") {
            out.echo_beats = std::max(0.0, header_number(w, 1));
            out.echo_feedback = std::clamp(header_number(w, 2), 0.0, 0.9);
        } else if (head == "inst") {
            instrument(w);
        } else {
            size_t colon = text.find(':');
            size_t start = text.find_first_not_of(" \t");
            // The colon must leave at least one character for the name. The column test also
            // refuses a line that starts with a carriage return, which split_words() skips as
            // space but find_first_not_of() here does not; without it the name could end up empty
            // and name[0] would be read.
            if (colon == std::string::npos || w[0].col - 1 != int(start) || colon < start + 1)
                fail(song, no, w[0].col, "expected a header statement, 'NAME:' or '@PHRASE:', got '" + head + "'");
            std::string name = text.substr(start, colon - start);
            while (!name.empty() && is_space(name.back())) name.pop_back();
            // The whole line is split again from after the colon, not a cut copy, so the columns
            // in error messages still fit the original line.
            std::vector<Token> body = split_words(song, text, no, colon + 1);
            if (name[0] == '@') {
                // Lines with the same phrase name add to one another, so a long phrase can be
                // spread over several lines.
                auto& p = phrases[name.substr(1)];
                p.insert(p.end(), body.begin(), body.end());
            } else {
                Token nt{name, no, w[0].col};
                track_lines.push_back({nt, body});
            }
        }
    }

    // Expands $phrases and ( )*N repeats into a flat token list.
    void expand(const std::vector<Token>& in, std::vector<Token>& out_tokens, int depth) {
        // Phrases and brackets each count as one level. The limit turns a phrase that refers to
        // itself into an error instead of endless recursion.
        if (depth > 16) fail(song, in.empty() ? 0 : in[0].line, in.empty() ? 0 : in[0].col, "phrases nest too deep (a phrase refers to itself?)");
        for (size_t i = 0; i < in.size(); ++i) {
            const Token& t = in[i];
            if (t.text[0] == '$') {
                auto it = phrases.find(t.text.substr(1));
                if (it == phrases.end()) fail(song, t.line, t.col, "unknown phrase '" + t.text + "'");
                expand(it->second, out_tokens, depth + 1);
            } else if (t.text == "(") {
                // Searches for the matching bracket in this list only, before any phrase in it is
                // expanded. A repeat must therefore open and close within the same phrase or track
                // line.
                int level = 1;
                size_t j = i + 1;
                for (; j < in.size(); ++j) {
                    if (in[j].text == "(") level++;
                    else if (in[j].text[0] == ')' && --level == 0) break;
                }
                if (j == in.size()) fail(song, t.line, t.col, "'(' without a matching ')'");
                const Token& close = in[j];
                // A plain ")" plays its contents twice; ")*N" takes a whole number from 1 to 256.
                int times = 2;
                if (close.text.size() > 1) {
                    double n;
                    if (close.text[1] != '*' || !parse_number(close.text.substr(2), n) || n < 1 || n > 256 || n != std::floor(n))
                        fail(song, close.line, close.col, "bad repeat '" + close.text + "' (expected )*N)");
                    times = int(n);
                }
                // The contents are expanded once and then copied, so nested repeats multiply: "(
                // C4 ( D4 )*3 )" gives C4 D4 D4 D4 C4 D4 D4 D4.
                std::vector<Token> inner(in.begin() + long(i) + 1, in.begin() + long(j)), flat;
                expand(inner, flat, depth + 1);
                for (int k = 0; k < times; ++k) out_tokens.insert(out_tokens.end(), flat.begin(), flat.end());
                // Continues after the closing bracket. A ')' that the loop meets by itself is
                // therefore unmatched.
                i = j;
            } else if (t.text[0] == ')') {
                fail(song, t.line, t.col, "')' without a matching '('");
            } else {
                out_tokens.push_back(t);
            }
        }
    }

    static bool is_grid(const std::string& s) {
        return !s.empty() && s.find_first_not_of("xX.") == std::string::npos;
    }

    // Reads flat tokens into notes, starting at the beat where the track's previous line stopped.
    // Default length, velocity and transpose are local, so every track line starts again from one
    // beat, 1 and 0, and a tie cannot reach back into the line before.
    void track(Track& tr, const std::vector<Token>& tokens) {
        const Instrument& in = out.instruments[size_t(tr.instrument)];
        double pos = tr.beats, deflen = 1, vel = 1, transpose = 0;
        size_t group = tr.notes.size(), group_end = tr.notes.size();  // last note/chord, for ties
        bool can_tie = false;
        for (const Token& t : tokens) {
            const std::string& s = t.text;
            auto number_after = [&](size_t skip) {
                double d;
                if (!parse_number(s.substr(skip), d)) fail(song, t.line, t.col, "bad number in '" + s + "'");
                return d;
            };
            if (s == "|") {
                double bars = pos / out.meter;
                // The tolerance absorbs rounding from lengths such as thirds of a beat. With a
                // meter of 4, beat 7.5 is 1.875 bars, and the message says 3.5 beats into bar 2.
                if (std::fabs(bars - std::round(bars)) > 1e-6) {
                    char buf[160];
                    std::snprintf(buf, sizeof buf, "bar check failed: the track is at beat %.4g, %.4g beats into bar %d", pos,
                                  pos - std::floor(bars + 1e-9) * out.meter, int(std::floor(bars + 1e-9)) + 1);
                    fail(song, t.line, t.col, buf);
                }
                continue;
            }
            // The size test in this and the next two settings lets a lone letter fall through to
            // the note reader, which reports it as a bad note.
            if (s[0] == 'L' && s.size() > 1) {
                deflen = parse_length(song, t, s.substr(1));
                continue;
            }
            if (s[0] == 'v' && s.size() > 1) {
                vel = number_after(1);
                if (vel < 0 || vel > 2) fail(song, t.line, t.col, "velocity out of range 0..2");
                continue;
            }
            if (s[0] == 't' && s.size() > 1) {
                transpose = number_after(1);
                continue;
            }
            // everything else may carry a :length
            std::string head = s, len_text;
            // Only a colon after the closing bracket starts a length: "[C4 E4]:8" splits into "[C4
            // E4]" and "8".
            size_t colon = s.rfind(':');
            size_t close = s.find_last_of("]}");
            if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
                head = s.substr(0, colon);
                len_text = s.substr(colon + 1);
            }
            // An unchanged head means there was no colon. "C4:" has one with nothing behind it, so
            // it goes to parse_length() and fails instead of taking the default.
            double len = head.size() == s.size() ? deflen : parse_length(song, t, len_text);
            if (head == "~") {
                if (!can_tie) fail(song, t.line, t.col, "'~' ties onto nothing (it must follow a note or chord)");
                // Lengthens every note of the last chord, not just its final one. "[C4 E4]:4 ~:8"
                // leaves both notes 1.5 beats long.
                for (size_t k = group; k < group_end; ++k) tr.notes[k].length += len;
                pos += len;
                continue;
            }
            if (head == "r") {
                pos += len;
                can_tie = false;
                continue;
            }
            // A single step may carry its own length, as in "x:8", but a longer grid always uses
            // the default length per step. "x..x:8" is not accepted as a grid and ends as a bad
            // note.
            if (is_grid(head) && (head.size() == 1 || len_text.empty())) {
                // With L16 each step is 0.25 beats, so "x..x" hits at 0 and 0.75 beats and moves
                // the position on by one beat.
                double step = head.size() == 1 ? len : deflen;
                for (char c : head) {
                    if (c != '.') {
                        Note n;
                        n.beat = pos;
                        n.length = step;
                        n.pitch = n.glide_to = in.key + transpose;
                        n.velocity = vel * (c == 'X' ? 1.0 : 0.7);
                        // Each hit becomes the group by itself, so a tie after a grid lengthens
                        // its last hit, provided the grid did not end in a '.'.
                        group = tr.notes.size();
                        tr.notes.push_back(n);
                        group_end = tr.notes.size();
                        can_tie = true;
                    } else {
                        can_tie = false;
                    }
                    pos += step;
                }
                continue;
            }
            Note n;
            n.beat = pos;
            n.length = len;
            n.velocity = vel;
            group = tr.notes.size();
            if (head[0] == '[' || head[0] == '{') {
                std::vector<Token> inner = split_words(song, head.substr(1, head.size() - 2), 0, 0);
                if (inner.empty()) fail(song, t.line, t.col, "empty chord '" + s + "'");
                for (auto& it : inner) {
                    it.line = t.line;
                    // The inner columns count from 1 just after the bracket, so adding the column
                    // of the bracket gives the place in the line.
                    it.col += t.col;
                    n.arp.push_back(parse_pitch(song, it, it.text) + transpose);
                }
                // A [..] chord turns into separate notes on the same beat, each sounding as its
                // own voice. A {..} group stays one note whose pitch list Tone::block() steps
                // through.
                if (head[0] == '[') {
                    for (double p : n.arp) {
                        Note c = n;
                        c.arp.clear();
                        c.pitch = c.glide_to = p;
                        tr.notes.push_back(c);
                    }
                } else {
                    n.pitch = n.glide_to = n.arp[0];
                    tr.notes.push_back(n);
                }
            } else {
                size_t gt = head.find('>');
                if (gt == std::string::npos) {
                    n.pitch = n.glide_to = parse_pitch(song, t, head) + transpose;
                } else {
                    n.pitch = parse_pitch(song, t, head.substr(0, gt)) + transpose;
                    n.glide_to = parse_pitch(song, t, head.substr(gt + 1)) + transpose;
                }
                tr.notes.push_back(n);
            }
            group_end = tr.notes.size();
            can_tie = true;
            pos += len;
        }
        // Rests at the end of a line count too: the position is saved even where no note was
        // added, and song length and the next line of this track build on it.
        tr.beats = pos;
    }

    void finish() {
        std::map<std::string, int> track_of;  // instrument name -> track index
        for (auto& [name_tok, body] : track_lines) {
            auto it = inst_index.find(name_tok.text);
            if (it == inst_index.end())
                fail(song, name_tok.line, name_tok.col, "track for unknown instrument '" + name_tok.text + "'");
            // The first line for an instrument opens its track and later ones continue it, so
            // there is one track per instrument, in the order in which they first appear.
            auto [ti, fresh] = track_of.try_emplace(name_tok.text, int(out.tracks.size()));
            if (fresh) {
                Track tr;
                tr.instrument = it->second;
                out.tracks.push_back(tr);
            }
            std::vector<Token> flat;
            expand(body, flat, 0);
            track(out.tracks[size_t(ti->second)], flat);
        }
        out.beats = 0;
        for (auto& tr : out.tracks) out.beats = std::max(out.beats, tr.beats);
        // All tracks of a loop must be equally long, since they share one loop point and a shorter
        // one would fall silent before it. A one-shot simply lasts as long as its longest track.
        if (out.loop) {
            for (auto& [name, ti] : track_of) {
                double b = out.tracks[size_t(ti)].beats;
                if (std::fabs(b - out.beats) > 1e-6) {
                    char buf[200];
                    std::snprintf(buf, sizeof buf, "looping song: track '%s' lasts %.4g beats but the song lasts %.4g", name.c_str(), b,
                                  out.beats);
                    fail(song, 0, 0, buf);
                }
            }
            if (out.beats <= 0) fail(song, 0, 0, "looping song has no notes");
        }
    }
};

// ---------------------------------------------------------------------------- rendering

struct SineTable {
    static constexpr int N = 4096;
    // One entry more than N, repeating the first, so that interpolation from the last cell can
    // read i + 1. A phase of exactly 1 would read beyond it, which is why callers wrap first.
    std::array<float, N + 1> v{};
    SineTable() {
        for (int i = 0; i <= N; ++i) v[size_t(i)] = float(std::sin(2 * kPi * i / N));
    }
    // phase in [0, 1)
    double operator()(double phase) const {
        double x = phase * N;
        int i = int(x);
        double f = x - i;
        return v[size_t(i)] + (v[size_t(i) + 1] - v[size_t(i)]) * f;
    }
};
const SineTable& sine_table() {
    static const SineTable t;
    return t;
}
// Handles a phase of any size or sign, for instance -0.25 becomes 0.75; wrap1() below is the
// cheaper form for phases that advance by less than one cycle.
inline double wrap01(double p) { return p - std::floor(p); }
inline double wrap1(double p) { return p >= 1 ? p - 1 : p; }  // for p in [0, 2)
inline double sin01(double phase) { return sine_table()(wrap01(phase)); }

// A xorshift generator with values between -1 and 1. The same seed gives the same noise, which a
// stream and a full render both rely on to agree.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed * 2654435761u + 0x9E3779B9u) {
        // A xorshift state of zero would stay zero forever.
        if (s == 0) s = 1;
    }
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return double(s) / 2147483648.0 - 1.0;
    }
};

// Polynomial correction that rounds off a jump at phase 0 to reduce aliasing; it is zero except
// within one frame on either side. It is nearly 1 just before the jump and -1 just after, so
// adding it to a step from -1 to 1 brings both sides to 0.
inline double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

inline double soft_sat(double x) {  // tanh-like, for drum punch
    // The clamp is needed because the fraction only imitates tanh up to 3, where it is exactly 3 *
    // 36 / 108 = 1, and grows past 1 beyond that.
    x = std::clamp(x, -3.0, 3.0);
    return x * (27 + x * x) / (27 + 9 * x * x);
}

inline double midi_hz(double m) { return 440.0 * std::exp2((m - 69) / 12.0); }

struct Pan {
    double l, r;
    // Equal-power panning scaled so the centre has a gain of about 1 on both sides; hard left
    // gives about 1.41 and 0.
    explicit Pan(double pan) {
        double a = (std::clamp(pan, -1.0, 1.0) + 1) * kPi / 4;
        l = std::cos(a) * 1.41421356;
        r = std::sin(a) * 1.41421356;
    }
};

// TPT state-variable low-pass.
struct LowPass {
    double ic1 = 0, ic2 = 0, a1 = 1, a2 = 0, a3 = 0;
    // Changes coefficients only and leaves the state ic1 and ic2 alone, so the cutoff can move
    // while a note sounds.
    void set(double fc, double rate, double res) {
        // tan() runs off to infinity at half the sample rate, so the cutoff stops short of it.
        fc = std::clamp(fc, 20.0, rate * 0.45);
        double g = std::tan(kPi * fc / rate);
        // k is the damping: resonance 0 gives about 1.41, which has no peak, and 1 gives about
        // 0.15, a strong one.
        double k = 1.0 / (0.707 + res * 6.0);
        a1 = 1 / (1 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    double run(double x) {
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return v2;
    }
};

// One sounding note or drum hit, made a piece at a time: it keeps its oscillators, envelope
// and filter between pieces, so any split of its frames sounds exactly as one piece does.
struct Voice {
    // run() does not check its count against total; the caller must ask for at most total - done
    // frames.
    size_t start = 0, total = 0, done = 0;  // its first frame in the song, frames it sounds, frames made
    virtual ~Voice() = default;
    // Adds its next `count` frames into L, R and S (the echo send), which point at the first.
    virtual void run(size_t count, float* L, float* R, float* S) = 0;
};

// A pitched note. The waveform is a template parameter so the choice is made at compile time and
// not once per frame. Instrument and note are held by reference.
template <Wave W>
struct Tone final : Voice {
    static constexpr size_t kBlock = 32;  // pitch, pulse width and filter move once per block
    const Instrument& in;
    const Note& n;
    const double fs;
    const size_t on, rel;
    const double att_step, dec_k, rel_k, gl, gr, gs, det_ratio, ramp_step;
    Noise noise;
    LowPass lp;
    const bool filt;
    const SineTable& st = sine_table();
    double env = 0, rel_level = 0, ramp = 1;
    int stage = 0;  // 0 attack, 1 decay/sustain, 2 release
    // The second oscillator begins at a different phase, so the detuned pair does not start
    // exactly in step.
    double ph = 0, ph2 = 0.37, ph3 = 0, held = 0;
    size_t next_block = 0;
    double dt = 0, dt2 = 0, pw = 0;

    static double amp(const Instrument& in, const Note& n) { return in.volume * n.velocity * 0.5; }
    // `on` is the gated length and `rel` the release after it. The release lasts at least 4 ms and
    // the attack at least 1.5 ms, so edges do not click. The decay covers all but e^-4, about 2%,
    // of the way to sustain in its set time. Changing how on or rel is computed means changing
    // Plan::ends_by() as well.
    Tone(const Instrument& i, const Note& note, double spb, int rate, size_t at, size_t bus_size)
        : in(i), n(note), fs(rate), on(std::max<size_t>(1, size_t(std::llround(note.length * spb * i.gate * fs)))),
          rel(std::max<size_t>(size_t(0.004 * fs), size_t(i.release * fs))),
          att_step(1.0 / std::max(1.0, std::max(0.0015, i.attack) * fs)), dec_k(std::exp(-4.0 / (i.decay * fs))),
          rel_k(std::exp(std::log(0.001) / double(rel))), gl(amp(i, note) * Pan(i.pan).l), gr(amp(i, note) * Pan(i.pan).r),
          gs(amp(i, note) * i.echo), det_ratio(std::exp2(i.detune / 1200.0)), ramp_step(1.0 / double(rel)),
          noise(uint32_t(at) ^ uint32_t(note.pitch * 977)), filt(i.cutoff > 0) {
        start = at;
        // Cut at the end of the mix. The subtraction needs at < bus_size, which Plan ensures by
        // dropping later events.
        total = std::min(on + rel, bus_size - at);
    }

    // Works out pitch, pulse width and filter from b, the frame within the note, and not from
    // earlier blocks, so nothing drifts over a long note.
    void block(size_t b) {
        const double t = double(b) / fs;
        double semis = n.pitch;
        // Steps through the list every in.arp seconds and starts over: with 0.05 s and three
        // pitches, t = 0.17 is step 3, back at the first pitch.
        if (!n.arp.empty()) semis = n.arp[size_t(t / in.arp) % n.arp.size()];
        // The glide is linear in semitones and arrives as the gate closes. The min holds the
        // target pitch during the release.
        if (n.glide_to != n.pitch) semis += (n.glide_to - n.pitch) * std::min(1.0, double(b) / double(on));
        // Starts `bend` semitones away from the note and closes in on it over bend_time.
        if (in.bend != 0 && t < in.bend_time) semis += in.bend * (1 - t / in.bend_time);
        if (in.vib_depth > 0) {
            double fade = std::clamp((t - in.vib_delay) / 0.15, 0.0, 1.0);
            semis += in.vib_depth * fade * sin01(in.vib_rate * t);
        }
        const double freq = midi_hz(semis);
        // Cycles per frame. The cap keeps the pitch below half the sample rate and keeps the two
        // correction zones in blep() from overlapping.
        dt = std::min(0.45, freq / fs);
        dt2 = std::min(0.45, dt * det_ratio);
        pw = in.pw;
        if (in.pwm_depth > 0) pw = std::clamp(pw + in.pwm_depth * sin01(in.pwm_rate * t), 0.05, 0.95);
        if (filt) {
            double fc = in.cutoff;
            // fenv is in octaves and fades out with time. With cut 500 and fenv 2 the cutoff
            // starts at 2000 Hz and is down to about 536 Hz after fdec seconds.
            if (in.fenv != 0) fc *= std::exp2(in.fenv * std::exp(-3.0 * t / in.fdec));
            lp.set(fc, fs, in.resonance);
        }
    }

    double osc(double p, double d) const {
        if constexpr (W == Wave::Pulse) {
            // The last term removes the constant offset of an uneven pulse: at a width of 0.25 the
            // raw mean is 0.25 - 0.75 = -0.5, and 2 * 0.25 - 1 takes out just that.
            double v = (p < pw ? 1.0 : -1.0) - (2 * pw - 1);
            v += blep(p, d);
            // The falling edge sits at p = pw, so the phase is shifted to make that point 0 and
            // the correction is subtracted.
            v -= blep(wrap1(p + 1 - pw), d);
            return v;
        } else if constexpr (W == Wave::Saw) {
            return 2 * p - 1 - blep(p, d);
        } else if constexpr (W == Wave::Tri) {
            (void)d;
            // Runs from -1 at phase 0 up to 1 at 0.5 and back. It has no jump, so it needs no
            // correction.
            return 1 - 4 * std::fabs(p - 0.5);
        } else {
            (void)d;
            return double(st(p));
        }
    }

    void run(size_t count, float* L, float* R, float* S) override {
        const size_t first = done, end = done + count;
        size_t i = done;
        while (i < end) {
            // next_block outlives the call, so blocks fall on multiples of 32 frames from the
            // start of the note however the caller splits its requests.
            if (i == next_block) {
                block(i);
                next_block = i + kBlock;
            }
            const size_t stop = std::min(end, next_block);
            for (; i < stop; ++i) {
                // envelope
                if (i == on) {
                    stage = 2;
                    rel_level = env;
                }
                if (stage == 0) {
                    env += att_step;
                    if (env >= 1) env = 1, stage = 1;
                } else if (stage == 1) {
                    env = in.sustain + (env - in.sustain) * dec_k;
                } else {
                    // The exponential fall alone would stop at a thousandth of the level;
                    // multiplying by a straight ramp brings the end down to zero.
                    rel_level *= rel_k;
                    ramp -= ramp_step;
                    env = rel_level * ramp;
                }
                // oscillators
                double o;
                if constexpr (W == Wave::Noise) {
                    // Noise is held and redrawn eight times per cycle of the note, so pitch sets
                    // its brightness. A4 at 44100 Hz advances by about 0.08 and draws a new value
                    // roughly every 12.5 frames. The cap at 1 means one subtraction is enough to
                    // wrap.
                    ph += std::min(1.0, dt * 8);
                    if (ph >= 1) ph -= 1, held = noise.next();
                    o = held;
                } else {
                    o = osc(ph, dt);
                    ph += dt;
                    if (ph >= 1) ph -= 1;
                    if (in.detune != 0) {
                        o = 0.6 * (o + osc(ph2, dt2));
                        ph2 += dt2;
                        if (ph2 >= 1) ph2 -= 1;
                    }
                }
                if (in.sub > 0) {
                    // A sine one octave down, since its phase advances at half the rate.
                    o += in.sub * st(ph3);
                    ph3 += dt * 0.5;
                    if (ph3 >= 1) ph3 -= 1;
                }
                // Filtering comes before the envelope, so the filter works on a steady signal and
                // the envelope still shapes the very end of the note.
                if (filt) o = lp.run(o);
                o *= env;
                // The pointers belong to this call's first frame, hence the offset by first.
                L[i - first] += float(o * gl);
                R[i - first] += float(o * gr);
                S[i - first] += float(o * gs);
            }
        }
        done = end;
    }
};

// Picks the template for a wave known only at run time. A new Wave needs a case here, as otherwise
// the result is a null pointer.
std::unique_ptr<Voice> make_tone(const Instrument& in, const Note& n, double spb, int rate, size_t start, size_t bus_size) {
    switch (in.wave) {
    case Wave::Pulse: return std::make_unique<Tone<Wave::Pulse>>(in, n, spb, rate, start, bus_size);
    case Wave::Tri: return std::make_unique<Tone<Wave::Tri>>(in, n, spb, rate, start, bus_size);
    case Wave::Saw: return std::make_unique<Tone<Wave::Saw>>(in, n, spb, rate, start, bus_size);
    case Wave::Sine: return std::make_unique<Tone<Wave::Sine>>(in, n, spb, rate, start, bus_size);
    case Wave::Noise: return std::make_unique<Tone<Wave::Noise>>(in, n, spb, rate, start, bus_size);
    }
    return nullptr;
}

// Seconds until a drum has dropped by 60 dB when the instrument sets none. Hit, tail_seconds() and
// Plan::ends_by() all take the value from here and have to agree on it.
double drum_default_decay(Drum d) {
    switch (d) {
    case Drum::Kick: return 0.42;
    case Drum::Snare: return 0.24;
    case Drum::Hat: return 0.07;
    case Drum::OpenHat: return 0.38;
    case Drum::Crash: return 1.8;
    case Drum::Tom: return 0.35;
    case Drum::Timpani: return 1.5;
    case Drum::None: break;
    }
    return 0.3;
}

// `limit` = frames until the next hit on the same track: a drum re-struck is damped first.
template <Drum D>
struct Hit final : Voice {
    const Instrument& in;
    const double fs, inv_fs, dec;
    const size_t fade;
    const SineTable& st = sine_table();
    double kbody = 0, gl = 0, gr = 0, gs = 0, f0 = 0;
    Noise noise;
    double ph = 0, ph2 = 0, ph3 = 0, ph4 = 0, lp1 = 0, lp2 = 0, lp3 = 0;
    double body = 1, e1 = 1, e2 = 1, e3 = 1, e4 = 1;
    double k1 = 1, k2 = 1, k3 = 1, k4 = 1, k5 = 1, e5 = 1;
    size_t fade_from = 0;

    // `limit` = frames until the next hit on the same track: a drum re-struck is damped first.
    Hit(const Instrument& i, const Note& n, int rate, size_t at, size_t limit, size_t bus_size)
        : in(i), fs(rate), inv_fs(1.0 / fs), dec(i.drum_decay > 0 ? i.drum_decay : drum_default_decay(i.drum)),
          fade(size_t(0.005 * fs)), noise(uint32_t(at) * 31u + 7u) {
        start = at;
        // Whichever ends first: the decay, the mix, or the next hit plus a short fade. At 44100 Hz
        // the fade is 220 frames, so an old hit overlaps the new one by about 5 ms.
        total = std::min({size_t(dec * fs) + 1, bus_size - at, limit + fade});
        // exp(-6.9 t / dec) reaches -60 dB at t = dec; every decay below runs as a per-sample product
        auto per_sample = [&](double seconds_to_e) { return std::exp(-1.0 / (seconds_to_e * fs)); };
        kbody = per_sample(dec / 6.9);
        const Pan pan(in.pan);
        const double amp = in.volume * n.velocity * 0.5;
        gl = amp * pan.l, gr = amp * pan.r, gs = amp * in.echo;
        f0 = midi_hz(n.pitch);
        switch (D) {
        case Drum::Kick: k1 = per_sample(0.032), k2 = per_sample(0.0015); break;
        case Drum::Snare: k1 = per_sample(0.012), k2 = per_sample(0.04); break;
        case Drum::Crash: k1 = per_sample(0.05); break;
        case Drum::Tom: k1 = per_sample(0.025), k2 = per_sample(0.004); break;
        case Drum::Timpani:
            // A power of kbody is the same decay that many times faster, so the upper partials die
            // away before the fundamental and scale with the set decay.
            k1 = per_sample(0.06), k2 = std::pow(kbody, 1.6), k3 = std::pow(kbody, 2.2), k4 = std::pow(kbody, 2.5);
            break;
        default: break;
        }
        k5 = per_sample(0.012);
        // A hit shorter than the fade is inside it from its first frame; the test also prevents
        // the unsigned subtraction from wrapping.
        fade_from = total > fade ? total - fade : 0;
    }

    void run(size_t count, float* L, float* R, float* S) override {
        const size_t first = done, end = done + count;
        for (size_t i = first; i < end; ++i) {
            double o = 0;
            if constexpr (D == Drum::Kick) {
                double top = in.drum_tone > 0 ? in.drum_tone : 160;
                // The pitch drops from top to 46 Hz. With the default of 160 it has reached about
                // 88 Hz after 32 ms.
                double f = 46 + (top - 46) * e1;
                ph = wrap1(ph + f * inv_fs);
                double click = noise.next() * e2 * 0.35;
                lp1 += (click - lp1) * 0.3;
                o = soft_sat(1.6 * st(ph) * body) * 0.9 + lp1;
                e1 *= k1, e2 *= k2;
            } else if constexpr (D == Drum::Snare) {
                double tone = in.drum_tone > 0 ? in.drum_tone : 185;
                double f = tone * (1 + 0.45 * e1);
                ph = wrap1(ph + f * inv_fs);
                double x = noise.next();
                // lp1 follows the slow part of the noise, so subtracting it leaves the bright
                // part. Hats and crash do this twice for a steeper cut.
                lp1 += (x - lp1) * 0.2;
                double hp = x - lp1;
                o = st(ph) * e2 * 0.55 + hp * body * 0.75;
                e1 *= k1, e2 *= k2;
            } else if constexpr (D == Drum::Hat || D == Drum::OpenHat || D == Drum::Crash) {
                double x = noise.next();
                double c = D == Drum::Crash ? 0.35 : 0.55;
                lp1 += (x - lp1) * c;
                double hp = x - lp1;
                lp2 += (hp - lp2) * c;
                double hp2 = hp - lp2;
                if constexpr (D == Drum::Crash) {
                    lp3 += (hp2 - lp3) * 0.6;  // soften the very top
                    o = lp3 * (body * 0.8 + 0.6 * e1) * 1.2;
                    e1 *= k1;
                } else {
                    o = hp2 * body * 1.3;
                }
            } else if constexpr (D == Drum::Tom) {
                double f = f0 * (1 + 0.7 * e1);
                ph = wrap1(ph + f * inv_fs);
                o = soft_sat(1.3 * st(ph) * body) + noise.next() * e2 * 0.3;
                e1 *= k1, e2 *= k2;
            } else if constexpr (D == Drum::Timpani) {
                // Unlike the other drums, f here is already in cycles per frame, so the partials
                // below are plain multiples of it.
                double f = f0 * (1 + 0.025 * e1) * inv_fs;
                ph = wrap1(ph + f);
                ph2 = wrap1(ph2 + 1.504 * f);
                ph3 = wrap1(ph3 + 1.742 * f);
                ph4 = wrap1(ph4 + 2.0 * f);
                double x = noise.next();
                lp1 += (x - lp1) * 0.08;
                o = st(ph) * body + 0.45 * st(ph2) * e2 + 0.25 * st(ph3) * e3 +
                    0.2 * st(ph4) * e4 + lp1 * 2.5 * e5;
                o *= 0.8;
                e1 *= k1, e2 *= k2, e3 *= k3, e4 *= k4, e5 *= k5;
            }
            body *= kbody;
            if (i < 44) o *= double(i) * (1.0 / 44.0);                         // 1 ms onset, no click
            if (i >= fade_from) o *= double(total - i) / double(fade);  // fade the last few ms
            L[i - first] += float(o * gl);
            R[i - first] += float(o * gr);
            S[i - first] += float(o * gs);
        }
        done = end;
    }
};

std::unique_ptr<Voice> make_hit(const Instrument& in, const Note& n, int rate, size_t start, size_t limit, size_t bus_size) {
    switch (in.drum) {
    case Drum::Kick: return std::make_unique<Hit<Drum::Kick>>(in, n, rate, start, limit, bus_size);
    case Drum::Snare: return std::make_unique<Hit<Drum::Snare>>(in, n, rate, start, limit, bus_size);
    case Drum::Hat: return std::make_unique<Hit<Drum::Hat>>(in, n, rate, start, limit, bus_size);
    case Drum::OpenHat: return std::make_unique<Hit<Drum::OpenHat>>(in, n, rate, start, limit, bus_size);
    case Drum::Crash: return std::make_unique<Hit<Drum::Crash>>(in, n, rate, start, limit, bus_size);
    case Drum::Tom: return std::make_unique<Hit<Drum::Tom>>(in, n, rate, start, limit, bus_size);
    case Drum::Timpani: return std::make_unique<Hit<Drum::Timpani>>(in, n, rate, start, limit, bus_size);
    case Drum::None: break;
    }
    return nullptr;
}

// How long to keep mixing after the song's last frame: the longest release or drum decay, then the
// time for the echo to fall by 60 dB. Feedback 0.5 takes about 11 repeats, so a delay of 0.375 s
// adds some 4.1 s. The result lies between 0.5 and 20 seconds.
double tail_seconds(const Song& s) {
    double t = 0.5;
    for (auto& in : s.instruments) {
        double d = in.drum != Drum::None ? (in.drum_decay > 0 ? in.drum_decay : drum_default_decay(in.drum)) : in.release;
        t = std::max(t, d + 0.05);
    }
    if (s.echo_feedback > 0 && s.echo_beats > 0) {
        double d = s.echo_beats * s.seconds_per_beat();
        double repeats = std::log(0.001) / std::log(std::max(1e-6, s.echo_feedback)) + 1;
        t += d * std::min(repeats, 60.0);
    }
    return std::min(t, 20.0);
}

inline double limit(double u) {  // linear to 0.8, then saturating smoothly towards 1
    double a = std::fabs(u);
    if (a <= 0.8) return u;
    // The curve leaves the straight part with slope 1, so there is no kink at 0.8. An input of 1.2
    // comes out at about 0.993.
    double y = 0.8 + 0.2 * std::tanh((a - 0.8) / 0.2);
    return u < 0 ? -y : y;
}

// What a song's mix is made of: every note in mixing order (track by track, note by note) with
// its first frame, and the echo.
struct Plan {
    const Song* song = nullptr;
    int rate = 44100;
    double spb = 0.5;
    size_t n = 0, size = 0;  // frames played; frames mixed (past the end: what still rings)
    size_t delay = 0;        // the echo's delay in frames, 0 without an echo
    float feedback = 0;
    struct Event {
        size_t start = 0, limit = 0;  // limit: frames to the next hit of a drum on its track
        size_t track = 0, note = 0;
    };
    std::vector<Event> events;
    std::vector<size_t> by_start;  // indices into events, by first frame

    Plan(const Song& s, int r) : song(&s), rate(r), spb(s.seconds_per_beat()) {
        n = s.frames(rate);
        size = n + size_t(tail_seconds(s) * rate);
        for (size_t t = 0; t < s.tracks.size(); ++t) {
            const Track& tr = s.tracks[t];
            const bool drum = s.instruments[size_t(tr.instrument)].drum != Drum::None;
            for (size_t k = 0; k < tr.notes.size(); ++k) {
                Event e;
                e.start = size_t(std::llround(tr.notes[k].beat * spb * rate));
                // Voices compute size - start without a sign, so nothing may start at or after the
                // end.
                if (e.start >= size) continue;
                e.track = t, e.note = k, e.limit = size;
                // Looks for the next strictly later frame: two hits written on the same beat do
                // not cut each other off. Pitched notes keep limit = size, which they do not use.
                for (size_t m = k + 1; drum && m < tr.notes.size(); ++m) {
                    size_t next = size_t(std::llround(tr.notes[m].beat * spb * rate));
                    if (next > e.start) {
                        e.limit = next - e.start;
                        break;
                    }
                }
                events.push_back(e);
            }
        }
        by_start.resize(events.size());
        for (size_t i = 0; i < events.size(); ++i) by_start[i] = i;
        // Stable, so events that start together stay in mixing order.
        std::stable_sort(by_start.begin(), by_start.end(), [&](size_t x, size_t y) { return events[x].start < events[y].start; });
        if (s.echo_beats > 0 && s.echo_feedback > 0) {
            // At least one frame, because the delay is used as ring size and as divisor. Delay
            // stays 0 unless both echo settings are above zero.
            delay = std::max<size_t>(1, size_t(std::llround(s.echo_beats * spb * rate)));
            feedback = float(s.echo_feedback);
        }
    }

    // A frame the event has surely stopped sounding by (at most its first frame + its length).
    size_t ends_by(size_t event) const {
        const Event& e = events[event];
        const Instrument& in = song->instruments[size_t(song->tracks[e.track].instrument)];
        const Note& note = song->tracks[e.track].notes[e.note];
        const double fs = rate;
        if (in.drum != Drum::None)
            return e.start + size_t((in.drum_decay > 0 ? in.drum_decay : drum_default_decay(in.drum)) * fs) + 1;
        const size_t on = std::max<size_t>(1, size_t(std::llround(note.length * spb * in.gate * fs)));
        return e.start + on + std::max<size_t>(size_t(0.004 * fs), size_t(in.release * fs));
    }
    bool sends(size_t event) const {
        return song->instruments[size_t(song->tracks[events[event].track].instrument)].echo > 0;
    }

    std::unique_ptr<Voice> voice(size_t event) const {
        const Event& e = events[event];
        const Track& tr = song->tracks[e.track];
        const Instrument& in = song->instruments[size_t(tr.instrument)];
        const Note& note = tr.notes[e.note];
        if (in.drum == Drum::None) return make_tone(in, note, spb, rate, e.start, size);
        return make_hit(in, note, rate, e.start, e.limit, size);
    }
};

// Mixes a song's frames in order, a piece at a time: the notes sounding in each piece, summed in
// mixing order, and the ping-pong echo, so that any split gives the same samples as one piece.
class Core {
public:
    // Keeps a reference to the plan, which must outlive it. The three rings stay empty without an
    // echo.
    explicit Core(const Plan& p) : plan_(p) {
        el_.assign(p.delay, 0.f);
        er_.assign(p.delay, 0.f);
        sent_.assign(p.delay, 0.f);
    }
    size_t pos() const { return pos_; }
    size_t bytes() const { return (el_.size() + er_.size() + sent_.size() + send_.capacity()) * sizeof(float); }

    // A fresh mix starting at `frame` instead of 0, heard only from `heard` on: the notes
    // sounding at `frame` are caught up by catch_up(), the echo starts empty (what earlier notes
    // sent to it is missing), and notes that neither send to the echo nor sound at `heard` are
    // left out.
    void seek(size_t frame, size_t heard) {
        heard_from_ = heard;
        while (next_ < plan_.by_start.size() && plan_.events[plan_.by_start[next_]].start < frame) {
            const size_t ev = plan_.by_start[next_++];
            // A note that sends to the echo is kept although it ends before `heard`, because its
            // repeats may last beyond that point.
            if (plan_.ends_by(ev) <= frame || (!plan_.sends(ev) && plan_.ends_by(ev) <= heard)) continue;
            std::unique_ptr<Voice> v = plan_.voice(ev);
            // The voice knows its exact length, including a cut by the next hit, so it can still
            // be dropped where ends_by() was too generous.
            if (v->start + v->total > frame) behind_.emplace_back(ev, std::move(v));
        }
        pos_ = frame;
    }
    // Runs the notes seek() found sounding up to its frame, about `budget` frames' worth (less
    // what it used); true once all are there.
    bool catch_up(size_t& budget) {
        // Voices have no way to jump ahead, so they are run and their output thrown away. Each
        // remembers how far it got, so a call that runs out of budget is picked up by the next.
        // This must return true before render() is used after a seek().
        while (!behind_.empty()) {
            Voice& v = *behind_.back().second;
            while (v.start + v.done < pos_) {
                if (budget == 0) return false;
                const size_t c = std::min({size_t(4096), pos_ - v.start - v.done, budget});
                scratch_l_.assign(c, 0.f), scratch_r_.assign(c, 0.f), send_.assign(c, 0.f);
                v.run(c, scratch_l_.data(), scratch_r_.data(), send_.data());
                budget -= c;
            }
            insert(behind_.back().first, std::move(behind_.back().second));
            behind_.pop_back();
        }
        // Assigning new vectors releases the memory, which clear() would not.
        scratch_l_ = std::vector<float>(), scratch_r_ = std::vector<float>();
        return true;
    }

    // Mixes frames [pos, pos + count) into L and R (count <= the frames left).
    void render(size_t count, float* L, float* R) {
        std::fill(L, L + count, 0.f);
        std::fill(R, R + count, 0.f);
        send_.assign(count, 0.f);
        float* S = send_.data();
        const size_t end = pos_ + count;
        // Creates voices only when their first frame falls into this piece, so memory follows the
        // notes sounding and not the length of the song.
        while (next_ < plan_.by_start.size() && plan_.events[plan_.by_start[next_]].start < end) {
            const size_t ev = plan_.by_start[next_++];
            if (heard_from_ > 0 && !plan_.sends(ev) && plan_.ends_by(ev) <= heard_from_) continue;  // never heard
            insert(ev, plan_.voice(ev));
        }
        for (auto& [ev, v] : voices_) {
            // A voice may begin or end inside the piece; only the overlap is run, and the offsets
            // put it at the right frame.
            const size_t from = std::max(pos_, v->start + v->done), to = std::min(end, v->start + v->total);
            if (from < to) v->run(to - from, L + (from - pos_), R + (from - pos_), S + (from - pos_));
        }
        voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const auto& x) { return x.second->done >= x.second->total; }),
                      voices_.end());
        // ping-pong echo: the first repeat on the left, then right, left...; each repeat reads the
        // other side `delay` frames back, so rings of `delay` frames hold what is needed
        if (const size_t d = plan_.delay) {
            const float fb = plan_.feedback;
            for (size_t i = pos_; i < end; ++i) {
                const size_t j = i % d, k = i - pos_;  // the rings hold frame i - d until it is overwritten
                if (i >= d) {
                    // The send is low-passed once on its way in and not again on each repeat.
                    // Leaving that filter aside, a click of 1 with feedback 0.5 returns as 1 on
                    // the left after d frames, 0.5 on the right after 2d and 0.25 on the left
                    // after 3d.
                    lp_ += (sent_[j] - lp_) * 0.35f;
                    const float l = lp_ + fb * er_[j];
                    // Both sides are worked out before either ring is written, since this line
                    // needs the left value from d frames ago.
                    const float r = fb * el_[j];
                    el_[j] = l;
                    er_[j] = r;
                    L[k] += l;
                    R[k] += r;
                }
                // Stored last, because the same slot held the send of frame i - d that was read
                // above.
                sent_[j] = S[k];
            }
        }
        pos_ = end;
    }

private:
    void insert(size_t ev, std::unique_ptr<Voice> v) {
        // Sorted by event index, not by when a voice joined. Float sums depend on their order, so
        // this keeps the samples identical for any split into pieces.
        auto at = std::lower_bound(voices_.begin(), voices_.end(), ev, [](const auto& x, size_t e) { return x.first < e; });
        voices_.emplace(at, ev, std::move(v));
    }
    const Plan& plan_;
    size_t pos_ = 0, next_ = 0, heard_from_ = 0;
    std::vector<std::pair<size_t, std::unique_ptr<Voice>>> voices_;  // sounding, in mixing order
    std::vector<std::pair<size_t, std::unique_ptr<Voice>>> behind_;  // to catch up to pos_
    std::vector<float> el_, er_, sent_, send_, scratch_l_, scratch_r_;
    float lp_ = 0;
};

// How hard the mix is driven into the limiter so that its loudest sample lands on the song's peak.
double drive_of(const Song& song, float peak) {
    // At a punch of 1.6 dB the loudest sample reaches the limiter at 1.2 and leaves at about 0.993
    // of the target; every further dB pushes it deeper. A silent mix gets 0 instead of a division
    // by zero.
    return peak > 1e-9f ? 1.2 / peak * std::pow(10.0, (song.punch_db - 1.6) / 20.0) : 0.0;
}

inline int16_t to_sample(float v, double drive, double target) {
    double y = target * limit(v * drive) * 32767.0;
    // Leaves room for the half added in rounding, so the conversion cannot leave the 16-bit range.
    y = std::clamp(y, -32766.0, 32766.0);
    return int16_t(y < 0 ? y - 0.5 : y + 0.5);
}

// One-shots end in silence: the last 10 ms fade out. `first` is the song frame of l[0].
void fade_end(size_t n, int rate, size_t first, float* l, float* r, size_t count) {
    // The gain depends on the song frame alone, so fading in pieces equals fading in one go. The
    // last frame gets exactly 0. A song shorter than 10 ms fades over its whole length.
    const size_t f = std::min(n, size_t(0.01 * rate));
    for (size_t k = std::max(first, n - f); k < std::min(n, first + count); ++k) {
        const float g = float(n - 1 - k) / float(f);
        l[k - first] *= g;
        r[k - first] *= g;
    }
}

// The whole mix in one piece: a loop's tail carried round into its start, a one-shot's end faded.
void mix_whole(const Song& song, int rate, bool wrap, std::vector<float>& l, std::vector<float>& r) {
    const Plan plan(song, rate);
    const size_t n = plan.n;
    l.assign(plan.size, 0.f);
    r.assign(plan.size, 0.f);
    {
        Core core(plan);
        core.render(plan.size, l.data(), r.data());
    }
    if (song.loop && wrap && n > 0) {
        for (size_t i = n; i < plan.size; ++i) {
            // The remainder is needed when the tail is longer than the loop: with n = 100 and size
            // = 250, frames 200 to 249 land on 0 to 49 as well.
            l[i % n] += l[i];
            r[i % n] += r[i];
        }
    }
    l.resize(n);
    r.resize(n);
    if (!song.loop) fade_end(n, rate, 0, l.data(), r.data(), n);
}

float peak_of(const std::vector<float>& l, const std::vector<float>& r) {
    float peak = 0;
    for (size_t i = 0; i < l.size(); ++i) peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
    return peak;
}


}  // namespace

// A loop lasts exactly its beats so that it repeats in time; only one-shots get the extra tail.
double Song::seconds() const { return beats * seconds_per_beat() + (loop ? 0.0 : tail); }
size_t Song::frames(int rate) const { return size_t(std::llround(seconds() * rate)); }

double pitch_of(std::string_view name) {
    Token t{std::string(name), 1, 1};
    return parse_pitch("pitch", t, t.text);
}

Song parse(std::string_view text, std::string_view name) {
    Parser p;
    p.song = std::string(name);
    p.out.name = p.song;
    size_t i = 0;
    int no = 0;
    // The <= handles a last line without a newline. Text that ends in a newline gives one more
    // empty line, which line() ignores.
    while (i <= text.size()) {
        size_t j = text.find('\n', i);
        if (j == std::string_view::npos) j = text.size();
        p.line(std::string(text.substr(i, j - i)), ++no);
        i = j + 1;
    }
    p.finish();
    return p.out;
}

Pcm render(const Song& song, const RenderOptions& opt) {
    std::vector<float> l, r;
    mix_whole(song, opt.rate, opt.wrap_loop_tail, l, r);
    const size_t n = l.size();
    Pcm pcm;
    pcm.rate = opt.rate;
    pcm.samples.resize(n * 2);
    const double target = std::pow(10.0, song.peak_db / 20.0);
    // the top punch_db (1.6 dB unless the song asks for more) go through the limiter
    const double drive = opt.normalize ? drive_of(song, peak_of(l, r)) : 1.0 / target;
    for (size_t i = 0; i < n; ++i) {
        pcm.samples[2 * i] = to_sample(l[i], drive, target);
        pcm.samples[2 * i + 1] = to_sample(r[i], drive, target);
    }
    return pcm;
}

// The loudest value before drive and limiting, with a loop's tail folded in. This is the number a
// Stream needs to match render(), so it should be taken at the same rate.
float raw_peak(const Song& song, int rate) {
    std::vector<float> l, r;
    mix_whole(song, rate, true, l, r);
    return peak_of(l, r);
}

// A stream sums mixes of the song that run side by side, each reading song frame T + offset at
// output frame T: the current pass (offset -start of the pass) and what still rings past the end
// of the passes before it, frames n + k, 2n + k... as render() carries them round into frame k.
// Before the first pass there is no earlier pass: stand-ins start shortly before the end (early
// enough that the echo they start without has died away to nothing) and are run up to the end.
struct Stream::Impl {
    static constexpr size_t kPiece = 4096;
    Song song;
    // Declared after song because it is built from it and keeps a pointer to it; swapping the two
    // members would break construction.
    Plan plan;
    double drive = 0, target = 1;
    float raw_peak = 0;
    size_t made = 0;  // frames made, all passes
    struct Mix {
        long long offset;
        std::unique_ptr<Core> core;
        size_t frame(size_t t) const { return size_t((long long)t + offset); }
    };
    std::vector<Mix> mixes;  // by offset, the current pass first
    std::vector<float> l, r, tl, tr;

    Impl(Song s, float peak, int rate) : song(std::move(s)), plan(song, rate) {
        target = std::pow(10.0, song.peak_db / 20.0);
        drive = drive_of(song, peak);
        raw_peak = peak;
        mixes.push_back({0, std::make_unique<Core>(plan)});
        if (song.loop && plan.n > 0) {
            // an echo repeat is `feedback` times the one before: after this many it is below 1e-7
            size_t warm = 0;
            if (plan.delay > 0)
                warm = plan.delay * (size_t(std::ceil(std::log(1e-7) / std::log(double(plan.feedback)))) + 2);
            const size_t from = plan.n > warm ? plan.n - warm : 0;
            for (size_t m = 1; m * plan.n < plan.size; ++m) {
                auto c = std::make_unique<Core>(plan);
                c->seek(from, m * plan.n);
                mixes.push_back({(long long)(m * plan.n), std::move(c)});
            }
        }
        l.resize(kPiece), r.resize(kPiece), tl.resize(kPiece), tr.resize(kPiece);
    }

    // Brings every mix up to the frame it must deliver next, within about `budget` frames of work.
    // Calling it repeatedly before the first read() spreads the warm-up; once everything is in
    // place it does nothing and returns true.
    bool prepare(size_t budget) {
        for (Mix& m : mixes) {
            if (!m.core->catch_up(budget)) return false;
            while (m.core->pos() < m.frame(made)) {
                if (budget == 0) return false;
                const size_t c = std::min({kPiece, budget, m.frame(made) - m.core->pos()});
                m.core->render(c, tl.data(), tr.data());
                budget -= c;
            }
        }
        return true;
    }

    size_t read(int16_t* out, size_t max) {
        // Finishes at once whatever warm-up is left, so reading is correct without an earlier
        // prepare(), only slower the first time.
        prepare(SIZE_MAX);
        const size_t n = plan.n;
        size_t done = 0;
        while (done < max && n > 0 && (song.loop || made < n)) {
            const size_t k = made % n;
            // A new pass begins with a fresh mix in front, while the one before stays on to ring
            // out. The first pass was already made by the constructor.
            if (song.loop && k == 0 && made > 0) mixes.insert(mixes.begin(), Mix{-(long long)made, std::make_unique<Core>(plan)});
            // Drops mixes that have run past their last ringing frame. The front one stays, since
            // its frame k is below n.
            mixes.erase(std::remove_if(mixes.begin(), mixes.end(), [&](const Mix& m) { return m.frame(made) >= plan.size; }),
                        mixes.end());
            // Stops at the end of the pass, so that the next one starts at the beginning of a
            // piece.
            const size_t count = std::min({max - done, n - k, kPiece});
            mixes.front().core->render(count, l.data(), r.data());
            // Nearer passes are added first, the same order in which mix_whole() folds its tail,
            // which matters for float rounding.
            for (size_t i = 1; i < mixes.size(); ++i) {
                // A mix may run out inside this piece; only the frames it has left are added.
                const size_t c = std::min(count, plan.size - mixes[i].frame(made));
                mixes[i].core->render(c, tl.data(), tr.data());
                for (size_t f = 0; f < c; ++f) {
                    l[f] += tl[f];
                    r[f] += tr[f];
                }
            }
            if (!song.loop) fade_end(n, plan.rate, k, l.data(), r.data(), count);
            for (size_t f = 0; f < count; ++f) {
                out[2 * (done + f)] = to_sample(l[f], drive, target);
                out[2 * (done + f) + 1] = to_sample(r[f], drive, target);
            }
            done += count;
            made += count;
        }
        return done;
    }
};

Stream::Stream(Song song, float raw_peak, int rate) : impl_(std::make_unique<Impl>(std::move(song), raw_peak, rate)) {}
Stream::~Stream() = default;
size_t Stream::frames() const { return impl_->plan.n; }
bool Stream::loops() const { return impl_->song.loop; }
bool Stream::prepare(size_t budget) { return impl_->prepare(budget); }
size_t Stream::read(int16_t* out, size_t max) { return impl_->read(out, max); }
// Counts within the current pass. A finished one-shot also gives 0, so use ended() to tell the end
// from the start.
size_t Stream::position() const { return impl_->plan.n ? impl_->made % impl_->plan.n : 0; }
// The raw peak is sent through the same drive, limiter and rounding as the samples, which gives
// the loudest output as a fraction of full scale without rendering anything.
double Stream::peak() const {
    const Plan& p = impl_->plan;
    return p.n ? std::abs(int(to_sample(impl_->raw_peak, impl_->drive, impl_->target))) / 32768.0 : 0.0;
}
bool Stream::ended() const { return !impl_->song.loop && impl_->made >= impl_->plan.n; }
// Counts sample buffers only; the notes of the song and the sounding voices are left out.
size_t Stream::bytes() const {
    size_t b = (impl_->l.size() + impl_->r.size() + impl_->tl.size() + impl_->tr.size()) * sizeof(float);
    for (const auto& m : impl_->mixes) b += m.core->bytes();
    return b;
}

Pcm render_text(std::string_view text, std::string_view name) { return render(parse(text, name)); }

}  // namespace synth

bool write_wav(const std::string& path, const Pcm& pcm) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    // Bytes are taken out by shifting, lowest first, so the file is little-endian as WAV requires
    // on any machine.
    auto u32 = [&](uint32_t v) {
        char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
        f.write(b, 4);
    };
    auto u16 = [&](uint16_t v) {
        char b[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
        f.write(b, 2);
    };
    const uint32_t bytes = uint32_t(pcm.samples.size() * 2);
    f.write("RIFF", 4);
    // The size field counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of
    // the data chunk's header, then the samples.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(uint32_t(pcm.rate));
    // Bytes per second: two channels of two bytes make 4 per frame, so 44100 Hz gives 176400.
    u32(uint32_t(pcm.rate) * 4);
    u16(4);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (int16_t s : pcm.samples) u16(uint16_t(s));
    // Stream errors stick, so this one test stands for a check after each write.
    return bool(f);
}

}  // namespace eng
