// Sound through SDL_mixer from in-memory buffers (44100 Hz, interleaved stereo, 16-bit), and
// controller rumble. Both fall back to doing nothing audible when there is no device, while still
// answering the game's questions the way eng::SilentAudio does.
#pragma once
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform.h"
#include "engine/synth.h"
#include "engine/tasks.h"
#include "engine/sdl/frontend.h"

struct Mix_Chunk;

namespace eng::sdl {

// The music track playing, made a piece at a time a little ahead of what is heard, into a ring
// the audio thread plays from: the ring holds about a second, never the whole track. The pieces
// are made by fill(), on a worker thread of its own (start_worker) or, without threads, between
// frames. Safe to use from the main thread, the filling thread and the audio thread at once.
class MusicPlayer {
public:
    using Open = std::function<std::unique_ptr<synth::Stream>()>;
    static constexpr size_t kPiece = 4096;  // frames made at a time (93 ms)
    explicit MusicPlayer(size_t ring_frames = 44100);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Starts a track from its beginning, stopping the one before at once; `open` makes its
    // stream (called where fill() runs). `once`: one pass, even of a loop.
    void start(const std::string& name, Open open, bool once);
    void stop();
    // True from start() until stop(), another start(), or the end of a track played once.
    bool playing(const std::string& name) const;
    void pause(bool paused);
    void set_volume(int volume);  // 0..MIX_MAX_VOLUME
    // While effects sound the music is turned down to `gain`: it glides down in 3 ms and back
    // up in 150 ms.
    void set_duck_target(float gain) { duck_target_.store(gain); }
    float duck_target() const { return duck_target_.load(); }

    // Does the next piece of work if the ring has room: opens the track, a slice of the work
    // before its first frame, or makes up to kPiece frames. False when there was nothing to do.
    bool fill();
    // Keeps filling on a thread of its own from now on (false if no thread can be started).
    bool start_worker();
    // The audio thread: writes `frames` stereo frames, silence where nothing is made yet.
    void mix(int16_t* out, size_t frames);

    double peak() const;       // the track's loudest sample (0..1), 0 until it is known
    size_t bytes() const;      // held for the music: the ring and what the stream keeps
    size_t ahead() const;      // frames made and not yet heard
    long heard() const;        // frames of the track heard so far
    long gaps() const;         // frames of silence heard while a started track had nothing ready
    int tracks_opened() const;

private:
    struct Feed {
        std::string name;
        Open open;
        bool once = false;
        std::unique_ptr<synth::Stream> source;  // touched only where fill() runs
        size_t made = 0, read = 0;              // frames, since the start
        std::vector<int16_t> ring;              // its own, so that a piece made late goes nowhere
        bool ended = false, played_out = false;
        double peak = 0;
        size_t source_bytes = 0;
    };
    static void hook(void* udata, Uint8* stream, int len);
    mutable std::mutex m_;
    std::shared_ptr<Feed> feed_;
    size_t ring_frames_;
    std::vector<int16_t> piece_;  // fill()'s own
    std::mutex fill_m_;           // one fill() at a time
    bool paused_ = false;
    int volume_ = 128;
    std::atomic<float> duck_target_{1};
    float duck_gain_ = 1;  // the audio thread's own
    long heard_ = 0, gaps_ = 0;
    int opened_ = 0;
    std::thread worker_;
    std::condition_variable wake_;
    bool quit_ = false;
    friend class SdlAudio;
};

class SdlAudio final : public Audio {
public:
    // Opens the audio device (initializing SDL's audio subsystem if needed). Without a device
    // every call still works and keeps SilentAudio's state.
    explicit SdlAudio(std::map<std::string, Sound> sounds);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool device_open() const { return open_; }
    void add(const std::string& name, Sound s);  // adds or replaces a sound
    // While the effect `name` sounds, the music is turned down to `gain` (0..1); it glides down
    // in 3 ms, before the effect's first sound (which starts 5 ms late for it), and back up in
    // 150 ms once the last such effect has ended. Call it after the sound is added.
    void set_duck(const std::string& name, double gain);
    // The music's gain the ducking is heading for now: the lowest of the sounding effects'.
    double music_gain_target() const { return duck_->target.load(); }
    // The level (0..1) the effects play at now: below 1 only when the peaks of those sounding,
    // with the music's, could add up to full scale.
    double effects_gain() const { return effects_gain_; }

