// The staged entrance of a level: the chicken's and the opponent's walk-ons, "Get Ready!"
// and the food guide with its three rows.
#pragma once
#include "core/levels.h"
#include "core/object.h"

namespace grimbeak {

inline constexpr double kWalkOnSpeed = 20;     // px per step
inline constexpr double kWalkOnOutside = 300;  // start this far outside the room

// Walks the chicken on from the left, at the first entry and after every knock-out.
class ObjChickenWalkOn : public GameObject {
public:
    static constexpr int kFirstEntrySteps = 30;  // from arrival to the playable chicken
    static constexpr int kReEntrySteps = 5;
    static constexpr int kGraceSteps = 30;

    void create() override;
    void step() override;
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
};

// The opponent's walk-on from the right; it starts the match 35 steps after arriving.
class ObjOpponentWalkOn : public GameObject {
public:
    static constexpr int kMatchStartSteps = 35;

    void create() override;
    void step() override;
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;

protected:
    const Level& lvl() const;
    void start_match();
};

// The kangaroo hops in along a path and waits for the chicken.
class ObjKangarooWalkOn : public ObjOpponentWalkOn {
public:
    static constexpr double kPathSpeed = 30;
    static constexpr int kStartAfterChicken = 5;

    void create() override;
    void step() override;
};

// One walk-on kind per opponent, all of the same pattern.
template <int Level> class ObjWalkOn : public ObjOpponentWalkOn {};

class ObjGetReady : public GameObject {
public:
    void draw(eng::Canvas& c) override;
};

class ObjFoodGuide : public GameObject {
public:
    void create() override;
    void step() override;
    void destroy() override;
    void draw(eng::Canvas& c) override;
};

// A row of the food guide: the dish and its value.
class ObjPointsRow : public GameObject {
public:
    void draw(eng::Canvas& c) override;

protected:
    virtual const char* text() const { return ""; }
};

class ObjTwoPoints : public ObjPointsRow {
public:
    void create() override;
    const char* text() const override { return "  = 2"; }
};
class ObjThreePoints : public ObjPointsRow {
public:
    void create() override;
    const char* text() const override { return "  = 3"; }
};
class ObjFourPoints : public ObjPointsRow {
public:
    void create() override;
    const char* text() const override { return "  = 4"; }
};

// The level food table's three pickers: the calling instance takes the room's dish of that value;
// outside the ten level rooms its sprite stays as it was.
void pick_two_sprite(GameObject& self);
void pick_three_sprite(GameObject& self);
void pick_four_sprite(GameObject& self);

// Builds the path of the kangaroo's hopping entrance, relative to its start point.
eng::Path kanga_enter_path();

}  // namespace grimbeak
