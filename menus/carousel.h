// The menu carousel: a sliding row of entries, one every half room width, eased towards its
// resting place by a fifth of the distance per step. A touch's release is measured against the
// touch-down before it: a horizontal move is a swipe, a short touch near the middle is a tap.
// The main menu, the level select and the credits each use it with their own settings.
#pragma once
#include "engine/instance.h"

namespace grimbeak {

struct CarouselSettings {
    int entries = 1;
    bool long_swipe = false;  // moves of 300 px or more jump three entries (the level select)
    double last_offset = 0;   // the resting offset that a wrap onto the last entry lands on
};

class Carousel {
public:
    static constexpr double kShortSwipe = 50;   // px of horizontal move that make a swipe
    static constexpr double kLongSwipe = 300;   // px that make a long swipe, where there is one
    static constexpr int kLongJump = 3;         // entries a long swipe moves
    static constexpr double kTapRadius = 100;   // a tap lies closer than this to the room's centre
    static constexpr double kEaseShare = 1.0 / 5;
    static constexpr double kSnap = 3;          // closer than this, the row snaps to rest
    static constexpr double kEdgeFade = 0.8;    // an entry at the room's edge loses this much opacity
    static constexpr double kBaseLineAboveBottom = 200;
    static constexpr int kArmSteps = 10;        // swipes count only after this many steps

    enum class Release { None, Swipe, Tap };
    enum class KeyAction { None, Slid, Open };

    CarouselSettings set;
    double room_w = 0, room_h = 0;
    double can = 0;             // 1 once swipes are accepted
    double y = 0;               // base line of the drawing
    double xx = 0;              // x of the last touch-down
    int menu_item = 0;          // the entry the row is at, or moving to
    double target_offset = 0;   // where the row comes to rest
    double current_offset = 0;  // where the row is drawn now

    void setup(const CarouselSettings& s, double width, double height);

    // Entry k's centre and its opacity, 1 in the middle fading to 0.2 at the edges.
    double entry_x(int k) const { return (k + 1) * room_w / 2 + current_offset; }
    double opacity(int k) const;
    // Where entry k is drawn on the screen the engine shows. A neighbour rests on the room's edge,
    // half of it beyond; where the screen shows less than that beyond the room (4:3 and 16:9 show
    // 19 px past a menu room's edges) the screen's edge would cut it. There the whole row is drawn
    // nearer the centre by one share, just enough that an entry reaching `half_w` to each side of
    // its centre shows whole; where the screen shows enough, as phones do, nothing moves. Only the
    // drawing: the entry's opacity, taps and swipes go by entry_x.
    double shown_x(int k, const eng::Engine& e, double half_w) const;
    bool at_rest() const { return current_offset == target_offset; }

    void touch_press(double tx) { xx = tx; }
    // The swipe and tap rules; the caller opens the current entry on Tap and clears the input.
    Release touch_release(double tx, double ty);
    // Left and Right slide the row one entry exactly as a swipe does (Right moves on, as a finger
    // moving left does; only once armed and at rest); Confirm opens the centre entry as a tap does.
    KeyAction key_press(eng::Key k);
    // Called once per step while drawing.
    void ease();

    void describe(eng::Fields& f) const;

private:
    void advance();  // one entry on (a move to the left)
    void go_back();  // one entry back (a move to the right)
    void jump(bool left);
    int last() const { return set.entries - 1; }
};

}  // namespace grimbeak
