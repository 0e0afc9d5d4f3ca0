// The main menu's parade: the chicken running ahead near the right edge and, around the left
// third, the eagle and every opponent whose level is unlocked, each swaying about its start.
#pragma once
#include "core/object.h"

namespace grimbeak {

// Creates the chicken, the eagle and, for levels 2 to 10 in order, each unlocked level's runner.
void make_parade(const GameObject& menu);

// One runner; the table in parade.cpp gives each its start, animation, sway and hop.
class ObjParadeRunner : public GameObject {
public:
    static constexpr double kScale = 0.6;
    static constexpr double kAboveBottom = 30;  // every runner starts this far above the bottom

    double amplitude = 0;
    double period = 1;

    void create() override;
    void step() override;
    void describe(eng::Fields& f) const override;

protected:
    int row_ = 0;  // the runner's row in the table
};

// One kind per runner, all of the same pattern; N is the row (0 chicken, 1 eagle .. 10 lion).
template <int N> class ObjRun : public ObjParadeRunner {
public:
    ObjRun() { row_ = N; }
};

// Registers the parent and the eleven runner kinds.
void register_parade_kinds(eng::Registry& r);

}  // namespace grimbeak
