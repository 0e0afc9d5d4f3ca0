// The opponent template: a steering rule picks a falling item, walks under it and jumps, feeding
// left, right and jump keys to the same movement step as the chicken's, one step late.
// The ten opponents are this template plus a row of differences each.
#pragma once
#include <array>

#include "core/catching.h"
#include "core/motion.h"
#include "core/object.h"

namespace grimbeak {

enum class RePick { FurthestFromSelf, FurthestFromChicken, NearestToSelf };
enum class AirMouth { Wide, WideLeftRight, NarrowLeftRight, Narrow };

// The tuning of the special moves; each opponent's row fills in its own, the rest stay 0.
struct SpecialMoves {
    // the kangaroo's hop: the kick off the ground, the freeze at the top of a rise, and the freeze
    // after a landing or a bump against a ceiling that came before any top
    double hop_speed = 0;
    int top_freeze_steps = 0;
    int bump_freeze_steps = 0;
    // the penguin's and the panda's slide dodge: a sliding penguin this near makes it jump
    double dodge_distance = 0;
    // the elephant crouches while a sword is this near (shape to shape)
    double sword_distance = 0;
    // the elephant's and the monkey's open mouth in the crouch: the nearest item this near
    double crouch_mouth = 0;
    // the camel's row while sand falls: the top speed by item_status (it cannot jump)
    std::array<double, 5> sand_top{};
    // the lion's kick up from electrified ground
    double lightning_kick = 0;
    // the lion's and the panda's hurt state after a hit
    int hurt_steps = 0;
};

// One opponent: everything in which it differs from the template (the eagle's row is the template).
// The level table (core/levels.cpp) holds its walk-on and its weigh-in picture id under the same name.
struct OpponentSpec {
    // who it is
    const char* name = nullptr;
    const char* mask = nullptr;
    const char* prefix = nullptr;     // sprite names are the prefix and a pose
    bool left_right_jumps = false;    // JumpL/JumpR/JumpOpenL/JumpOpenR instead of Jump/JumpOpen
    double anim_speed = 0;            // frames per step; 0 = never set (the engine's default, 1)
    const char* weigh_in = nullptr;   // the sprite the scale shows in the right basket
    // how it steers
    RePick repick = RePick::FurthestFromSelf;
    bool repick_every_step = false;   // the pick runs after the chase in every step instead of on a lost target
    bool repick_needs_chicken = false;  // re-picks only while the chicken exists
    bool polls = false;               // timer 6 polls every 5 steps while no item exists
    bool arrival_jump = false;
    bool moving_by_speed = false;     // on the ground, walks left or right by the sign of hsp, not by its keys
    AirMouth air_mouth = AirMouth::Wide;
    // its mask
    bool mask_scaled = false;         // the mask takes `scl`
    bool mask_dies_with = false;      // destroying the opponent destroys its masks
    // its speed table: top speed and jump speed by item_status (none, faster, slower, higher, lower)
    bool acc_is_top = false;          // acc_speed = the top speed; otherwise `acc`
    double acc = 0;
    std::array<double, 5> top{};
    std::array<double, 5> jump{};
    bool table_moves_top = false;     // the table's top speed reaches the movement step
    double start_top = 0;             // max_speed_walking at creation
    double start_maximum = 0;         // maximum_speed at creation
    double start_jump = 0;
    SpecialMoves special{};
};

const OpponentSpec* opponent_spec(const std::string& name);

class Opponent : public GameObject {
public:
    static constexpr int kRetargetSteps = 60;   // timer 0: the one-off re-target
    static constexpr int kJumpGuardSteps = 60;  // timer 1: the arrival-jump guard
    static constexpr int kPollSteps = 5;        // timer 6

    eng::Id target = eng::kNone;
    eng::Id nearest_fruit = eng::kNone;
    int move_left = 0, move_right = 0, should_jump = 1;
    Motion m;
    double maximum_speed = 20, max_speed_running = 11, run_speed = 1.5;
    int right_tap = 0, left_tap = 0;
    ItemStatus item_status = ItemStatus::None;
    double scl = 1;
    int hurt = 0;

    void create() override;
    void alarm(int n) override;
    void step() override;
    void draw(eng::Canvas& c) override;
    void destroy() override;
    void describe(eng::Fields& f) const override;

    const OpponentSpec& spec() const;
    // the item the opponent goes for when it has none, by its re-pick rule
    eng::Instance* repick() const;

protected:
    enum Pose { Stand, StandOpen, WalkL, WalkR, OpenL, OpenR, Jump, JumpOpen, JumpL, JumpR, JumpOpenL, JumpOpenR,
                Crouch, CrouchOpen, PoseCount };

    // The movement step; the kangaroo hops with its own.
    virtual void move();
    void chase();
    // Called when the chase rule sets a move key (the kangaroo kicks off a hop).
    virtual void on_steer() {}
    // A hook after the chase rule: the slide dodge, the lightning kick.
    virtual void after_chase() {}
    virtual void choose_sprite();
    // The pose by the mouth rule, from the distance d to the nearest item and whether it is above and aligned.
    Pose mouth_pose(double d, bool above, bool aligned) const;
    virtual void apply_speed_table();
    void apply_row(double top, double jump);
    const eng::Sprite* pose(Pose p) const { return poses_[size_t(p)]; }
    void set_pose(Pose p) {
        if (const eng::Sprite* s = poses_[size_t(p)]) sprite_index = s;
    }
    // The mouth rule's measures for the nearest item (the opponent's own position stands in for none).
    void mouth_measures(double& d, bool& above, bool& aligned) const;
    int count_of(const char* kind_name) const;

private:
    std::array<const eng::Sprite*, PoseCount> poses_{};
    mutable const OpponentSpec* spec_ = nullptr;
};

// The opponent's catching and hitting shape; follows it every step and outlives it.
class OpponentMask : public ContestantMask {
public:
    void step() override;
    void draw(eng::Canvas&) override {}
    bool for_chicken() const override { return false; }
    bool can_eat() const override;
    Catcher power_up_catcher() const override;
    Opponent* owner() const;
};

class ObjEagle : public Opponent {};
class ObjEagleMask : public OpponentMask {};

}  // namespace grimbeak
