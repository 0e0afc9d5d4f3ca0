// The music made as it plays: the ring the audio thread plays from, filled a piece at a time,
// and the sound layer playing tracks through it (or, without a device, silently).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "engine/log.h"
#include "engine/sdl/audio.h"
#include "engine/synth.h"
#include "engine/tasks.h"
#include "menus/music_data.h"

using namespace eng;
using eng::sdl::MusicPlayer;

namespace {

// A short loop with an echo that rings round its join, and a one-shot.
constexpr const char* kLoop = R"(
tempo 240
loop
echo 0.5 0.5
inst pad wave=saw a=0.001 d=0.2 s=0.8 r=0.3 gate=1 vol=0.6 echo=0.6 cut=2500
inst hat drum=hat
pad: C4 E4 G4:2 | A4 F4 D4:2 |
hat: x x x x | x x x x |
)";
constexpr const char* kOnce = R"(
tempo 240
tail 0.2
inst bell wave=sine a=0.002 d=0.2 s=0.3 r=0.2 vol=0.5
bell: C5 E5 G5:2
)";

struct Track {
    synth::Song song;
    Pcm whole;
    explicit Track(const char* text) : song(synth::parse(text)), whole(synth::render(song)) {}
    MusicPlayer::Open open() const {
        synth::Song s = song;
        return [s] { return std::make_unique<synth::Stream>(s, synth::raw_peak(s)); };
    }
};

// Fills until the player has nothing more to do (the ring full or the track made to its end).
void fill_all(MusicPlayer& p) {
    for (int i = 0; i < 100000 && p.fill(); ++i) {
    }
}

std::vector<int16_t> heard(MusicPlayer& p, size_t frames) {
    std::vector<int16_t> out(2 * frames, int16_t(1234));
    p.mix(out.data(), frames);
    return out;
}

bool same(const std::vector<int16_t>& got, size_t got_from, const Pcm& pcm, size_t pcm_frame, size_t frames) {
    for (size_t i = 0; i < 2 * frames; ++i)
        if (got[2 * got_from + i] != pcm.samples[(2 * pcm_frame + i) % pcm.samples.size()]) return false;
    return true;
}

}  // namespace

// Heard in buffers of any size, with pieces made only now and then, a loop is its whole render
// pass after pass, continuous across each join; nothing is held but a ring of a second or so.
TEST(MusicPlayer, ALoopPlaysRoundAndRoundAsTheWholeRenderDoes) {
    const Track t(kLoop);
    MusicPlayer p(8192);
    p.start("loop", t.open(), false);
    EXPECT_TRUE(p.playing("loop"));
    std::vector<int16_t> silent = heard(p, 512);  // nothing made yet: silence, and not a gap
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(p.heard(), 0);
    const size_t n = t.whole.frames(), total = 3 * n + 1000;
    std::vector<int16_t> all;
    for (size_t k = 0; all.size() < 2 * total; ++k) {
        fill_all(p);
        std::vector<int16_t> b = heard(p, std::min<size_t>({size_t(1 + 997 * (k % 7)), 8192, total - all.size() / 2}));
        all.insert(all.end(), b.begin(), b.end());
    }
    EXPECT_EQ(p.gaps(), 0);
    for (size_t pass = 0; pass < 3; ++pass) EXPECT_TRUE(same(all, pass * n, t.whole, 0, n)) << "pass " << pass;
    for (size_t j : {n, 2 * n}) {  // across the join: no bigger step than the music's own
        int step = 0, largest = 0;
        for (size_t c = 0; c < 2; ++c) {
            step = std::max(step, std::abs(all[2 * j + c] - all[2 * (j - 1) + c]));
            for (size_t f = j - 2048; f < j + 2048; ++f)
                if (f != j) largest = std::max(largest, std::abs(all[2 * f + c] - all[2 * (f - 1) + c]));
        }
        EXPECT_LE(step, largest);
    }
    EXPECT_LT(p.bytes(), t.whole.samples.size() * sizeof(int16_t));
}

