// The synthesizer's notation and mixing, and the game's sounds rendered with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/sfx.h"
#include "engine/synth.h"
#include "menus/music_data.h"

using namespace eng;

namespace {

// The largest sample-to-sample step of either channel over frames [from, to).
int largest_step(const Pcm& p, size_t from, size_t to) {
    int m = 0;
    for (size_t f = from + 1; f < to; ++f)
        for (size_t c = 0; c < 2; ++c) m = std::max(m, std::abs(p.samples[2 * f + c] - p.samples[2 * (f - 1) + c]));
    return m;
}

// The step from the last frame back round to the first, as heard when the sound loops.
int seam_step(const Pcm& p) {
    size_t last = p.frames() - 1;
    return std::max(std::abs(p.samples[0] - p.samples[2 * last]), std::abs(p.samples[1] - p.samples[2 * last + 1]));
}

double rms(const Pcm& p) {
    double s = 0;
    for (int16_t v : p.samples) s += double(v) * v;
    return std::sqrt(s / double(p.samples.size()));
}

int peak(const Pcm& p) {
    int m = 0;
    for (int16_t v : p.samples) m = std::max(m, std::abs(int(v)));
    return m;
}

std::string error_of(const std::string& text) {
    try {
        synth::parse(text, "tune");
    } catch (const SynthError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(SynthNotation, NotesChordsRepeatsPhrasesAndLengths) {
    synth::Song s = synth::parse(R"(
tempo 90
inst lead wave=pulse pw=0.25
inst kit drum=snare
@up: C4:8 E4:8
lead: C4:8 A4 r:4 Bb3:4. [C4 E4 G4]:1 |
lead: C#5:12 C#5:12 C#5:12 G4:2+8 ~:8 |
lead: t2 ( $up )*2 t0 C4>C5:4 {C4 E4 G4}:4 |
kit:  L16 x...X... r:2 (x:4)*8 |
)");
    EXPECT_DOUBLE_EQ(s.tempo, 90);
    ASSERT_EQ(s.tracks.size(), 2u);
    const auto& n = s.tracks[0].notes;
    ASSERT_EQ(n.size(), 16u);
    EXPECT_DOUBLE_EQ(n[0].pitch, 60);    // C4
    EXPECT_DOUBLE_EQ(n[0].length, 0.5);  // an eighth
    EXPECT_DOUBLE_EQ(n[1].pitch, 69);    // A4 at the default length, a quarter
    EXPECT_DOUBLE_EQ(n[1].beat, 0.5);
    EXPECT_DOUBLE_EQ(n[1].length, 1);
    EXPECT_DOUBLE_EQ(n[2].pitch, 58);    // Bb3 after a quarter rest
    EXPECT_DOUBLE_EQ(n[2].beat, 2.5);
    EXPECT_DOUBLE_EQ(n[2].length, 1.5);  // dotted
    for (int k = 3; k < 6; ++k) {        // the chord: three notes together
        EXPECT_DOUBLE_EQ(n[size_t(k)].beat, 4);
        EXPECT_DOUBLE_EQ(n[size_t(k)].length, 4);
    }
    EXPECT_DOUBLE_EQ(n[5].pitch, 67);
    EXPECT_NEAR(n[7].beat, 8 + 1.0 / 3, 1e-12);  // triplets
    EXPECT_DOUBLE_EQ(n[9].length, 2.5 + 0.5);    // 2+8 tied to another 8
    EXPECT_DOUBLE_EQ(n[10].pitch, 62);           // the phrase, transposed up a tone, twice
    EXPECT_DOUBLE_EQ(n[12].pitch, 62);
    EXPECT_DOUBLE_EQ(n[13].pitch, 66);
    EXPECT_DOUBLE_EQ(n[14].pitch, 60);           // glide
    EXPECT_DOUBLE_EQ(n[14].glide_to, 72);
    EXPECT_EQ(n[15].arp, (std::vector<double>{60, 64, 67}));
    EXPECT_DOUBLE_EQ(s.tracks[0].beats, 16);
    const auto& k = s.tracks[1].notes;           // step row: only the x and X steps sound
    ASSERT_EQ(k.size(), 10u);
    EXPECT_DOUBLE_EQ(k[1].beat, 1);
    EXPECT_GT(k[1].velocity, k[0].velocity);     // X is accented
    EXPECT_DOUBLE_EQ(s.beats, 16);
    EXPECT_NEAR(s.seconds(), 16 * 60.0 / 90 + 1, 1e-12);  // one-shot: content + default tail
    EXPECT_DOUBLE_EQ(synth::pitch_of("A4"), 69);
}

TEST(SynthNotation, MistakesGiveClearErrorsNamingTheSpot) {
    const std::string head = "inst lead\n";
    EXPECT_EQ(error_of(head + "lead: C4 H4:8"),
              "tune:2:10: bad note 'H4' (expected a letter A-G, an optional # or b and an octave 0-9, like C#4)");
    EXPECT_NE(error_of(head + "lead: C4:7x").find("tune:2:7: bad length '7x'"), std::string::npos);
    EXPECT_NE(error_of(head + "lead: C4:4 D4:4 E4:4 |").find("tune:2:22: bar check failed"), std::string::npos);
    EXPECT_NE(error_of(head + "lead: ( C4 D4").find("'(' without a matching ')'"), std::string::npos);
    EXPECT_NE(error_of(head + "lead: $nothing").find("unknown phrase '$nothing'"), std::string::npos);
    EXPECT_NE(error_of(head + "bass: C2").find("track for unknown instrument 'bass'"), std::string::npos);
    EXPECT_NE(error_of("inst lead wave=kazoo").find("unknown wave 'kazoo'"), std::string::npos);
    EXPECT_NE(error_of("loop\ninst a\ninst b\na: C4:1\nb: C4:1 C4:1").find("track 'a' lasts 4 beats but the song lasts 8"),
              std::string::npos);
    EXPECT_NE(error_of(head + "@p: $p\nlead: $p").find("nest too deep"), std::string::npos);
    EXPECT_THROW(synth::pitch_of("C"), SynthError);
}

TEST(SynthRender, ALoopJoinsItsStartWithoutAClick) {
    // A held note runs right up to the loop point and an echo rings past it: the join is
    // only smooth if what sounds past the end is carried round into the start.
    const char* text = R"(
tempo 120
loop
echo 0.5 0.4
inst pad wave=tri a=0.001 d=0.2 s=0.9 r=0.4 gate=1 vol=0.6 echo=0.5
inst kick drum=kick
pad: C3:2 G3:2 | E3:1 |
kick: x x x x | x x x x |
)";
    synth::Song song = synth::parse(text);
    Pcm joined = synth::render(song);
    synth::RenderOptions raw;
    raw.wrap_loop_tail = false;
    Pcm cut = synth::render(song, raw);
    ASSERT_EQ(joined.frames(), size_t(44100 * 4));
    const size_t n = joined.frames(), w = 2048;
    const int local = std::max(largest_step(joined, n - w, n), largest_step(joined, 0, w));
    EXPECT_LE(seam_step(joined), local);                    // no bigger than an ordinary step
    EXPECT_LT(seam_step(joined), 0.1 * rms(joined));
    EXPECT_GT(seam_step(cut), 4 * largest_step(cut, n - w, n));  // and without the carry, a click
}

struct GameSounds : ::testing::Test {
    static void SetUpTestSuite() { sounds = new std::map<std::string, Pcm>(grimbeak::render_game_sounds()); }
    static void TearDownTestSuite() {
        delete sounds;
        sounds = nullptr;
    }
    static std::map<std::string, Pcm>* sounds;
};
std::map<std::string, Pcm>* GameSounds::sounds = nullptr;

TEST_F(GameSounds, NeverClipAndLoopSeamlesslyForAtLeastThirtySeconds) {
    ASSERT_EQ(sounds->size(), grimbeak::game_sound_names().size());
    for (const auto& [name, p] : *sounds) {
        SCOPED_TRACE(name);
        ASSERT_EQ(p.rate, 44100);
        ASSERT_GT(p.frames(), 1000u);
        EXPECT_LT(peak(p), 32767);
        EXPECT_GT(rms(p), 100);  // not silent
        if (grimbeak::game_sound_loops(name)) {
            EXPECT_GE(p.seconds(), 30.0);
            EXPECT_NEAR(peak(p), 32767 * 0.708, 32767 * 0.02);  // about -3 dBFS
            const size_t n = p.frames(), w = 4096;
            EXPECT_LE(seam_step(p), std::max(largest_step(p, n - w, n), largest_step(p, 0, w)));
            EXPECT_LT(seam_step(p), 0.1 * rms(p));
        }
    }
    EXPECT_GE(sounds->at("sndCutscene").seconds(), 40.0);
    EXPECT_LE(sounds->at("sndCutscene").seconds(), 60.0);
    EXPECT_GE(sounds->at("sndFoodFrenzy").seconds(), 2.0);
    EXPECT_LE(sounds->at("sndFoodFrenzy").seconds(), 3.0);
}

// Every jingle and effect over the loudest music, turned down as the mixer ducks it under that
// effect, stays under full scale; and no effect is more than 2 dB louder than the music's peaks.
TEST_F(GameSounds, AJingleOverTheLoudestMusicStaysUnderFullScale) {
    int loudest = 0;
    std::string music;
    for (const char* m : {"sndMenu", "sndGame", "sndFinale", "sndCutscene"})
        if (peak(sounds->at(m)) > loudest) loudest = peak(sounds->at(m)), music = m;
    const Pcm& mus = sounds->at(music);
    for (const std::string& j : grimbeak::game_sound_names()) {
        if (grimbeak::game_sound_loops(j) || j == "sndCutscene") continue;
        SCOPED_TRACE(j);
        const Pcm& jin = sounds->at(j);
        const double duck = grimbeak::music_duck_gain(j);
        EXPECT_LT(duck, 1.0);  // every effect dips the music
        EXPECT_LT(peak(jin), loudest * 1.26);
        EXPECT_LT(loudest * duck + peak(jin), 32767);  // even with both peaks landing on the same sample
        for (size_t at = 0; at + jin.frames() < mus.frames(); at += mus.frames() / 7) {
            double m = 0;
            for (size_t i = 0; i < jin.samples.size(); ++i)
                m = std::max(m, std::fabs(mus.samples[2 * at + i] * duck + jin.samples[i]));
            EXPECT_LT(m, 32767);
        }
    }
}

TEST_F(GameSounds, LengthsAreKnownWithoutRendering) {
    auto lengths = grimbeak::game_sound_lengths();
    ASSERT_EQ(lengths.size(), sounds->size());
    for (const auto& [name, p] : *sounds) EXPECT_DOUBLE_EQ(lengths.at(name), p.seconds()) << name;
}


namespace {

// What a stream makes, read in pieces of the given sizes (cycled) until `frames` are read or it ends.
std::vector<int16_t> read_stream(synth::Stream& s, size_t frames, std::initializer_list<size_t> pieces) {
    std::vector<int16_t> out(2 * frames);
    size_t got = 0;
    for (size_t k = 0; got < frames; ++k) {
        const size_t want = std::min(*(pieces.begin() + long(k % pieces.size())), frames - got);
        const size_t n = s.read(out.data() + 2 * got, want);
        got += n;
        if (n < want) break;
    }
    out.resize(2 * got);
    return out;
}

// Samples of pass `pass` (0 = the first) of a stream's output that differ from the whole render,
// and by how much at most.
struct Diff {
    size_t count = 0;
    int most = 0;
};
Diff differ(const std::vector<int16_t>& streamed, const Pcm& whole, size_t pass) {
    Diff d;
    const size_t base = pass * whole.samples.size();
    for (size_t i = 0; i < whole.samples.size(); ++i) {
        const int x = std::abs(int(streamed.at(base + i)) - whole.samples[i]);
        d.count += x != 0;
        d.most = std::max(d.most, x);
    }
    return d;
}

}  // namespace

// Made a piece at a time, every sound is what the whole render makes: the first pass of a loop
// within 1 (it starts with what its end carries round), the passes after it exactly; the level
// comes from the table of peaks, which is checked against the mix here.
TEST_F(GameSounds, EverySoundMadeInPiecesIsTheWholeRender) {
    for (const std::string& name : grimbeak::game_sound_names()) {
        SCOPED_TRACE(name);
        const synth::Song song = synth::parse(grimbeak::game_sound_source(name), name);
        EXPECT_EQ(grimbeak::table_raw_peak(name), synth::raw_peak(song))
            << "the table of peaks is out of date: build/render_music --peaks > menus/music_peaks.cpp";
        std::unique_ptr<synth::Stream> s = grimbeak::open_game_sound(name);
        ASSERT_TRUE(s);
        EXPECT_EQ(bool(grimbeak::open_game_track(name)), grimbeak::game_sound_is_music(name));
        const Pcm& whole = sounds->at(name);
        ASSERT_EQ(s->frames(), whole.frames());
        EXPECT_EQ(s->loops(), grimbeak::game_sound_loops(name));
        size_t slices = 0;
        while (!s->prepare(2205)) ++slices;  // the work before the first piece, in slices of 50 ms
        EXPECT_EQ(slices > 0, grimbeak::game_sound_loops(name));
        const size_t passes = s->loops() ? 2 : 1;
        std::vector<int16_t> out = read_stream(*s, passes * whole.frames() + 100, {11025, 1, 4096, 777});
        if (!s->loops()) {
            EXPECT_EQ(out.size(), whole.samples.size());  // a one-shot ends where the render does
            EXPECT_TRUE(s->ended());
        }
        const Diff first = differ(out, whole, 0);
        EXPECT_LE(first.most, 1);
        EXPECT_LE(first.count, whole.samples.size() / 1000);
        if (s->loops()) {
            EXPECT_EQ(differ(out, whole, 1).count, 0u);
            EXPECT_EQ(s->position(), 100u);
        } else {
            EXPECT_EQ(first.count, 0u);
        }
        if (grimbeak::game_sound_is_music(name)) {
            EXPECT_LT(s->bytes(), whole.samples.size() * sizeof(int16_t) / 8);  // far less than the track
        }
    }
}

// A short loop whose end rings on for longer than the loop itself (carried round more than once),
// and a one-shot with an echo: streamed in pieces of any size they are the whole render, and the
// loop goes on round its start without a step (its samples continuous across the join).
TEST(SynthStream, PiecesOfAnySizeMakeTheWholeRender) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"short loop, long echo", R"(
tempo 240
loop
echo 0.5 0.6
inst pad wave=saw a=0.001 d=0.2 s=0.9 r=1.5 gate=1 vol=0.6 echo=0.7 cut=2000 res=0.3
inst hat drum=ohat
pad: C4 E4 G4:2 |
hat: x x x x |
)"},
        {"one-shot", R"(
tempo 120
tail 0.5
echo 0.25 0.5
inst bell wave=sine a=0.002 d=0.3 s=0.3 r=0.4 vol=0.5 echo=0.5 vib=5,0.3,0.05
inst kick drum=kick
bell: {C5 E5 G5}:4 C6>G5:4
kick: X r X r
)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const synth::Song song = synth::parse(c.text, c.name);
        const Pcm whole = synth::render(song);
        for (std::initializer_list<size_t> pieces : {std::initializer_list<size_t>{1, 2, 3}, {333, 4096, 5000}, {100000}}) {
            synth::Stream s(song, synth::raw_peak(song));
            const size_t passes = song.loop ? 4 : 1;
            const std::vector<int16_t> out = read_stream(s, passes * whole.frames(), pieces);
            ASSERT_EQ(out.size(), passes * whole.samples.size());
            for (size_t p = 0; p < passes; ++p) {
                const Diff d = differ(out, whole, p);
                EXPECT_LE(d.most, 1) << "pass " << p;
                if (p > 0 || !song.loop) {
                    EXPECT_EQ(d.count, 0u) << "pass " << p;
                }
            }
            if (song.loop) {
                Pcm joined;
                joined.samples.assign(out.begin(), out.begin() + long(2 * whole.frames()));
                const size_t n = whole.frames(), w = 2048;
                const int step = std::max(std::abs(out[2 * n] - out[2 * n - 2]), std::abs(out[2 * n + 1] - out[2 * n - 1]));
                EXPECT_LE(step, std::max(largest_step(joined, n - w, n), largest_step(joined, 0, w)));
            }
        }
    }
}
