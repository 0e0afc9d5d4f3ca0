// The bull level's hazards: strikers who run in from a side, kick a ball high into the field and
// run off again, and a stampede that thunders down one lane of the pitch after a warning, with the
// screen shaking and the phone buzzing. Balls cost the bull too; the stampede only threatens the
// chicken.
#pragma once
#include "core/object.h"
#include "hazards/basics.h"

namespace grimbeak {

// ---------------------------------------------------------------- the strikers

// Sends a striker 30 steps after the match starts, then every 220 to 300 steps, never from a side
// whose striker is still in the field.
class ObjStrikerController : public GameObject {
public:
    static constexpr int kFirstStrikerSteps = 30;
    static constexpr double kMinInterval = 220, kMaxInterval = 300;

    const eng::Kind* left_or_right = nullptr;  // the striker kind of the creation in progress

    void create() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
};

// What tells the striker from the right apart from the one from the left.
struct StrikerSide {
    double facing;                      // +1 runs in rightward (and faces right), -1 leftward
    bool enters_from_left;              // created 100 px beyond the left edge, else beyond the right one
    double ball_dx, ball_dy;            // where the kicked ball starts, from the striker's position
    double ball_dir_lo, ball_dir_hi;    // the kick's direction, a uniform real in [lo, hi) degrees
};

// One striker: it runs in for 13 steps, stands 15, kicks, runs off 10 steps later and is gone 10
// steps after that. Until the kick the ball sits at its feet.
class ObjStriker : public GameObject {
public:
    static constexpr double kOffstage = 100;      // created this far beyond its edge
    static constexpr double kAboveBottom = 20;    // runs along the front of the pitch
    static constexpr double kRunIn = 20, kRunOff = 35;  // px per step
    static constexpr int kRunInSteps = 13;        // timer 2: stops
    static constexpr int kStandSteps = 15;        // timer 0: then kicks
    static constexpr int kFollowThroughSteps = 10;  // timer 3: then runs off
    static constexpr int kGoneSteps = 10;         // timer 4: off the screen by then
    static constexpr double kMinKick = 21, kMaxKick = 30;  // the ball's speed

    eng::Id next_sword = eng::kNone;  // the ball just kicked

    virtual const StrikerSide& side() const = 0;
    // where a striker of this side comes in, in a room of the given size
    static double enter_x(const StrikerSide& s, double room_w) { return s.enters_from_left ? -kOffstage : room_w + kOffstage; }
    static double enter_y(double room_h) { return room_h - kAboveBottom; }

    void create() override;
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;

private:
    void kick();
};

// Comes in from the right and kicks up and to the left.
class ObjStrikerL : public ObjStriker {
public:
    static constexpr StrikerSide kSide{-1, false, -50, -77, 120, 150};
    const StrikerSide& side() const override { return kSide; }
};

// Comes in from the left and kicks up and to the right.
class ObjStrikerR : public ObjStriker {
public:
    static constexpr StrikerSide kSide{+1, true, 59, -77, 30, 60};
    const StrikerSide& side() const override { return kSide; }
};

// A kicked ball on a spinning parabola. It can hit the chicken at once and the bull after its first
// 5 steps; after its one hit it stops spinning and drops, bounced back.
class ObjBall : public ObjThrown {
public:
    static constexpr int kTurnSteps = 5;  // it can hit the bull after its first 5 steps
    static constexpr double kBullCost = 4;
    void collision(eng::Instance& other) override;

protected:
    const Row& row() const override;
};

// ---------------------------------------------------------------- the stampede

// Warns of a lane, then sends seven bulls down it 10 steps apart; the next warning comes 400 to
// 500 steps after the wave. The phone buzzes while two or more bulls are on the screen.
class ObjStampedeGen : public GameObject {
public:
    static constexpr double kFirstWarningMax = 90;
    static constexpr double kLaneMin = 522, kLaneMax = 662;
    static constexpr int kWarningSteps = 90;     // timer 1: from the warning to the first bull
    static constexpr int kBullsPerWave = 7;
    static constexpr int kBullGapSteps = 10;
    static constexpr double kLaneSpread = 20;    // each bull within this of the lane
    static constexpr double kEntryY = 32;
    static constexpr double kNextWaveMin = 400, kNextWaveMax = 500;
    static constexpr int kHaptic = 120;

    double targ_x = 0;  // the lane of the current wave
    int spawned = 0;    // bulls of the current wave sent so far

    void create() override;
    void step() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
};

// A charging bull that starts small at the top and grows as it thunders down, reaching about full
// size as it passes the height from which it can knock the chicken out.
class ObjStampede : public GameObject {
public:
    static constexpr double kStartScale = 0.2;
    static constexpr double kGrowth = 0.018;   // scale per step
    static constexpr double kDrop = 10;        // px per step
    static constexpr double kGoneBelow = 100;

    void create() override;
    void step() override;
    void destroy() override;
};

void register_stadium_hazards(eng::Registry& r);

}  // namespace grimbeak
