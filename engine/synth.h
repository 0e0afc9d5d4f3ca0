// A small synthesizer for the game's music and sound effects: pulse/triangle/saw/sine/noise
// oscillators with ADSR envelopes, vibrato, pitch glides, arpeggios, a resonant low-pass
// filter, stereo pan, a ping-pong echo and synthesized drums. Songs are written as text
// (the notation below), parsed into a Song and rendered to 16-bit stereo PCM.
//
// ---------------------------------------------------------------------------------------
// THE NOTATION
//
// A song is plain text, one statement per line. `#` at the start of a word begins a
// comment that runs to the end of the line (a `#` inside a word is a sharp: C#4).
//
// Header statements:
//   tempo 132            beats (quarter notes) per minute                    (default 120)
//   meter 4              beats per bar, used by the `|` bar checks            (default 4)
//   loop                 the song loops: every track must last exactly as long as the
//                        others, and the release/echo tail of the end is mixed into the
//                        start so the loop point joins without a click
//   tail 0.8             seconds rendered after the last note of a one-shot  (default 1)
//   peak -3              the rendered peak level in dBFS                     (default -3)
//   punch 6              how many dB of the loudest moments go through the soft limiter, to
//                        make a short effect denser at the same peak (0..12, default 1.6)
//   echo 0.75 0.35       ping-pong echo: delay in beats and feedback (0..0.9); each
//                        instrument sends to it with its `echo=` amount
//
// Instruments:  inst NAME key=value key=value ...
//   wave=pulse|tri|saw|sine|noise       tone oscillator                   (default pulse)
//   drum=kick|snare|hat|ohat|crash|tom|timp   a synthesized drum instead of a tone
//                                        (tom and timp are pitched: they play the note)
//   pw=0.25          pulse width 0.05..0.95          pwm=RATE,DEPTH  pulse width wobble
//   a= d= s= r=      attack, decay, release in seconds; sustain level 0..1
//   vib=RATE,DEPTH,DELAY   vibrato in Hz and semitones, fading in after DELAY seconds
//   cut=HZ res=0..1  low-pass cutoff and resonance; fenv=OCTAVES fdec=SECONDS opens the
//                    filter by OCTAVES at each note start, closing again over fdec
//   vol=0..1 pan=-1..1     level and stereo position
//   det=CENTS        a second, detuned oscillator (chorus)
//   sub=0..1         a sine one octave below (for basses)
//   gate=0..1        fraction of each note's length that is held before release (0.9)
//   arp=SECONDS      step time of {arpeggios}                              (0.045)
//   bend=SEMIS,SECONDS    each note starts SEMIS away and slides onto its pitch
//   echo=0..1        send to the echo
//   dec=SECONDS      drum decay (time to fade to silence);  tone=HZ  drum tuning
//   key=NOTE         pitch used by `x` hits on a pitched instrument       (C4)
//
// Phrases (reusable note sequences; may refer to other phrases):
//   @verse: E5:8 G5:8 C6:4 ...
// Repeating a `@name:` or `NAME:` line appends to it.
//
// Tracks:  INSTRUMENT: tokens ...     one track per instrument, polyphonic
//   C4 C#4 Db4 Bb2   a note: letter A-G, optional # or b, octave (C4 = middle C, A4 = 440 Hz)
//   C4:8             with a length: 1 whole, 2 half, 4 quarter, 8 eighth, 16, 32...;
//                    any N means 4/N beats, so 12 is an eighth-note triplet and 6 a
//                    quarter-note triplet. A dot adds half (4.), `+` adds lengths (2+8).
//                    Without a length a note takes the default length.
//   C4>G4:4          glide: slides from C4 to G4 over the note
//   [C4 E4 G4]:2     chord
//   {C4 E4 G4}:2     arpeggio: cycles the notes at the instrument's arp= rate
//   r  r:4           rest
//   x  X  x:8        a hit at the instrument's key (X at full velocity, x at 0.7);
//                    drums ignore pitch except tom and timp, which play notes
//   x.x.X...         step-sequencer row: one character per default length, x/X hit, . rest
//   ~:4              tie: lengthens the previous note (or chord) by the given length
//   L8  L16  L4.     sets the default length                                    (L4)
//   v0.8             velocity of the following notes                            (v1)
//   t+5  t-12  t0    transposes the following notes by semitones
//   ( ... )*4        repeat the enclosed tokens (a bare `)` repeats twice); nests.
//                    Settings changed inside (L, v, t) carry on after the repeat.
//   $verse           the tokens of phrase `verse`
//   |                bar check: an error unless the track is exactly on a bar line
//
// Example:
//   tempo 120
//   inst lead wave=pulse pw=0.25 a=0.005 d=0.1 s=0.6 r=0.1 vol=0.5
//   inst kick drum=kick
//   lead: L8 C5 E5 G5 C6 [C5 E5 G5]:2 |
//   kick: L8 x...x...
// ---------------------------------------------------------------------------------------
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// 16-bit PCM, interleaved stereo.
struct Pcm {
    int rate = 44100;
    std::vector<int16_t> samples;
    size_t frames() const { return samples.size() / 2; }
    double seconds() const { return rate > 0 ? double(frames()) / rate : 0.0; }
};

