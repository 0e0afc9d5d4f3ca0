// The nine opponents after the eagle and the special moves of seven of them; every opponent's row,
// with the tuning of its special move, is in roster.cpp.
#pragma once
#include "opponents/opponent.h"

namespace grimbeak {

class ObjShark : public Opponent {};
class ObjBull : public Opponent {};

// The camel slows down and cannot jump while sand falls.
class ObjCamel : public Opponent {
protected:
    void apply_speed_table() override;
};

// The penguin (and the panda) jumps when a sliding penguin comes near.
class ObjPenguin : public Opponent {
public:
    eng::Id closePenguin = eng::kNone;
    void describe(eng::Fields& f) const override;

protected:
    void after_chase() override;
};

// The kangaroo travels in hops with a freeze at the top of each.
class ObjKangaroo : public Opponent, private MotionEvents {
public:
    int can_move = 1;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;

protected:
    void move() override;
    void on_steer() override;

private:
    void vertical_blocked() override;
    void after_gravity() override;
};

// The elephant crouches while a sword is near.
class ObjElephant : public Opponent {
public:

protected:
    void choose_sprite() override;
    void apply_speed_table() override;
};

// The panda: the slide dodge and a hurt state after the ninja's dash.
class ObjPanda : public Opponent {
public:
    eng::Id closePenguin = eng::kNone;
    void alarm(int n) override;
    void describe(eng::Fields& f) const override;

protected:
    void after_chase() override;
};

// The monkey crouches when a squad of more than two swings in.
class ObjMonkey : public Opponent {
public:

protected:
    void choose_sprite() override;
    void apply_speed_table() override;
    bool crouching() const;
};

// The lion: a hurt state after the gods' hazards and a kick up from electrified ground.
class ObjLion : public Opponent {
public:
    void alarm(int n) override;

protected:
    void after_chase() override;
};

class ObjSharkMask : public OpponentMask {};
class ObjCamelMask : public OpponentMask {};
class ObjPenguinMask : public OpponentMask {};
class ObjKangarooMask : public OpponentMask {};
class ObjElephantMask : public OpponentMask {};
class ObjPandaMask : public OpponentMask {};
class ObjMonkeyMask : public OpponentMask {};
class ObjBullMask : public OpponentMask {};
class ObjLionMask : public OpponentMask {};

// The slide dodge shared by the penguin and the panda.
void slide_dodge(Opponent& self, eng::Id& closePenguin);

// Registers the ten opponents and their masks.
void register_opponents(eng::Registry& r);

}  // namespace grimbeak
