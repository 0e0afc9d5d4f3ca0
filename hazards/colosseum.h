// The lion level's hazards: three gods take the Colosseum in turn, each for 400 steps and each
// announced by a flash of its colour. Hades rains meteors on marked spots, Poseidon brings rain
// and marching triples of geysers, Zeus darkens the sky and throws lightning at the chicken that
// electrifies the whole ground where it lands.
#pragma once
#include <array>
#include <span>

#include "core/object.h"
#include "engine/types.h"

namespace grimbeak {

class ObjLion;

// ---------------------------------------------------------------- the acts

// Sends the three gods: Hades 300 steps after the lion's entry, then one every 480 steps.
class ObjRomeGen : public GameObject {
public:
    static constexpr int kFirstGod = 300;
    static constexpr int kNextGod = 480;

    int created = 0;  // the number of gods sent so far

    void create() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
};

// One act of the three: its flash and its god.
struct GodAct {
    const char* flash;
    const char* god;
};
std::span<const GodAct> god_acts();

// The whole room in the god's colour, fading out within about 20 steps.
class GodFlash : public GameObject {
public:
    static constexpr double kFadePerStep = 0.05;

    double alph = 1;

    void step() override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;

    eng::Color colour() const;  // from the table by kind name
};
class ObjHadesFlash : public GodFlash {};
class ObjPoseidonFlash : public GodFlash {};
class ObjZeusFlash : public GodFlash {};

struct FlashColour {
    const char* flash;
    eng::Color colour;
};
std::span<const FlashColour> flash_colours();

// A god hangs at the top centre of the room, a little see-through, and leaves after 400 steps.
class God : public GameObject {
public:
    static constexpr int kStaySteps = 400;
    static constexpr double kOpacity = 0.8;

    void create() override;
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
};

// ---------------------------------------------------------------- Hades

// A meteor every 35 steps, each 15 steps after a short-lived marker on its spot.
class ObjHades : public God {
public:
    static constexpr int kFirstMarker = 40;   // timer 1
    static constexpr int kMarkerToMeteor = 15;  // timer 2
    static constexpr int kMeteorToMarker = 20;
    static constexpr int kMarkerShows = 10;
    static constexpr double kEdge = 64;       // markers stay this far inside the room

    double x_star = 0;  // the x of the next meteor

    void create() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
};

// Falls from above the room at 30 to 35 px per step, trailing a plume of embers.
class ObjMeteor : public GameObject {
public:
    static constexpr double kStartY = -100;
    static constexpr double kSpeedMin = 30, kSpeedMax = 35;
    static constexpr int kEmbersPerStep = 25;
    static constexpr double kPlumeAbove = 172;  // the embers start at the top of the flame
    static constexpr double kGoneBelow = 100;

    void create() override;
    void step() override;
    void outside_room() override { fall_out(); }
    void collision(eng::Instance& other) override;

private:
    void fall_out();
};

// One glowing speck of a meteor's plume: it fades and is gone when its flicker has run through.
class ObjEmber : public GameObject {
public:
    static constexpr double kFadePerStep = 0.08;

    void step() override { image_alpha -= kFadePerStep; }
    void animation_end() override { instance_destroy(); }
};

// A normal deviate of mean m and standard deviation s, by the polar method.
double random_gauss(eng::Random& rng, double m, double s);

// ---------------------------------------------------------------- Poseidon

// Rain for as long as he stays, and triples of geysers marching sideways every 90 steps.
class ObjPoseidon : public God {
public:
    static constexpr int kRainEvery = 5;      // timer 4
    static constexpr int kRainEffects = 5;
    static constexpr int kFirstGeyser = 40;   // timer 1
    static constexpr int kGeyserGap = 15;     // timers 2 and 3
    static constexpr int kNextTriple = 60;
    static constexpr double kMarch = 120;     // px between the geysers of a triple
    static constexpr int kFirstMarkerShows = 30, kMarkerShows = 50;
    static constexpr double kEdge = 32;

    double x_star = 0;  // the x of the next triple's first geyser
    int choice = 1;     // -1 or +1: the side the triple marches to

