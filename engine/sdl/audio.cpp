/*
 * Plays effects through SDL_mixer channels, and music either as a chunk made whole or as a stream
 * rendered while it plays. For a stream, MusicPlayer::fill() renders pieces into a ring buffer, on
 * a worker thread or from advance(), and mix() empties the ring on the audio thread; the mutex m_
 * guards what they share. SdlAudio has missing sounds made through Tasks, whose results end in
 * arrived(), and keeps a SilentAudio in step so that there is play state without a device.
 * update_duck(), run on each step, sets the music's ducking and the channel volumes from what is
 * sounding.
 */
#include "engine/sdl/audio.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/log.h"
#include "engine/sdl/device.h"

namespace eng::sdl {

namespace {
constexpr int kRate = 44100;
// One channel is reserved for music, so up to 31 effects can sound at once.
constexpr int kChannels = 32;
constexpr int kMusicChannel = 0;  // reserved for the looping track
// per-frame steps of the ducking gain: all the way down in 3 ms, back up in 150 ms
constexpr float kDuckAttack = 1.0f / (0.003f * kRate), kDuckRelease = 1.0f / (0.150f * kRate);
// a ducking effect starts this late, so that the music is already down when its first sound comes
constexpr size_t kDuckLeadFrames = size_t(0.005 * kRate);
constexpr double kDeepestDuck = 0.2;  // the music never goes further down than -14 dB
constexpr double kHeadroom = 0.98;    // the mix's peaks stay under this share of full scale
// without threads: music made per step, at most about this long (more before a track's first piece)
constexpr long kFillBudgetUs = 3000, kStartBudgetUs = 6000;
}  // namespace

// ---------------------------------------------------------------- the music, made as it plays

MusicPlayer::MusicPlayer(size_t ring_frames) : ring_frames_(std::max(kPiece, ring_frames)) {}

// The lock is released before join(), because the worker needs m_ to see quit_. It looks at quit_
// between calls of fill(), so the wait lasts at most about one piece of work.
MusicPlayer::~MusicPlayer() {
    {
        std::lock_guard<std::mutex> lk(m_);
        quit_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// The new feed and its ring are built before m_ is taken, so the audio thread does not wait for
// the allocation. The source itself is opened later, by fill().
void MusicPlayer::start(const std::string& name, Open open, bool once) {
    auto f = std::make_shared<Feed>();
    f->name = name;
    f->open = std::move(open);
    f->once = once;
    f->ring.resize(2 * ring_frames_);
    std::shared_ptr<Feed> old;
    {
        std::lock_guard<std::mutex> lk(m_);
        old = std::move(feed_);
        feed_ = std::move(f);
    }
    wake_.notify_one();
    // `old` goes here, on the main thread (or in fill(), should it be making a piece of it now)
}

void MusicPlayer::stop() {
    // Declared before the lock so that it is destroyed after it: freeing the feed then happens
    // with m_ released and does not hold up mix().
    std::shared_ptr<Feed> old;
    std::lock_guard<std::mutex> lk(m_);
    old = std::move(feed_);
}

bool MusicPlayer::playing(const std::string& name) const {
    std::lock_guard<std::mutex> lk(m_);
    return feed_ && feed_->name == name && !feed_->played_out;
}

void MusicPlayer::pause(bool paused) {
    std::lock_guard<std::mutex> lk(m_);
    paused_ = paused;
}

void MusicPlayer::set_volume(int volume) {
    std::lock_guard<std::mutex> lk(m_);
    volume_ = std::clamp(volume, 0, MIX_MAX_VOLUME);
}

// Does one step of work for the current feed: opens its source, runs a slice of its preparation,
// or renders one piece into the ring. True asks the caller to call again; false means there is
// nothing to do for now. m_ is released while the source works, so mix() can go on reading the
// ring meanwhile.
bool MusicPlayer::fill() {
    // Lets one thread at a time render, which is why source and piece_ are used below without m_.
    // The order is fill_m_ first, then m_.
    std::lock_guard<std::mutex> one(fill_m_);
    std::shared_ptr<Feed> f;
    size_t room = 0;
    {
        std::lock_guard<std::mutex> lk(m_);
        // This shared copy keeps the feed alive if start() or stop() replaces it during rendering;
        // the piece then goes into the old feed and is dropped with it.
        f = feed_;
        if (!f || f->ended) return false;
        // made and read count frames since the track began and do not wrap with the ring. With a
        // ring of 10000, made 12000 and read 5000, 7000 frames wait and 3000 fit. mix() can only
        // raise read, so the room found here stays valid after the unlock.
        room = ring_frames_ - (f->made - f->read);
    }
    if (!f->source) {
        std::unique_ptr<synth::Stream> s = f->open ? f->open() : nullptr;
        std::lock_guard<std::mutex> lk(m_);
        ++opened_;
        // A track that cannot be opened counts as finished, so playing() turns false instead of
        // waiting for it for good.
        if (!s) {
            f->ended = f->played_out = true;
            return true;
        }
        f->peak = s->peak();
        f->source_bytes = s->bytes();
        f->source = std::move(s);
        return true;
    }
    if (!f->source->prepare(kPiece / 2)) return true;  // the work before the first frame, in slices
    size_t want = std::min(room, kPiece);
    // A track played once stops at its last frame: with 10000 frames and 9000 made, at most 1000
    // more are wanted. The inner min keeps the unsigned subtraction from going below zero.
    if (f->once) want = std::min(want, f->source->frames() - std::min(f->source->frames(), f->made));
    if (want == 0 && !f->once) return false;
    piece_.resize(2 * want);
    const size_t got = want ? f->source->read(piece_.data(), want) : 0;
    std::lock_guard<std::mutex> lk(m_);
    for (size_t i = 0; i < got;) {  // into the ring, in at most two runs
        // With a ring of 10000, made at 9000 and 2000 frames to store, the first run puts 1000 at
        // 9000 and the second puts 1000 at 0.
        const size_t at = (f->made + i) % ring_frames_, run = std::min(got - i, ring_frames_ - at);
        std::memcpy(&f->ring[2 * at], &piece_[2 * i], run * 2 * sizeof(int16_t));
        i += run;
    }
    f->made += got;
    f->source_bytes = f->source->bytes();
    if (got < want || (f->once && f->made >= f->source->frames()) || f->source->ended()) f->ended = true;
    // The end of rendering is not the end of sound: while frames still wait in the ring, it is
    // mix() that sets played_out.
    if (f->ended && f->read == f->made) f->played_out = true;
    return true;
}

// Returns false when the system gives no thread; the caller then leaves the filling to advance().
bool MusicPlayer::start_worker() {
    if (worker_.joinable()) return true;
    try {
        worker_ = std::thread([this] {
            for (;;) {
                {
                    std::lock_guard<std::mutex> lk(m_);
                    if (quit_) return;
                }
                if (fill()) continue;
                std::unique_lock<std::mutex> lk(m_);
                if (quit_) return;
                // mix() notifies after taking frames, but it does so without regard to whether the
                // worker is waiting yet, so a wake-up can be missed. The 20 ms limit bounds that
                // delay, and a needless wake-up costs one more fill().
                wake_.wait_for(lk, std::chrono::milliseconds(20));
            }
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// Runs in the audio callback and must write every requested frame: ducked music as far as the ring
// reaches, then silence. It renders nothing itself and holds m_ just for the copy.
void MusicPlayer::mix(int16_t* out, size_t frames) {
    size_t done = 0;
    {
        std::lock_guard<std::mutex> lk(m_);
        Feed* f = feed_.get();
        if (f && !paused_) {
            const size_t c = std::min(frames, f->made - f->read);
            const float target = duck_target_.load(std::memory_order_relaxed);
            float g = duck_gain_;
            // The gain moves a little per frame rather than per call, so a change of target makes
            // no audible step. Falling from 1 to 0.5 takes about 67 frames, and rising back about
            // 3308.
            for (size_t i = 0; i < c; ++i) {
                if (g > target) g = std::max(target, g - kDuckAttack);
                else if (g < target) g = std::min(target, g + kDuckRelease);
                const size_t at = 2 * ((f->read + i) % ring_frames_);
                for (size_t ch = 0; ch < 2; ++ch) {
                    // ducked, then at the music's volume as the mixer sets a channel's
                    const long y = std::lround(f->ring[at + ch] * g);
                    out[2 * i + ch] = static_cast<int16_t>(y * volume_ / MIX_MAX_VOLUME);
                }
            }
            // Kept between calls, so a ramp goes on where the last buffer left it.
            duck_gain_ = g;
            f->read += c;
            heard_ += long(c);
            done = c;
            // Counts frames the ring could not supply in mid-track: 1024 asked for and 700 ready
            // adds 324. Waiting for the first piece and the silence after the end are not counted.
            if (c < frames && f->made > 0 && !f->ended) gaps_ += long(frames - c);
            if (f->ended && f->read == f->made) f->played_out = true;
        }
    }
    // Also covers the paused state and having no feed, where done is still 0.
    std::fill(out + 2 * done, out + 2 * frames, int16_t(0));
    wake_.notify_one();
}

void MusicPlayer::hook(void* udata, Uint8* stream, int len) {
    // len is in bytes and a stereo frame takes 4, so 4096 bytes are 1024 frames.
    static_cast<MusicPlayer*>(udata)->mix(reinterpret_cast<int16_t*>(stream), size_t(len) / (2 * sizeof(int16_t)));
}

double MusicPlayer::peak() const {
    std::lock_guard<std::mutex> lk(m_);
    return feed_ ? feed_->peak : 0.0;
}

size_t MusicPlayer::bytes() const {
    std::lock_guard<std::mutex> lk(m_);
    // the ring, what the stream keeps, and fill()'s piece
    return feed_ ? feed_->ring.size() * sizeof(int16_t) + feed_->source_bytes + 2 * kPiece * sizeof(int16_t) : 0;
}

size_t MusicPlayer::ahead() const {
    std::lock_guard<std::mutex> lk(m_);
    return feed_ ? feed_->made - feed_->read : 0;
}

long MusicPlayer::heard() const {
    std::lock_guard<std::mutex> lk(m_);
    return feed_ ? long(feed_->read) : 0;
}

long MusicPlayer::gaps() const {
    std::lock_guard<std::mutex> lk(m_);
    return gaps_;
}

int MusicPlayer::tracks_opened() const {
    std::lock_guard<std::mutex> lk(m_);
    return opened_;
}

// ---------------------------------------------------------------- the sounds

SdlAudio::SdlAudio(std::map<std::string, Sound> sounds) {
    // The subsystem is noted as owned only if it was started here, so that the destructor does not
    // shut down audio that someone else had running.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) own_subsystem_ = true;
    }
    if (SDL_WasInit(SDL_INIT_AUDIO) && Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) == 0) {
        open_ = true;
        debug_log("audio open at " + std::to_string(SDL_GetTicks()) + " ms");
        Mix_AllocateChannels(kChannels);
        // Mix_PlayChannel with -1 passes over reserved channels, so an effect cannot take the
        // music's place.
        Mix_ReserveChannels(1);  // channel 0: music made whole
        player_ = std::make_unique<MusicPlayer>();
        Mix_HookMusic(MusicPlayer::hook, player_.get());  // music made as it plays
    } else {
        debug_log(std::string("no audio device: ") + (SDL_WasInit(SDL_INIT_AUDIO) ? Mix_GetError() : SDL_GetError()));
    }
    // Comes after the attempt to open the device, because make_chunk() builds chunks only when
    // open_ is set.
    for (auto& [name, s] : sounds) add(name, std::move(s));
}

SdlAudio::~SdlAudio() {
    if (open_) {
        // The hook goes first, since the audio thread calls into player_ through it until then.
        // The channels are halted before their chunks are freed, and the device closes last.
        Mix_HookMusic(nullptr, nullptr);
        if (streaming())
            debug_log("audio: music made as it played, at most " + std::to_string(music_peak_bytes_ / 1024) + " KB held, " +
                      std::to_string(player_->tracks_opened()) + " tracks, " + std::to_string(player_->gaps()) +
                      " frames of silence waiting for a piece");
        player_.reset();
        Mix_HaltChannel(-1);
        for (auto& [n, e] : sounds_)
            if (e.chunk) Mix_FreeChunk(e.chunk);
        Mix_CloseAudio();
    }
    if (own_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Brings the samples to the device rate and wraps them in a mixer chunk. Without a device or
// samples the entry has no chunk, and is_playing() falls back to the silent state.
void SdlAudio::make_chunk(Entry& e) {
    Sound& s = e.sound;
    if (s.rate != kRate && s.rate > 0 && !s.samples.empty()) {
        // resample linearly to the device rate
        size_t in_frames = s.samples.size() / 2;
        size_t out_frames = size_t(double(in_frames) * kRate / s.rate);
        std::vector<int16_t> out(out_frames * 2);
        for (size_t i = 0; i < out_frames; ++i) {
            // From 22050 Hz, output frame 3 lies at input position 1.5, so it is half of frame 1
            // and half of frame 2. Past the last input frame both indices stay on it.
            double pos = double(i) * s.rate / kRate;
            size_t a = std::min(in_frames - 1, size_t(pos));
            size_t b = std::min(in_frames - 1, a + 1);
            double f = pos - double(a);
            for (size_t c = 0; c < 2; ++c)
                out[2 * i + c] = static_cast<int16_t>(std::lround(s.samples[2 * a + c] * (1 - f) + s.samples[2 * b + c] * f));
        }
        s.samples = std::move(out);
        s.rate = kRate;
    }
    if (!open_ || s.samples.empty()) return;
    // Mix_QuickLoad_RAW does not copy: the chunk points into s.samples, which must be neither
    // resized nor freed while the chunk is in use.
    e.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(s.samples.data()), Uint32(s.samples.size() * sizeof(int16_t)));
}

void SdlAudio::add(const std::string& name, Sound s) {
    // The new samples have no lead-in yet, so the mark of the old ones must go.
    led_.erase(name);
    auto it = sounds_.find(name);
    if (it != sounds_.end()) {
        if (open_ && it->second.channel >= 0) Mix_HaltChannel(it->second.channel);
        if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
        sounds_.erase(it);
    }
    Entry& e = sounds_[name];
    e.sound = std::move(s);
    // The peak is a share of full scale, so a largest sample of 16384 gives 0.5. update_duck()
    // adds these up.
    for (int16_t v : e.sound.samples) e.peak = std::max(e.peak, std::abs(double(v)) / 32768.0);
    make_chunk(e);
    silent_.set_length(name, e.sound.seconds());
}

void SdlAudio::set_duck(const std::string& name, double gain) {
    // Stored even when the sound does not exist yet; arrived() calls back here once it has been
    // made.
    duck_gain_[name] = std::clamp(gain, 0.0, 1.0);
    auto it = sounds_.find(name);
    if (gain >= 1 || it == sounds_.end() || led_.count(name)) return;
    // A copy is needed because add() erases the entry it comes from.
    Sound s = it->second.sound;
    // 220 frames of two samples each, about 5 ms of silence.
    s.samples.insert(s.samples.begin(), 2 * kDuckLeadFrames, int16_t(0));
    add(name, std::move(s));
    // Must follow add(), which clears the mark. It keeps a second call from adding another
    // lead-in.
    led_.insert(name);
}

// The mixer effect that ducks music made whole, with the same ramp as MusicPlayer::mix(). The main
// thread passes the target through an atomic; the current gain is kept in the Ducker between
// buffers.
void SdlAudio::duck_music(int, void* stream, int len, void* udata) {
    auto* d = static_cast<Ducker*>(udata);
    auto* s = static_cast<int16_t*>(stream);
    const float target = d->target.load(std::memory_order_relaxed);
    float g = d->gain;
    for (int i = 0; i + 1 < len / int(sizeof(int16_t)); i += 2) {
        if (g > target) g = std::max(target, g - kDuckAttack);
        else if (g < target) g = std::min(target, g + kDuckRelease);
        s[i] = static_cast<int16_t>(std::lround(s[i] * g));
        s[i + 1] = static_cast<int16_t>(std::lround(s[i + 1] * g));
    }
    d->gain = g;
}

void SdlAudio::update_duck() {
    // Effects that sound together take the music down further. Then, should the peaks of the
    // sounding effects and of the ducked music add up to more than full scale, all effects are
    // turned down together just enough that even peaks landing on one sample do not clip.
    double target = 1, peaks = 0;
    for (const auto& [name, e] : sounds_) {
        // The music is left out because it is what gets ducked; its peak is added separately
        // below.
        if (name == music_ || !is_playing(name)) continue;
        peaks += e.peak;
        auto d = duck_gain_.find(name);
        if (d != duck_gain_.end()) target *= d->second;
    }
    // The gains multiply, so two effects with 0.5 and 0.3 ask for 0.15, which is raised to 0.2
    // here.
    target = std::max(target, kDeepestDuck);
    duck_->target.store(float(target));
    auto m = sounds_.find(music_);
    const double music_peak = streaming() ? player_->peak() : m == sounds_.end() ? 0.0 : m->second.peak;
    // A music peak of 0.8 ducked to 0.2 takes 0.16 of the 0.98 and leaves 0.82 for the effects.
    const double room = kHeadroom - music_peak * target;
    effects_gain_ = peaks > room ? std::max(0.0, room) / peaks : 1.0;
    if (!open_) return;
    // Rounded down so that the integer volume does not exceed the computed gain: 87.47 becomes 87.
    const int volume = int(std::floor(MIX_MAX_VOLUME * effects_gain_ * std::clamp(effects_volume_, 0.0, 1.0)));
    for (int ch = kMusicChannel + 1; ch < kChannels; ++ch) Mix_Volume(ch, volume);
    Mix_Volume(kMusicChannel, int(std::floor(MIX_MAX_VOLUME * std::clamp(music_volume_, 0.0, 1.0))));
    if (player_) {
        player_->set_volume(int(std::floor(MIX_MAX_VOLUME * std::clamp(music_volume_, 0.0, 1.0))));
        player_->set_duck_target(float(target));
    }
}

// Applies a new volume at once instead of at the next step.
void SdlAudio::volumes_changed() { update_duck(); }

void SdlAudio::set_maker(Maker m, Tasks& tasks) {
    maker_ = std::move(m);
    tasks_ = &tasks;
    for (const std::string& name : maker_.first) prefetch(name);
    if (streaming() && tasks_->threaded()) worker_started_ = player_->start_worker();
    for (const auto& [name, seconds] : maker_.lengths) {
        // Gives the silent state the right length before the sound is made, so its clock is
        // correct from the first play().
        silent_.set_length(name, seconds);
        if (!maker_.tracks.count(name)) prefetch(name);
    }
}

// What the successive tasks of one sound pass on. Both callbacks share ownership, so it lives as
// long as a task still refers to it.
struct SdlAudio::Slices {
    std::unique_ptr<synth::Stream> stream;
    Sound sound;
    bool opened = false;
    double ms = 0;  // the last piece's time
};

// Makes one sound as a chain of short tasks: the first opens the stream, each later one renders a
// piece, and the completion callback posts the next until the stream has ended. The work callback
// captures copies and not this object.
void SdlAudio::make_in_slices(const std::string& name, std::shared_ptr<Slices> m) {
    auto open = maker_.open_sound;
    tasks_->post(
        [m, open, name] {
            const auto t0 = std::chrono::steady_clock::now();
            if (!m->opened) {  // opening it is a piece of work of its own
                m->opened = true;
                m->stream = open(name);
            } else {
                const size_t at = m->sound.samples.size() / 2;
                const size_t want = std::min(MusicPlayer::kPiece, m->stream->frames() - at);
                m->sound.samples.resize(2 * (at + want));
                const size_t got = m->stream->read(m->sound.samples.data() + 2 * at, want);
                // Cuts the buffer back to what was really read, since the next piece starts at its
                // end.
                m->sound.samples.resize(2 * (at + got));
            }
            m->ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        },
        [this, m, name, alive = std::weak_ptr<bool>(alive_)] {
            // The task may finish after this object is gone, so alive_ is checked before any
            // member is touched.
            if (alive.expired()) return;
            effects_ms_ += m->ms;
            effects_longest_ms_ = std::max(effects_longest_ms_, m->ms);
            // If no stream could be opened, the still empty sound goes on to arrived(), which ends
            // the chain.
            if (m->stream && !m->stream->ended()) return make_in_slices(name, m);
            arrived(name, std::move(m->sound));
        });
}

void SdlAudio::prefetch(const std::string& name) {
    if (streamed(name)) return;  // made as it plays
    // Skips a sound that is ready, already being made, or has no listed length.
    if (!tasks_ || !maker_.make || sounds_.count(name) || making_.count(name) || !maker_.lengths.count(name)) return;
    making_.insert(name);
    // Without threads a whole sound in one task would hold up the caller's thread for long, so it
    // is split into pieces.
    if (maker_.open_sound && !tasks_->threaded()) return make_in_slices(name, std::make_shared<Slices>());
    auto out = std::make_shared<Sound>();
    auto make = maker_.make;
    tasks_->post([out, make, name] { *out = make(name); },
                 [this, out, name, alive = std::weak_ptr<bool>(alive_)] {
                     if (!alive.expired()) arrived(name, std::move(*out));
                 });
}

void SdlAudio::arrived(const std::string& name, Sound s) {
    // Clearing the mark lets prefetch() make the track again after drop_old_tracks() has removed
    // it.
    making_.erase(name);
    const bool track = maker_.tracks.count(name) != 0;
    if (track) ++tracks_made_;
    add(name, std::move(s));
    if (auto d = duck_gain_.find(name); d != duck_gain_.end()) {
        led_.erase(name);  // made afresh: it gets its ducking lead-in as set_duck gives it
        set_duck(name, d->second);
    }
    if (track) {
        // the track was asked for while it was being made: start it now, from its beginning
        if (music_ == name && silent_.is_playing(name)) {
            // Looked up only now, because set_duck() above may have replaced the entry.
            Entry& e = sounds_[name];
            if (open_ && e.chunk) {
                e.channel = Mix_PlayChannel(want_loop_ ? kMusicChannel : -1, e.chunk, want_loop_ ? -1 : 0);
                if (paused_ && e.channel >= 0) Mix_Pause(e.channel);
                if (want_loop_ && e.channel == kMusicChannel)
                    Mix_RegisterEffect(kMusicChannel, duck_music, nullptr, duck_.get());
            }
            update_duck();
        }
        drop_old_tracks();
    }
}

// Frees the least recently played whole tracks until keep_tracks remain, but at least one. Keeping
// 2 of A, B and C, last played at 3, 5 and 7, drops A.
void SdlAudio::drop_old_tracks() {
    std::vector<std::string> held;
    for (const auto& [n, e] : sounds_)
        if (maker_.tracks.count(n)) held.push_back(n);
    while (int(held.size()) > std::max(1, maker_.keep_tracks)) {
        auto oldest = held.end();
        for (auto it = held.begin(); it != held.end(); ++it) {
            // The current music stays whatever its age; if nothing else is left to drop, the loop
            // ends below.
            if (*it == music_) continue;
            // A track made but not yet played reads as 0 here and so goes first.
            if (oldest == held.end() || last_played_[*it] < last_played_[*oldest]) oldest = it;
        }
        if (oldest == held.end()) break;
        auto e = sounds_.find(*oldest);
        // The mixer may have given the channel to another sound since, so it is halted only if it
        // still holds this chunk.
        if (open_ && e->second.channel >= 0 && Mix_GetChunk(e->second.channel) == e->second.chunk)
            Mix_HaltChannel(e->second.channel);
        if (e->second.chunk) Mix_FreeChunk(e->second.chunk);
        sounds_.erase(e);
        held.erase(oldest);
    }
}

SdlAudio::Held SdlAudio::held() const {
    Held h;
    for (const auto& [n, e] : sounds_) {
        ++h.sounds;
        h.bytes += e.sound.samples.size() * sizeof(int16_t);
        if (maker_.tracks.count(n)) h.music_bytes += e.sound.samples.size() * sizeof(int16_t);
    }
    h.tracks_made = tracks_made_;
    if (player_) {
        h.bytes += player_->bytes();
        h.music_bytes += player_->bytes();
        h.tracks_made += player_->tracks_opened();
        h.music_gaps = player_->gaps();
        h.music_heard = player_->heard();
        h.music_made = h.music_heard + long(player_->ahead());
    }
    h.music_ms = music_ms_;
    h.effects_ms = effects_ms_;
    h.effects_longest_ms = effects_longest_ms_;
    h.music_longest_ms = music_longest_ms_;
    return h;
}

void SdlAudio::play(const std::string& sound, bool loop) {
    debug_log("sound " + sound + " at " + std::to_string(SDL_GetTicks()) + " ms");
    silent_.play(sound, loop);
    if (loop && !music_.empty() && music_ != sound) stop(music_);
    if (loop) music_ = sound;
    // A running count rather than a time; drop_old_tracks() compares it to find the oldest.
    last_played_[sound] = ++plays_;
    if (streamed(sound)) {
        // A streamed sound is the music even when played once, as the player holds a single feed.
        music_ = sound;
        auto open = maker_.open_track;
        // fill() calls this later, possibly on the worker, so it holds its own copies of the
        // opener and the name.
        if (open_) player_->start(sound, [open, sound] { return open(sound); }, !loop);
        update_duck();  // without a device nothing is made: the silent state answers
        return;
    }
    auto it = sounds_.find(sound);
    if (it == sounds_.end()) {
        if (maker_.lengths.count(sound)) {
            // being made: a track starts when it arrives; an effect asked for this early is skipped
            if (maker_.tracks.count(sound)) {
                music_ = sound;
                // Remembered for arrived(), which picks the channel and the repeat count by it.
                want_loop_ = loop;
            }
            prefetch(sound);
        } else {
            debug_log("unknown sound " + sound);
        }
        return;
    }
    Entry& e = it->second;
    if (!open_ || !e.chunk) {
        update_duck();  // the state is kept without a device too
        return;
    }
    // An effect played again cuts off its earlier run instead of overlapping it.
    if (e.channel >= 0 && Mix_GetChunk(e.channel) == e.chunk) Mix_HaltChannel(e.channel);
    e.channel = Mix_PlayChannel(loop ? kMusicChannel : -1, e.chunk, loop ? -1 : 0);
    // A sound started during a pause is held at once and begins with the general resume.
    if (paused_ && e.channel >= 0) Mix_Pause(e.channel);
    // a channel loses its effects when it stops, so the ducking goes on with each new track
    if (loop && e.channel == kMusicChannel) Mix_RegisterEffect(kMusicChannel, duck_music, nullptr, duck_.get());
    update_duck();
}

// Asks whichever part really plays the sound: the music player for a stream, the mixer for a
// chunk, and the silent state when there is no device or no chunk.
bool SdlAudio::is_playing(const std::string& sound) const {
    if (streamed(sound)) return open_ ? player_->playing(sound) : silent_.is_playing(sound);
    auto it = sounds_.find(sound);
    if (!open_ || it == sounds_.end() || !it->second.chunk) return silent_.is_playing(sound);
    const Entry& e = it->second;
    // Channels are reused, so a busy channel proves nothing until its chunk is compared too.
    return e.channel >= 0 && Mix_Playing(e.channel) && Mix_GetChunk(e.channel) == e.chunk;
}

void SdlAudio::stop(const std::string& sound) {
    silent_.stop(sound);
    if (sound == music_) music_.clear();
    if (streamed(sound)) {
        if (open_ && player_->playing(sound)) player_->stop();
        return;
    }
    auto it = sounds_.find(sound);
    if (it == sounds_.end()) return;
    Entry& e = it->second;
    if (open_ && e.channel >= 0 && Mix_GetChunk(e.channel) == e.chunk) Mix_HaltChannel(e.channel);
    e.channel = -1;
}

void SdlAudio::stop_all() {
    silent_.stop_all();
    music_.clear();
    if (player_) player_->stop();
    if (open_) Mix_HaltChannel(-1);
    // Old channel numbers are forgotten, since those channels will go to other sounds.
    for (auto& [n, e] : sounds_) e.channel = -1;
}

void SdlAudio::advance(double seconds) {
    // The simulated clock stands still during a pause, so silent sounds do not run out.
    if (!paused_) silent_.advance(seconds);
    if (streaming()) music_peak_bytes_ = std::max(music_peak_bytes_, player_->bytes());
    if (streaming() && !worker_started_) {
        // no thread of its own: the next pieces of music between frames, in a few milliseconds
        // a little more while the track waits for its first piece
        const bool waiting = player_->heard() == 0 && player_->ahead() == 0;
        const auto t0 = std::chrono::steady_clock::now();
        const auto until = t0 + std::chrono::microseconds(waiting ? kStartBudgetUs : kFillBudgetUs);
        // The time is checked after each piece, so the budget can be overrun by the length of one.
        while (player_->fill() && std::chrono::steady_clock::now() < until) {
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        music_ms_ += ms;
        music_longest_ms_ = std::max(music_longest_ms_, ms);
    }
    // Repeated on each step because effects end by themselves, and the music must then come back
    // up.
    update_duck();
}

void SdlAudio::pause(bool paused) {
    // Set before the device check, so that the silent clock stops without a device too.
    paused_ = paused;
    if (!open_) return;
    // The hooked music is not a mixer channel, so Mix_Pause(-1) does not reach it.
    player_->pause(paused);
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
}

// ---------------------------------------------------------------- haptics

double SdlHaptics::strength(int effect) {
    // The last digit sets the strength and the sign is ignored: 10 gives 0.3, and 7 gives 0.3 +
    // 0.5 = 0.8.
    int n = std::abs(effect);
    return std::min(1.0, 0.3 + double(n % 10) / 14.0);
}

// Runs from 80 to 570 ms; effect 23 gives 80 + 230 = 310.
Uint32 SdlHaptics::length_ms(int effect) { return Uint32(80 + 10 * (std::abs(effect) % 50)); }

void SdlHaptics::play(int effect) {
    Haptics::play(effect);
    if (!controller_) {
        device::vibrate(int(length_ms(effect)));  // a phone's own motor, where the device has one
        return;
    }
    // A strength of 0.8 becomes 52428, and the low motor gets 39321.
    auto s = static_cast<Uint16>(std::lround(strength(effect) * 0xFFFF));
    // the low-frequency motor a little weaker than the high one gives a short, tight buzz
    SDL_GameControllerRumble(controller_, static_cast<Uint16>(s * 3 / 4), s, length_ms(effect));
}

void SdlHaptics::stop_all() {
    Haptics::stop_all();
    // Zero strength for zero time ends a rumble that is still running.
    if (controller_) SDL_GameControllerRumble(controller_, 0, 0, 0);
}

}  // namespace eng::sdl
