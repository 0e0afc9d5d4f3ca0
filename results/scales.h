// The weigh-in room. Until the balance scale is built it shows both weights and the verdict,
// and a touch returns to the level select.
#pragma once
#include "core/object.h"

namespace grimbeak {

class ObjScaleStandIn : public GameObject {
public:
    void create() override { set_timer(0, 90); }
    void touch_release(double, double) override;
    void draw(eng::Canvas& c) override;
};

}  // namespace grimbeak
