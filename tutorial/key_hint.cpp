/*
 * Builds a lesson's hint as a list of key caps and words and draws it as one centred row. The
 * lesson number picks the pieces, and a lesson without a hint gives an empty list, which draws
 * nothing. Drawing takes two passes, one to measure the row and one to place the pieces from its
 * left end, so both must use the same widths and gaps.
 */
#include "tutorial/key_hint.h"

#include "draw/outline.h"
#include "engine/sprite.h"

namespace grimbeak {

namespace {
constexpr double kCapScale = 0.75;   // the caps at three quarters of their drawn size
constexpr double kCapWidth = 48 * kCapScale;
constexpr double kGap = 8;           // between the pieces
constexpr double kQuiet = 0.8;
constexpr double kWordScale = 1.4;   // the credits' small letters, a little larger       // the hint's opacity: it sits back behind the lesson text
const eng::SpriteRef sprKeyCap{"sprKeyCap"};

HintPiece cap(KeyCap k) { return {true, k, ""}; }
// The key here is only a filler: drawing reads it for caps alone.
HintPiece word(const char* w) { return {false, KeyCap::Left, w}; }
}  // namespace

std::vector<HintPiece> key_hint(int lesson) {
    // Lessons count from 0, as positions in ObjTutorial::kLessons, so inserting a lesson there
    // shifts these cases.
    switch (lesson) {
        case 1: return {cap(KeyCap::Left), cap(KeyCap::Right), word("to steer")};
        case 2: return {word("hold"), cap(KeyCap::Right)};
        case 3: return {word("hold"), cap(KeyCap::Left)};
        case 4: return {cap(KeyCap::Up), word("to jump")};
        case 8: return {cap(KeyCap::Down), word("to duck")};
        case 10: return {word("hold"), cap(KeyCap::Backspace), word("or"), cap(KeyCap::Escape), word("to quit")};
        default: return {};
    }
}

bool shows_key_hints(eng::OsKind os) { return os != eng::OsKind::Android && os != eng::OsKind::Ios; }

void draw_key_hint(eng::Canvas& c, const std::vector<HintPiece>& hint, double cx, double y) {
    if (hint.empty()) return;
    const eng::DrawState before = c.state;
    c.set_font("fntCredits");
    c.set_halign(eng::HAlign::Left);
    c.set_valign(eng::VAlign::Middle);
    // Each piece adds a gap after itself, so starting at minus one gap cancels the last: two caps
    // give -8 + 44 + 44 = 80.
    double total = -kGap;
    for (const HintPiece& p : hint) total += (p.cap ? kCapWidth : kWordScale * c.text_width(p.word)) + kGap;
    double x = cx - total / 2;
    c.set_alpha(kQuiet);
    for (const HintPiece& p : hint) {
        if (p.cap) {
            c.sprite(*sprKeyCap, int(p.key), x + kCapWidth / 2, y, kCapScale, kCapScale, 0, eng::c_white, 1);  // at the opacity set above
            x += kCapWidth + kGap;
        } else {
            draw_outline_transformed(c, p.word, x, y, kWordScale);
            x += kWordScale * c.text_width(p.word) + kGap;
        }
    }
    c.state = before;
}

}  // namespace grimbeak