// A track changed in the middle of a piece: what is heard next is the new track from its
// start, nothing of the old one's ring; a piece of the old one made late goes nowhere.
TEST(MusicPlayer, ATrackChangedMidPieceStartsTheNewOneAtItsBeginning) {
    const Track a(kLoop), b(kOnce);
    MusicPlayer p(16384);
    p.start("a", a.open(), false);
    fill_all(p);
    std::vector<int16_t> first = heard(p, 3000);  // part way through the first piece
    EXPECT_TRUE(same(first, 0, a.whole, 0, 3000));
    EXPECT_GT(p.ahead(), 0u);
    p.start("b", b.open(), true);
    EXPECT_FALSE(p.playing("a"));
    EXPECT_TRUE(p.playing("b"));
    EXPECT_EQ(p.ahead(), 0u);
    fill_all(p);
    std::vector<int16_t> next = heard(p, 2000);
    EXPECT_TRUE(same(next, 0, b.whole, 0, 2000));
    // a one-shot ends: heard to its last frame, then silence, and no longer playing
    std::vector<int16_t> rest;
    for (int i = 0; i < 100 && p.playing("b"); ++i) {
        fill_all(p);
        std::vector<int16_t> x = heard(p, 1000);
        rest.insert(rest.end(), x.begin(), x.end());
    }
    EXPECT_FALSE(p.playing("b"));
    EXPECT_EQ(p.heard(), long(b.whole.frames()));
    EXPECT_TRUE(same(rest, 0, b.whole, 2000, b.whole.frames() - 2000));
    EXPECT_TRUE(std::all_of(rest.begin() + long(2 * (b.whole.frames() - 2000)), rest.end(), [](int16_t v) { return v == 0; }));
    p.stop();
    EXPECT_FALSE(p.playing("b"));
}

