// The weigh-in: the balance scale with the two contestants, the verdict, the fireworks in the
// winner's colour and the way on (a better score saved; the first win of a level to the orb).
#pragma once
#include "core/object.h"

namespace grimbeak {

// The sprite name of a weigh-in picture id (leftDraw, rightDraw); null for an unknown id.
const char* weigh_picture(double id);

// The frames of every weigh-in picture: waiting while the counters run, then the verdict's.
enum class WeighPose { Waiting = 0, Cheer = 1, Sulk = 2 };
struct WeighPoses {
    WeighPose chicken, opponent;
};
// Once the counters have stopped the heavier side cheers and the other sulks; a tie both cheer.
// The true scores decide, as the verdict does, though both show as 1 kg when 0 or less.
WeighPoses weigh_poses(double player_score, double cpu_score);

class ObjScaleBar : public GameObject {
public:
    static constexpr double kWobblePerStep = 0.01, kWobbleWrap = 360;
    static constexpr double kWobbleDegrees = 2, kWobbleFrequency = 10;
    static constexpr double kTiltPerRatio = 50, kMaxTilt = 30;  // degrees
    static constexpr double kHangInset = 20;       // the hanging points sit this far inside the beam's ends
    static constexpr double kBasketDrop = 200;     // each basket hangs this far below its point
    static constexpr double kRopeSpread = 100;     // the ropes leave the basket this far to either side
    static constexpr double kRopeTop = 20;         // and meet this far above the hanging point
    static constexpr double kPictureDrop = 15;     // the contestant sits this far below the basket's origin
    static constexpr double kWeightsAboveBottom = 90;
    static constexpr double kTitleY = -10, kTitleScale = 2;
    static constexpr double kRopeWidth = 3;
    static constexpr double kTapInset = 80;        // the tap hand sits this far inside the bottom-right corner

    double targetL = 1, targetR = 1;
    double currentL = 1, currentR = 1;
    double t = 0, wiggly = 0, weighty = 0, totaly = 0;
    double left_x = -1, left_y = -1, right_x = -1, right_y = -1;
    double basket1_x = -1, basket1_y = -1, basket2_x = -1, basket2_y = -1;

    void create() override;
    void step() override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;

    double half_width() const { return sprite_width() / 2.0; }
};

// The verdict: fireworks for the heavier side, then a touch leaves.
class ObjScaleOver : public GameObject {
public:
    static constexpr int kExitSteps = 90;
    static constexpr int kFireworkSteps = 10;
    static constexpr int kFireworks = 7;

    int things_shot = 0;
    int can_exit = 0;

    void create() override;
    void alarm(int n) override;
    void touch_release(double tx, double ty) override;
    void key_press(eng::Key k) override;  // Confirm acts as a tap
    void describe(eng::Fields& f) const override;

private:
    template <class Firework> void launch(int timer);
};

// A firework that rises from below the room, trailing sparks, and bursts. The red one is the
// chicken's, the blue one the opponent's.
class ObjFirework : public GameObject {
public:
    static constexpr double kBelowRoom = 100;
    static constexpr double kMinSpeed = 15, kMaxSpeed = 20;
    static constexpr double kMinFlight = 20, kMaxFlight = 30;

    void create() override;
    void alarm(int n) override;
    void draw(eng::Canvas&) override {}

protected:
    virtual eng::Color colour() const = 0;
};

class ObjRedFirework : public ObjFirework {
    eng::Color colour() const override { return eng::c_red; }
};

class ObjBlueFirework : public ObjFirework {
    eng::Color colour() const override { return eng::c_blue; }
};

}  // namespace grimbeak