// A parse error. what() reads "NAME:LINE:COL: message".
class SynthError : public std::runtime_error {
public:
    SynthError(const std::string& msg, int line, int col) : std::runtime_error(msg), line_(line), col_(col) {}
    int line() const { return line_; }
    int col() const { return col_; }

private:
    int line_, col_;
};

namespace synth {

enum class Wave { Pulse, Tri, Saw, Sine, Noise };
enum class Drum { None, Kick, Snare, Hat, OpenHat, Crash, Tom, Timpani };

struct Instrument {
    std::string name;
    Wave wave = Wave::Pulse;
    Drum drum = Drum::None;
    double pw = 0.5, pwm_rate = 0, pwm_depth = 0;
    double attack = 0.005, decay = 0.1, sustain = 0.8, release = 0.08;
    double vib_rate = 0, vib_depth = 0, vib_delay = 0;
    double cutoff = 0, resonance = 0, fenv = 0, fdec = 0.2;  // cutoff 0 = no filter
    double volume = 0.5, pan = 0;
    double detune = 0, sub = 0;
    double gate = 0.9, arp = 0.045;
    double bend = 0, bend_time = 0.05;
    double echo = 0;
    double drum_decay = 0, drum_tone = 0;  // 0 = the drum's own default
    double key = 60;
};

// One sounding event. Pitches are MIDI note numbers (60 = C4); `glide_to` equals `pitch`
// unless the note slides. A chord is several notes with the same start.
struct Note {
    double beat = 0, length = 0;  // in beats
    double pitch = 60, glide_to = 60;
    double velocity = 1;
    std::vector<double> arp;      // non-empty for arpeggios
};

struct Track {
    int instrument = 0;
    std::vector<Note> notes;
    double beats = 0;             // where the track ends
};

struct Song {
    std::string name;
    double tempo = 120, meter = 4, tail = 1, peak_db = -3, punch_db = 1.6;
    double echo_beats = 0, echo_feedback = 0;
    bool loop = false;
    std::vector<Instrument> instruments;
    std::vector<Track> tracks;
    double beats = 0;             // length of the note content

    double seconds_per_beat() const { return 60.0 / tempo; }
    // The rendered length: the content for loops, content + tail for one-shots.
    double seconds() const;
    size_t frames(int rate) const;
};

// Parses a song. Throws SynthError naming the song, line and column on any mistake.
Song parse(std::string_view text, std::string_view name = "song");

struct RenderOptions {
    int rate = 44100;
    bool wrap_loop_tail = true;   // for loops: mix the tail past the end into the start
    bool normalize = true;        // false: raw mix level (1.0 = full scale), for comparing parts
};

// Renders to PCM of exactly song.frames(rate) frames, peak-normalized to song.peak_db
// through a soft limiter (no sample ever reaches full scale). Drum hits on one track damp
// the previous hit. Safe to call from several threads at once for different songs.
Pcm render(const Song& song, const RenderOptions& opt = {});

// The loudest sample of a song's mix before render() sets its level (what it scales by). Costs
// as much as rendering the song; a game keeps a table of these made beforehand.
float raw_peak(const Song& song, int rate = 44100);

// A song made a piece at a time as it plays, from its start: the same samples render() makes
// (for a loop, its first pass can differ from them by 1 in a few samples where its end rings
// into its start), a loop going round again for ever. `raw_peak` (as raw_peak() finds it) sets
// the level before anything is made. Holds a few pieces and the echo, not the song's PCM.
class Stream {
public:
    Stream(Song song, float raw_peak, int rate = 44100);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    size_t frames() const;  // one pass
    bool loops() const;
    // A loop's first frames need its end, which rings into them: does at most about `budget`
    // frames' worth of that work; true once the first read() costs no more than its own frames.
    bool prepare(size_t budget);
    // Writes the next frames (interleaved stereo) and returns how many: `max`, unless a one-shot
    // reaches its end. Finishes prepare() first when it is not done.
    size_t read(int16_t* out, size_t max);
    size_t position() const;  // the frame of the pass that read() makes next
    bool ended() const;       // a one-shot made to its end
    double peak() const;      // its loudest sample (0..1): the whole render's, known beforehand
    size_t bytes() const;     // the memory it holds for rendering
private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// parse + render.
Pcm render_text(std::string_view text, std::string_view name = "song");

// The MIDI number of a pitch name like "C#4"; throws SynthError on a malformed one.
double pitch_of(std::string_view name);

}  // namespace synth

// Writes a PCM buffer as a 16-bit stereo WAV file. False if the file cannot be written.
bool write_wav(const std::string& path, const Pcm& pcm);

}  // namespace eng
