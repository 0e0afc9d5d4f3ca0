/*
 * Fills a maker with the sound lengths, the set of music names and the functions that produce
 * effects and tracks, then moves it into an audio object that starts with an empty sound map. A
 * caller may alter the maker between the two calls, but not reach it afterwards.
 */
#include "game/sound.h"

#include <map>
#include <string>
#include <utility>

#include "core/sfx.h"
#include "menus/music_data.h"

namespace grimbeak {

eng::sdl::SdlAudio::Maker game_sound_maker() {
    eng::sdl::SdlAudio::Maker maker;
    maker.lengths = game_sound_lengths();
    for (const auto& name : game_sound_names())
        if (game_sound_is_music(name)) maker.tracks.insert(name);
    maker.keep_tracks = 2;
    // the music is made a piece at a time as it plays, never held whole
    maker.open_track = [](const std::string& name) { return open_game_track(name); };
    maker.make = [](const std::string& name) {
        eng::Pcm p = render_game_sound(name);
        eng::sdl::Sound s;
        s.rate = p.rate;
        // p ends with this call, so its samples are moved instead of copied.
        s.samples = std::move(p.samples);
        return s;
    };
    return maker;
}

std::unique_ptr<eng::sdl::SdlAudio> open_game_audio(eng::sdl::SdlAudio::Maker maker, eng::Tasks& tasks) {
    auto audio = std::make_unique<eng::sdl::SdlAudio>(std::map<std::string, eng::sdl::Sound>{});
    for (const std::string& name : game_sound_names()) audio->set_duck(name, music_duck_gain(name));
    audio->set_maker(std::move(maker), tasks);
    return audio;
}

}  // namespace grimbeak
