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

// What one opponent does differently from the template.
struct OpponentSpec {
    const char* name;
    const char* mask;
    const char* prefix;           // sprite names are the prefix and a pose
    bool left_right_jumps;        // JumpL/JumpR/JumpOpenL/JumpOpenR instead of Jump/JumpOpen
    double anim_speed;            // frames per step; 0 = never set (the engine's default, 1)
    RePick repick;
    bool polls;                   // timer 6 polls every 5 steps while no item exists
    bool arrival_jump;
    AirMouth air_mouth;
    bool mask_scaled;             // the mask takes `scl`
    bool mask_dies_with;          // destroying the opponent destroys its masks
    bool acc_is_top;              // acc_speed = the top speed; otherwise `acc`
    double acc;
    // top speed and jump speed for item_status 0..4
    std::array<double, 5> top;
    std::array<double, 5> jump;
    double start_top;             // max_speed_walking at creation
    double start_maximum;         // maximum_speed at creation
    double start_jump;
    bool repick_every_step;       // the pick runs after the chase in every step instead of on a lost target
    bool repick_needs_chicken;    // re-picks only while the chicken exists
    bool moving_by_speed;         // on the ground, walks left or right by the sign of hsp, not by its keys
    bool table_moves_top;         // the table's top speed reaches the movement step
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
    int item_status = 0;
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