    void create() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;

private:
    void pick_spot();
};

// Shoots up from the bottom edge for 11 steps, 330 px, and falls back at the same speed.
class ObjGeyser : public GameObject {
public:
    static constexpr double kSpeed = 30;
    static constexpr int kRiseSteps = 11;
    static constexpr double kGoneBelow = 20;

    void create() override;
    void alarm(int n) override;
    void step() override { fall_out(); }
    void outside_room() override { fall_out(); }
    void collision(eng::Instance& other) override;

private:
    void fall_out();
};

// ---------------------------------------------------------------- Zeus

// Darkness and drifting clouds while he stays, and a bolt at the chicken every 100 to 120 steps.
class ObjZeus : public God {
public:
    static constexpr int kClouds = 20;
    static constexpr double kFirstBoltMin = 50, kFirstBoltMax = 100;
    static constexpr double kBoltMin = 100, kBoltMax = 120;
    static constexpr double kEdge = 32;
    static constexpr double kBoltStartY = -100;

    void create() override;
    void alarm(int n) override;
};

// The whole room under black at 0.7 for as long as Zeus stays.
class ObjGrey : public GameObject {
public:
    static constexpr double kDarkness = 0.7;

    void draw(eng::Canvas& c) override;
};

// A storm cloud drifting along the top edge, wrapping round, gone with Zeus.
class ObjCloud : public GameObject {
public:
    static constexpr double kOutside = 200;       // enters this far outside the room
    static constexpr double kSpeedMin = 2, kSpeedMax = 10;
    static constexpr double kWrapMargin = 100;

    void create() override;
    void step() override;
};

// Falls straight down at 25 px per step on the x where the chicken stood when it was thrown;
// past the bottom edge it leaves a ground warning behind.
class ObjLightning : public GameObject {
public:
    static constexpr double kSpeed = 25;
    static constexpr int kToFront = 5;  // steps until it is drawn in front of everything

    double target_x = 0;

    void create() override;
    void step() override;
    void alarm(int n) override;
    void outside_room() override { strike_ground(); }
    void describe(eng::Fields& f) const override;

private:
    void strike_ground();
};

// A warning where the bolt went into the ground; 10 steps later the ground is electrified.
class ObjExclamationLight : public GameObject {
public:
    static constexpr int kWarnSteps = 10;
    static constexpr int kLines = 15;

    void create() override;
    void alarm(int n) override;
};

// One flickering line of the electrified ground: 21 nodes swinging about the ground line.
class ObjGroundLightning : public GameObject {
public:
    static constexpr int nodes = 20;
    static constexpr int kLifeSteps = 10;
    static constexpr double kJitter = 20;               // each node's x wanders this far either way
    static constexpr double kAmpMin = 10, kAmpMax = 24;
    static constexpr double kPeriodMin = 0.1, kPeriodMax = 1;

    std::array<double, nodes + 1> xstar{}, ystar{}, amp{}, period{};
    double t = 0;

    void create() override;
    void step() override;
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;
};

// A thrown bolt that flies off at a slant and after 12 steps turns down at the chicken's spot.
// Nothing in the game throws one yet; the lion reacts to it like to a meteor.
class ObjBolt : public GameObject {
public:
    static constexpr double kSpeed = 25, kDiveSpeed = 35;
    static constexpr double kDirMin = 45, kDirMax = 225;
    static constexpr int kTurnSteps = 12;

    double target_x = 0;
    int dived = 0;  // 1 once it has turned towards its target

    void create() override;
    void alarm(int n) override;
    void step() override;
    void collision(eng::Instance& other) override;
    void describe(eng::Fields& f) const override;
};

// ---------------------------------------------------------------- the lion's side

// The lion touched by a meteor, a geyser or a thrown bolt: unless it is hurt already it is hurt
// for 60 steps and loses 1 point. Returns whether it was hurt.
bool hurt_lion(ObjLion& lion);

// The y of the electrified ground and of the lightning's aim: the band's flicker straddles the
// Colosseum's walkable ground edge at 575.
inline constexpr double kGroundLine = 560;

void register_lion_hazards(eng::Registry& r);

}  // namespace grimbeak
