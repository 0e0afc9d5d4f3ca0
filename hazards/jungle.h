// The jungle's hazards: tumbleweeds lobbed like the shore's cannonballs, and squads of sixteen
// monkeys that swing through the field on ropes from one side after a warning.
#pragma once
#include "core/object.h"
#include "hazards/shore.h"

namespace grimbeak {

class ObjTumbleGen : public Launcher {};
// Rolls right through the monkey, costing it nothing; costs the chicken 2.
class ObjTumbleweed : public Projectile {};

// Sends a wave: a 90-step warning, then sixteen squad monkeys of one side 5 steps apart; the next
// warning comes 100 to 250 steps after the wave.
class ObjMonkeySquadGen : public GameObject {
public:
    static constexpr double kFirstWaveMax = 90;
    static constexpr int kWarningSteps = 90;
    static constexpr int kGapSteps = 5;
    static constexpr int kLastOfWave = 15;  // sends while `spawned` is at most this: sixteen in all
    static constexpr double kNextWaveMin = 100, kNextWaveMax = 250;
    static constexpr double kOffstage = -100;  // where a squad monkey is made; it places itself

    const eng::Kind* left_or_right = nullptr;  // the squad kind of the current wave
    int spawned = 0;                           // how many of the wave have been sent

    void create() override;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;
};

// What tells the two squad kinds apart.
struct SquadSide {
    const char* kind;
    double start_ang;      // degrees: 180 left of the pivot, 0 right of it
    double turn;           // +1 the angle grows (left to right through the bottom), -1 it shrinks
    double end_ang;        // past this angle, outside the room, it is gone
    bool warns_from_left;  // the warning marker stands near the side the swing starts from
};

// One monkey swinging on its own rope from a pivot above the top edge.
class SquadMonkey : public GameObject {
public:
    static constexpr double kPivotYMin = -100, kPivotYMax = 0;
    static constexpr double kRopeSlack = 50;   // the shortest rope: the sprite's width and this
    static constexpr double kRopeMax = 350;
    static constexpr double kSwingMin = 4, kSwingMax = 6;  // degrees per step
    static constexpr double kRopeSpacing = 1;  // one rope sprite per pixel
    static constexpr double kMarkerInset = 100;
    static constexpr eng::Color kVanish{0, 128, 0};  // the green puff when it strikes the monkey

    double pivot_x = 0, pivot_y = 0, dist = 0, ang = 0, ang_speed = 0;

    void create() override;
    void step() override;
    void draw(eng::Canvas& c) override;
    void collision(eng::Instance& other) override;
    void describe(eng::Fields& f) const override;

    const SquadSide& side() const;
    static const SquadSide& side_of(const eng::Kind* k);

private:
    bool past_end() const { return side().turn * ang > side().turn * side().end_ang; }
    bool outside() const;
    void hit_monkey(const eng::Instance& mask);
};

class ObjMonkeySquadL : public SquadMonkey {};  // from right to left
class ObjMonkeySquadR : public SquadMonkey {};  // from left to right

void register_jungle_hazards(eng::Registry& r);

}  // namespace grimbeak
