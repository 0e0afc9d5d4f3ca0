// The level select. Until the sliding carousel is built it lists the ten levels and a touch on
// one opens it.
#pragma once
#include "core/object.h"

namespace grimbeak {

class ObjLevelSelectStandIn : public GameObject {
public:
    void touch_release(double tx, double ty) override;
    void draw(eng::Canvas& c) override;
};

}  // namespace grimbeak
