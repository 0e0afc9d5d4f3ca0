// The game's music and sound effects, written as note text for the synthesizer
// (engine/synth.h describes the notation) and rendered when the game starts.
//
// Music: sndMenu, sndGame, sndFinale (seamless loops), sndCutscene (plays once).
// Jingles and effects (core/sfx.h says when each plays and how far it dips the music):
// sndFoodFrenzy, sndCatch2/3/4, sndHit, sndJump, sndTick, sndWin, sndLose, sndTimeUp, sndCannon,
// sndMeteor, sndZap, sndThunder, sndStampede, sndOrb, sndSlide, sndTap.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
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

// A music track made as it plays (nullptr for a name that is no music track). Its level comes
// from the table of raw peaks below, so its first piece is scaled as the whole track is; a track
// whose notes changed since the table was made is measured first (as costly as rendering it).
std::unique_ptr<eng::synth::Stream> open_game_track(const std::string& name);
// Any sound made a piece at a time, the same way (nullptr for an unknown name).
std::unique_ptr<eng::synth::Stream> open_game_sound(const std::string& name);

// Each sound's raw peak (eng::synth::raw_peak), made beforehand with `render_music --peaks`,
// which prints this table for menus/music_peaks.cpp; `text_hash` is song_text_hash() of the
// notes it was made from.
struct TrackPeak {
    const char* name;
    uint64_t text_hash;
    float raw_peak;
};
extern const TrackPeak kTrackPeaks[];
extern const size_t kTrackPeakCount;
uint64_t song_text_hash(std::string_view text);
// The table's peak for a sound, or a negative number when the table has none for its notes.
float table_raw_peak(const std::string& name);

}  // namespace grimbeak