// Paused, the music waits where it is; the music volume scales it as a mixer channel's does,
// and under a ducking effect it glides down in 3 ms and back up in 150 ms.
TEST(MusicPlayer, PauseVolumeAndDucking) {
    const Track t(kLoop);
    MusicPlayer p(32768);
    p.start("loop", t.open(), false);
    fill_all(p);
    heard(p, 100);
    p.pause(true);
    std::vector<int16_t> paused = heard(p, 500);
    EXPECT_TRUE(std::all_of(paused.begin(), paused.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(p.heard(), 100);
    p.pause(false);
    p.set_volume(MIX_MAX_VOLUME / 2);
    std::vector<int16_t> half = heard(p, 1000);
    for (size_t i = 0; i < half.size(); ++i) ASSERT_EQ(half[i], t.whole.samples[200 + i] * 64 / 128) << i;
    p.set_volume(MIX_MAX_VOLUME);
    p.set_duck_target(0.25f);
    std::vector<int16_t> down = heard(p, 441);  // 10 ms: down after 3
    const size_t at = 1100 + 300;
    EXPECT_NEAR(down[2 * 300], t.whole.samples[2 * at] * 0.25, 1.0);
    p.set_duck_target(1.0f);
    std::vector<int16_t> up = heard(p, 8000);  // back up after 150 ms (6615 frames)
    EXPECT_EQ(up[2 * 7000], t.whole.samples[2 * (1541 + 7000)]);
    EXPECT_LE(std::abs(up[2 * 3000]), std::abs(t.whole.samples[2 * (1541 + 3000)]) * 0.72 + 1);  // on its way
}

namespace {

struct StreamingAudio {
    std::unique_ptr<Tasks> tasks = make_inline_tasks();
    sdl::SdlAudio audio{{}};
    std::map<std::string, int> opened;
    explicit StreamingAudio(const Track& loop, const Track& once) {
        sdl::SdlAudio::Maker m;
        m.lengths = {{"sndLoop", loop.whole.seconds()}, {"sndOnce", once.whole.seconds()}};
        m.tracks = {"sndLoop", "sndOnce"};
        m.make = [](const std::string&) { return sdl::Sound{}; };
        m.open_track = [this, l = loop.song, o = once.song](const std::string& name) {
            ++opened[name];
            const synth::Song& s = name == "sndLoop" ? l : o;
            return std::make_unique<synth::Stream>(s, synth::raw_peak(s));
        };
        audio.set_maker(m, *tasks);
    }
};

}  // namespace

// The sound layer plays tracks made as they play: started at once, changed at a room change, the
// music switch's stop; nothing of a track is made whole or held.
TEST(MusicPlayer, TracksPlayThroughTheSoundLayerMadeAsTheyPlay) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    const Track loop(kLoop), once(kOnce);
    StreamingAudio s(loop, once);
    s.audio.play_music("sndLoop", true);
    EXPECT_TRUE(s.audio.is_playing("sndLoop"));
    for (int i = 0; i < 5; ++i) s.audio.advance(1.0 / 30);  // pieces made between steps
    if (s.audio.device_open()) {
        EXPECT_EQ(s.opened["sndLoop"], 1);
        EXPECT_GT(s.audio.held().bytes, 0u);
        EXPECT_LT(s.audio.held().bytes, loop.whole.samples.size() * sizeof(int16_t) * 2);
    }
    s.audio.play_music("sndOnce", false);  // a room change
    EXPECT_FALSE(s.audio.is_playing("sndLoop"));
    EXPECT_TRUE(s.audio.is_playing("sndOnce"));
    s.audio.advance(1.0 / 30);
    s.audio.stop_music();
    EXPECT_FALSE(s.audio.is_playing("sndOnce"));
    s.audio.play_music("sndLoop", true);
    s.audio.pause(true);
    s.audio.pause(false);
    s.audio.stop_all();
    EXPECT_FALSE(s.audio.is_playing("sndLoop"));
}

// Without a sound device: one clear line in the log, and the game's questions answered as by the
// silent stand-in (a track plays for its length); nothing is made.
TEST(MusicPlayer, WithoutASoundDeviceOneLineAndSilence) {
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    Log::get().enable(true);
    Log::get().clear();
    const Track loop(kLoop), once(kOnce);
    {
        StreamingAudio s(loop, once);
        EXPECT_FALSE(s.audio.device_open());
        size_t lines = 0;
        for (const std::string& l : Log::get().lines()) lines += l.rfind("no audio device: ", 0) == 0;
        EXPECT_EQ(lines, 1u);
        s.audio.play_music("sndOnce", false);
        EXPECT_TRUE(s.audio.is_playing("sndOnce"));
        for (int i = 0; i < 60 && s.audio.is_playing("sndOnce"); ++i) s.audio.advance(1.0 / 30);
        EXPECT_FALSE(s.audio.is_playing("sndOnce"));  // its length went by
        s.audio.play_music("sndLoop", true);
        for (int i = 0; i < 120; ++i) s.audio.advance(1.0 / 30);
        EXPECT_TRUE(s.audio.is_playing("sndLoop"));
        EXPECT_TRUE(s.opened.empty());
        EXPECT_EQ(s.audio.held().bytes, 0u);
    }
    Log::get().enable(false);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

namespace {

// The first frame at or after `from` where either channel is not silent.
size_t first_sound(const std::vector<int16_t>& s, size_t from) {
    for (size_t f = from; 2 * f + 1 < s.size(); ++f)
        if (s[2 * f] != 0 || s[2 * f + 1] != 0) return f;
    return s.size() / 2;
}

// Frames from `at` in `heard` that are the render from its first sound on.
size_t matching(const std::vector<int16_t>& heard, size_t at, const Pcm& pcm) {
    const size_t from = first_sound(pcm.samples, 0);
    size_t f = 0;
    while (2 * (at + f) + 1 < heard.size() && 2 * (from + f) + 1 < pcm.samples.size() &&
           heard[2 * (at + f)] == pcm.samples[2 * (from + f)] && heard[2 * (at + f) + 1] == pcm.samples[2 * (from + f) + 1])
        ++f;
    return f;
}

}  // namespace

// Through SDL's disk driver (what a sound device would be given, written to a file), on the
// worker thread the desktop uses: the game's track as heard is its whole render from its first
// sample, and a track changed while it plays goes on with the next track from its start.
TEST(MusicPlayer, WhatTheDeviceGetsIsTheTrackAndThenTheNextFromItsStart) {
    const std::string dir = ::testing::TempDir() + "/grimbeak_music_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/out.raw";
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        std::unique_ptr<Tasks> tasks = make_thread_tasks(1);
        sdl::SdlAudio audio({});
        if (!audio.device_open()) GTEST_SKIP() << "no disk audio driver";
        sdl::SdlAudio::Maker m;
        m.lengths = grimbeak::game_sound_lengths();
        m.tracks = {"sndGame", "sndMenu"};
        m.make = [](const std::string&) { return sdl::Sound{}; };
        m.open_track = [](const std::string& name) { return grimbeak::open_game_track(name); };
        audio.set_maker(m, *tasks);
        auto play_for = [&](const char* track, int ms) {
            audio.play_music(track, true);
            for (int t = 0; t < ms; t += 20) {
                audio.advance(0.02);
                SDL_Delay(20);
            }
        };
        play_for("sndGame", 1200);
        play_for("sndMenu", 800);
        EXPECT_LT(audio.held().music_bytes, size_t(2) << 20);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> heard(bytes.size() / 2);
    std::memcpy(heard.data(), bytes.data(), heard.size() * 2);
    std::filesystem::remove_all(dir);
    const Pcm game = grimbeak::render_game_sound("sndGame"), menu = grimbeak::render_game_sound("sndMenu");
    const size_t a = first_sound(heard, 0), a_frames = matching(heard, a, game);
    EXPECT_GT(a_frames, 44100u / 2) << "the first track as heard";
    const size_t b = first_sound(heard, a + a_frames), b_frames = matching(heard, b, menu);
    EXPECT_GT(b_frames, 44100u / 4) << "the next track from its start";
    EXPECT_GE(b + b_frames + 2048, heard.size() / 2) << "to the end of what was heard";
}

// Without threads, an effect is made a piece at a time, one piece per piece of work between
// frames, and what is held in the end is the whole render.
TEST(MusicPlayer, WithoutThreadsAnEffectIsMadeInSlices) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto tasks = make_inline_tasks();
    sdl::SdlAudio audio({});
    const Pcm whole = grimbeak::render_game_sound("sndWin");
    sdl::SdlAudio::Maker m;
    m.lengths = {{"sndWin", whole.seconds()}};
    int made_whole = 0;
    m.make = [&made_whole](const std::string&) {
        ++made_whole;
        return sdl::Sound{};
    };
    m.open_sound = [](const std::string& name) { return grimbeak::open_game_sound(name); };
    audio.set_maker(m, *tasks);
    int pieces = 0;
    for (; tasks->pending() > 0 && pieces < 1000; ++pieces) tasks->poll(0);  // one piece of work a call
    EXPECT_EQ(made_whole, 0);
    EXPECT_EQ(pieces, 1 + int((whole.frames() + MusicPlayer::kPiece - 1) / MusicPlayer::kPiece));  // opened, then the pieces
    EXPECT_EQ(audio.held().sounds, 1);
    EXPECT_EQ(audio.held().bytes, whole.samples.size() * sizeof(int16_t));
    audio.play("sndWin", false);
    EXPECT_TRUE(audio.is_playing("sndWin"));
    audio.stop_all();
}
