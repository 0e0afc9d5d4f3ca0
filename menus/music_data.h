// The game's music and sound effects, written as note text for the synthesizer
// (engine/synth.h describes the notation) and rendered when the game starts.
//
// Music: sndMenu, sndGame, sndFinale (seamless loops), sndCutscene (plays once).
// Jingles and effects (core/sfx.h says when each plays and how far it dips the music):
// sndFoodFrenzy, sndCatch2/3/4, sndHit, sndJump, sndTick, sndWin, sndLose, sndTimeUp, sndCannon,
// sndMeteor, sndZap, sndThunder, sndStampede, sndOrb, sndSlide, sndTap.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/synth.h"

namespace grimbeak {

// Every sound name, in a fixed order.
const std::vector<std::string>& game_sound_names();

// True for the sounds meant to loop.
bool game_sound_loops(const std::string& name);

// The note text of a sound; empty for an unknown name.
std::string_view game_sound_source(const std::string& name);

// Renders every sound (44100 Hz, 16-bit stereo).
std::map<std::string, eng::Pcm> render_game_sounds();

// Each sound's exact rendered length in seconds, without rendering anything.
std::map<std::string, double> game_sound_lengths();

// Renders one sound (empty for an unknown name). Safe on several threads at once.
eng::Pcm render_game_sound(const std::string& name);

// True for the music tracks (the looping ones and the cutscene's), as opposed to effects.
bool game_sound_is_music(const std::string& name);

}  // namespace grimbeak
