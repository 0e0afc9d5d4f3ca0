// The ending. The chicken walks to the middle; the camera climbs to the top of the room and comes
// back; the ten orbs fly out of the chicken into a ring and burst in a white flash that frees the
// world (the backdrop changes); the camera climbs again and leaves through the top; a black veil
// falls, three captions appear one under the other, and a flash shows Grimbeak's face and
// "To be continued...". Then back to the main menu, by itself or on a touch.
#pragma once
#include <string>

#include "core/object.h"

namespace grimbeak {

// The room is taller than the view so that the camera has somewhere to climb.
inline constexpr int kConclusionRoomWidth = 1200, kConclusionRoomHeight = 960;
inline constexpr int kConclusionViewWidth = 1200, kConclusionViewHeight = 640;
inline constexpr double kConclusionGroundY = 768;   // the chicken's feet and the camera's rest height
inline constexpr double kConclusionChickenStartX = -100;
// the backdrop layers: the freed world is seen after the burst, the oppressed one before it
inline constexpr size_t kLayerFreed = 0, kLayerOppressed = 1;

class ObjChickenEnd : public GameObject {
public:
    static constexpr double kWalkSpeed = 7, kScale = 0.5;
    static constexpr int kClimbDelay = 30;       // after reaching the middle
    static constexpr int kFirstOrbDelay = 550;   // after the camera starts its first climb
    static constexpr int kOrbEvery = 10;
    static constexpr int kOrbCount = 10;
    static constexpr double kDegreesPerOrb = 36;
    static constexpr int kSecondClimbDelay = 60;  // after the burst
    static constexpr double kCameraClimbSpeed = -3;

    double at_center = 0;
    double orb_at = 1;       // the next orb to release; counts on past ten
    eng::Id ff = eng::kNone;  // the orb released last

    void create() override;
    void step() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;

private:
    void climb_camera() const;
};

class ObjOrbFly : public GameObject {
public:
    static constexpr double kRingRadius = 75;         // stops once its box is this far from the chicken
    static constexpr double kSpeed = 22.360679774997898;  // the square root of 500
    static constexpr double kScale = 0.5;
    static constexpr int kBurstFireworks = 3;

    double rad = kRingRadius;
    double orb_num = 0;  // 1..10, set by the chicken right after creation

    void create() override;
    void step() override;
    void destroy() override;
    void describe(eng::Fields& f) const override;
};

// The camera target the room's view follows.
class ObjViewFinder : public GameObject {
public:
    static constexpr double kLastTurningAct = 10;  // it turns back at the top only up to this act
    static constexpr double kLeavingAct = 2;       // from this act on, touching an edge removes it

    void create() override;
    void step() override;
    void leave_room() override;
    void destroy() override;
    void draw(eng::Canvas& c) override;
};

// The black veil and the captions fade in together: to 0.8 in 80 steps; each makes the next after 90.
class ConclusionFade : public GameObject {
public:
    static constexpr double kTopAlpha = 0.8, kRate = 0.01;
    static constexpr int kNextSteps = 90;

    double alph = 0, alph_rate = kRate;

    void create() override { set_timer(0, kNextSteps); }
    void step() override;
    void describe(eng::Fields& f) const override;
};

class ObjBlackBox : public ConclusionFade {
public:
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
};

// The closing captions 1, 2 and 3.
struct ConclusionCaption {
    const char* text;
    double y;
};
const ConclusionCaption& conclusion_caption(int n);

template <int N> class ObjConc : public ConclusionFade {
public:
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
};
extern template class ObjConc<1>;
extern template class ObjConc<2>;
extern template class ObjConc<3>;
using ObjConc1 = ObjConc<1>;
using ObjConc2 = ObjConc<2>;
using ObjConc3 = ObjConc<3>;

// The black screen under Grimbeak's face.
class ObjBlackRectangle : public GameObject {
public:
    static constexpr double kFaceY = 5;

    void create() override;
    void draw(eng::Canvas& c) override;
};

class ObjGrimbeakFace : public GameObject {
public:
    static constexpr double kCaptionY = 290;
    static constexpr double kRate = 0.01;
    static constexpr double kLeaveAlpha = 1.1;  // the caption is fully shown after 200 steps, gone at 210
    static constexpr double kTapInset = 80;      // the tap hand sits this far inside the view's bottom-right corner

    double alph = -1, alph_rate = kRate;

    void step() override;
    void touch_release(double tx, double ty) override;
    void key_press(eng::Key k) override;  // Confirm acts as a tap
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;
};

}  // namespace grimbeak