    // Sounds made on demand instead of all held from the start: `make` renders one sound by
    // name (called on a worker of `tasks`, so it must be safe beside the main thread). Effects
    // are made at once and kept; a music track is made when it is first played (it starts as
    // soon as it is ready) and at most `keep_tracks` tracks are held, the least recently played
    // one going first (it is made again if it is wanted again). `lengths` are every sound's
    // length in seconds, so the game can ask about a track that is still being made.
    struct Maker {
        std::function<Sound(const std::string&)> make;
        std::map<std::string, double> lengths;
        std::set<std::string> tracks;
        int keep_tracks = 2;
        std::vector<std::string> first;  // made before the effects (the first room's track)
        // When set, a music track is made a piece at a time as it plays instead (its stream,
        // made where the pieces are made), and none is held whole.
        std::function<std::unique_ptr<synth::Stream>(const std::string&)> open_track;
        // When set and the work runs without threads (between frames), an effect is made from
        // this a piece at a time, one piece per piece of work, instead of by `make` at once.
        std::function<std::unique_ptr<synth::Stream>(const std::string&)> open_sound;
    };
    void set_maker(Maker m, Tasks& tasks);
    // Starts making a sound now (e.g. the track the first room will want).
    void prefetch(const std::string& name);
    // Figures: sounds held, samples held (bytes: effects, and the music whole or its ring and
    // stream), tracks made (or opened) so far, frames of music silence while a track had no
    // piece ready.
    // `music_bytes` is the music's share of `bytes`; `music_ms` the time the main thread spent
    // making music between frames (without threads), `music_longest_ms` its longest in one step;
    // `music_heard` frames of the playing track heard so far, `music_made` made so far.
    struct Held {
        int sounds = 0;
        size_t bytes = 0;
        int tracks_made = 0;
        long music_gaps = 0;
        size_t music_bytes = 0;
        double music_ms = 0, music_longest_ms = 0;
        long music_heard = 0, music_made = 0;  // music_made: frames of it made so far
        double effects_ms = 0, effects_longest_ms = 0;  // effects made in slices: all, the longest slice
    };
    Held held() const;

    // A sound played with `loop` is a music track: one at a time, on its own channel; starting
    // another track stops the previous one. Others are effects: playing an effect again while it
    // sounds starts it over.
    void play(const std::string& sound, bool loop) override;
    bool is_playing(const std::string& sound) const override;
    void stop(const std::string& sound) override;
    void stop_all() override;
    void advance(double seconds) override;
    void pause(bool paused) override;

private:
    void volumes_changed() override;

    struct Entry {
        Sound sound;            // 44100 Hz stereo
        Mix_Chunk* chunk = nullptr;
        int channel = -1;       // where it plays, -1 when it does not
        double peak = 0;        // its loudest sample, 0..1
    };
    // The ducking gain, shared with the audio thread, which applies it to the music channel.
    struct Ducker {
        std::atomic<float> target{1};
        float gain = 1;  // the audio thread's own
    };
    static void duck_music(int channel, void* stream, int len, void* udata);
    void make_chunk(Entry& e);
    void update_duck();
    std::map<std::string, Entry> sounds_;
    std::map<std::string, double> duck_gain_;
    std::set<std::string> led_;  // ducking effects already given their lead-in
    std::unique_ptr<Ducker> duck_ = std::make_unique<Ducker>();
    void arrived(const std::string& name, Sound s);
    struct Slices;  // an effect being made a piece at a time
    void make_in_slices(const std::string& name, std::shared_ptr<Slices> m);
    bool streaming() const { return open_ && bool(maker_.open_track); }
    bool streamed(const std::string& name) const { return maker_.open_track && maker_.tracks.count(name); }
    std::unique_ptr<MusicPlayer> player_;
    bool worker_started_ = false;
    double music_ms_ = 0, music_longest_ms_ = 0;
    size_t music_peak_bytes_ = 0;
    double effects_ms_ = 0, effects_longest_ms_ = 0;
    void drop_old_tracks();
    Maker maker_;
    Tasks* tasks_ = nullptr;
    std::set<std::string> making_;
    std::map<std::string, long> last_played_;
    long plays_ = 0;
    bool want_loop_ = true;
    int tracks_made_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    SilentAudio silent_;        // the state when there is no device (and lengths for unknown sounds)
    std::string music_;
    double effects_gain_ = 1;
    bool open_ = false, own_subsystem_ = false, paused_ = false;
};

// Rumble on the first game controller that has it. Effect n picks the strength and length:
//   strength = min(1, 0.3 + (n % 10) / 14)   (0.30 for effect 0 up to 0.94 for effect 9)
//   length   = 80 + 10 * (n % 50) ms          (80 ms for effect 0 up to 570 ms)
// Without such a controller it only records the calls, as eng::Haptics does.
class SdlHaptics final : public Haptics {
public:
    void set_controller(SDL_GameController* c) { controller_ = c; }
    void play(int effect) override;
    void stop_all() override;
    static double strength(int effect);
    static Uint32 length_ms(int effect);

private:
    SDL_GameController* controller_ = nullptr;
};

}  // namespace eng::sdl
