#pragma once
// The game's sound through SDL_mixer, the same on the desktop and in the browser: the effects
// made in the background, the music a piece at a time as it plays, each sound's ducking of the
// music. A front end changes what differs (how work is counted, effects in pieces) on the maker
// before it opens the sound.
#include <memory>

#include "engine/sdl/audio.h"
#include "engine/tasks.h"

namespace grimbeak {

// Every sound's length and kind, whole renders for the effects, the music made as it plays.
eng::sdl::SdlAudio::Maker game_sound_maker();

// The sound opened with that maker, its work posted on `tasks`.
std::unique_ptr<eng::sdl::SdlAudio> open_game_audio(eng::sdl::SdlAudio::Maker maker, eng::Tasks& tasks);

}  // namespace grimbeak
