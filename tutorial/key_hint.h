// The tutorial's key hint: on a desktop, a small, quiet row of key caps under the lesson text
// that says which keys do what the text asks with tilts and swipes.
#pragma once
#include <vector>

#include "engine/canvas.h"
#include "engine/types.h"

namespace grimbeak {

// The key-cap frames of sprKeyCap.
enum class KeyCap { Left, Right, Up, Down, Backspace, Escape };

// One piece of a hint: a key cap, or a word between them.
struct HintPiece {
    bool cap;
    KeyCap key;
    const char* word;
};

// The hint of a lesson; empty where the lesson asks nothing of the controls.
std::vector<HintPiece> key_hint(int lesson);

// True where the game runs on a desktop: it has keys to hint at.
bool shows_key_hints(eng::OsKind os);

// Draws a hint centred on (cx, y), the caps' middle line.
void draw_key_hint(eng::Canvas& c, const std::vector<HintPiece>& hint, double cx, double y);

}  // namespace grimbeak
