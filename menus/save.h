// The save file Grimbeak.ini: one section "scores" with thirteen numeric keys. Every access is
// one short transaction (open, read or write, close) through the engine's INI files.
#pragma once
#include <string>

#include "core/globals.h"

namespace grimbeak {

inline constexpr const char* kSaveFileName = "Grimbeak.ini";
inline constexpr const char* kSaveSection = "scores";

// The file's path: the globals' save folder, or the per-user preference folder.
std::string save_path(const Globals& g);
// The per-user preference folder (created if needed), e.g. ~/.local/share/Grimbeak/Grimbeak/.
std::string default_save_dir();

// Start-up: creates the file with the thirteen keys if it is missing or holds nothing but
// blanks. True if it was created.
bool create_save_if_missing(const Globals& g);
// Start-up, whichever room a run starts in: removes temporaries that killed writes left behind
// and creates the file if it is missing or empty. A file that exists is never repaired: a key it
// lacks reads as its reader's default (a lost `camel` key shows -3 and keeps the penguin locked).
void prepare_save(const Globals& g);
// A run that starts in a room of its own (a level, say, for tests and trying things out) reads
// the save as the start-up room does: tidied, created if missing, the story flag and the scores
// read, so that a win there compares with the stored score and the orb is given only once.
void read_save_as_start_up(Globals& g);
// The range that stored scores are held to once read, so that showing and comparing them can
// never overflow; a real score is a few hundred.
inline constexpr double kScoreLimit = 999999999;
// Reads the ten score keys (defaults -1 .. -10) into high1..high10 and derives unlocked1..10.
void load_scores(Globals& g);
// Reads "cutscene" (default 0) into cutscene_seen.
void load_cutscene(Globals& g);
// Reads "music" (default 1) into play_music; any stored value but 0 reads as 1 (on).
void load_music(Globals& g);
void save_music(const Globals& g);          // writes play_music under "music"
void save_cutscene_seen(const Globals& g);  // writes cutscene = 1
// Writes player_score under the key of the level whose picture id is rightDraw, if it beats that
// level's high slot (the value read before the match). Writes nothing for an unknown id.
void write_score(const Globals& g);

}  // namespace grimbeak
