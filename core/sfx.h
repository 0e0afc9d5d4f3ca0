// The game's sound effects: which sound marks which moment, how far each one dips the music
// while it sounds, and the one way to play them. Effects follow the music switch: with sound
// off nothing plays.
#pragma once
#include <string>

#include "engine/engine.h"

namespace grimbeak {

namespace sfx {
inline constexpr const char* kJump = "sndJump";        // the chicken leaves the ground
inline constexpr const char* kHit = "sndHit";          // a knock-out, or a cannonball on the shark
inline constexpr const char* kTimeUp = "sndTimeUp";    // "Time Up!"
inline constexpr const char* kTick = "sndTick";        // the weigh-in counters
inline constexpr const char* kWin = "sndWin";          // the verdict: the chicken is heavier
inline constexpr const char* kLose = "sndLose";        // the verdict: a tie or a loss
inline constexpr const char* kCannon = "sndCannon";    // a cannonball is fired
inline constexpr const char* kMeteor = "sndMeteor";    // Hades drops a meteor
inline constexpr const char* kZap = "sndZap";          // a bolt comes down or dives
inline constexpr const char* kThunder = "sndThunder";  // the ground is struck
inline constexpr const char* kStampede = "sndStampede";  // a wave of bulls sets off
inline constexpr const char* kOrb = "sndOrb";          // the orb bursts
inline constexpr const char* kSlide = "sndSlide";      // a menu row slides
inline constexpr const char* kTap = "sndTap";          // a menu entry is chosen, or a scene left
}  // namespace sfx

// The catch of a dish worth `points` kg: the richer the dish, the higher the gulp.
const char* catch_sound(double points);

// Plays an effect once, unless sound is off.
void play_sfx(eng::Engine& e, const char* sound);

// How far the music is turned down while `sound` plays (1: not at all).
double music_duck_gain(const std::string& sound);

}  // namespace grimbeak
