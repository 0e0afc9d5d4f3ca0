// Audio, haptics and the device services the game asks for, behind small interfaces.
// The silent implementations are complete: they keep the state the game can ask about
// (is a track playing?) and advance it with the steps, so headless runs are exact.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/types.h"

namespace eng {

class Audio {
public:
    virtual ~Audio() = default;
    // An effect (or, with `loop`, a looping sound).
    virtual void play(const std::string& sound, bool loop) = 0;
    // The one music track: starting one stops the track that was playing.
    virtual void play_music(const std::string& sound, bool loop) {
        if (!music_.empty() && music_ != sound) stop(music_);
        music_ = sound;
        play(sound, loop);
    }
    virtual void stop_music() {
        if (!music_.empty()) stop(music_);
        music_.clear();
    }
    const std::string& music() const { return music_; }
    virtual bool is_playing(const std::string& sound) const = 0;
    virtual void stop(const std::string& sound) = 0;
    virtual void stop_all() = 0;
    // Called once per step with the step's length in seconds.
    virtual void advance(double /*seconds*/) {}
    // Pause everything (the app went to the background) and resume it.
    virtual void pause(bool /*paused*/) {}
    // The player's volumes, each a gain from 0 (off) to 1 (full, the default): the music track's
    // and every effect's.
    void set_volumes(double music, double effects) {
        music_volume_ = music;
        effects_volume_ = effects;
        volumes_changed();
    }
    double music_volume() const { return music_volume_; }
    double effects_volume() const { return effects_volume_; }
    // The volume `sound` plays at: the music's for the music track, else the effects'.
    double volume_of(const std::string& sound) const { return sound == music_ ? music_volume_ : effects_volume_; }

protected:
    virtual void volumes_changed() {}
    std::string music_;
    double music_volume_ = 1, effects_volume_ = 1;
};

// Knows each sound's length and plays nothing.
class SilentAudio : public Audio {
public:
    void set_length(const std::string& sound, double seconds) { length_[sound] = seconds; }
    void play(const std::string& sound, bool loop) override;
    bool is_playing(const std::string& sound) const override;
    void stop(const std::string& sound) override { playing_.erase(sound); }
    void stop_all() override { playing_.clear(); }
    void advance(double seconds) override;
    // What was started, in order, for tests and the audio trace; a sound started at a volume
    // below full is named with it ("sndJump@0.25").
    std::vector<std::string> started;

private:
    struct Voice { double left; bool loop; };
    std::map<std::string, Voice> playing_;
    std::map<std::string, double> length_;
};

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void play(int effect) { played.push_back(effect); }
    virtual void stop_all() { ++stops; }
    std::vector<int> played;
    int stops = 0;
};

// How a phone steers: by the motion sensor's tilt while it works, unless the player chose the
// on-screen buttons; the buttons show during a match whenever the sensor is not used.
struct SteeringUse {
    bool sensor, buttons;
};
inline SteeringUse steering_use(bool buttons_chosen, bool sensor_working, bool match_on) {
    const bool sensor = sensor_working && !buttons_chosen;
    return {sensor, match_on && !sensor};
}

// Device services: web addresses, power saving, operating system.
class Platform {
public:
    virtual ~Platform() = default;
    virtual void open_url(const std::string& url) { opened_urls.push_back(url); }
    virtual void set_power_saving(bool on) { power_saving = on; }
    virtual OsKind os() const { return os_kind; }
    // The desktop window's fullscreen state.
    virtual bool fullscreen() const { return fullscreen_on; }
    virtual void set_fullscreen(bool on) { fullscreen_on = on; }
    // Phones: steer by the on-screen buttons (on) or by tilting, the buttons showing only when
    // there is no working motion sensor (off).
    virtual void set_steer_buttons(bool on) { steer_buttons = on; }
    std::vector<std::string> opened_urls;
    bool power_saving = true, fullscreen_on = false, steer_buttons = false;
    OsKind os_kind = OsKind::Linux;
};

}  // namespace eng
