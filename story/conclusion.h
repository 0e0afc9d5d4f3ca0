// The ending. Until the full scene is built, the room only says "To be continued..." and a touch
// returns to the main menu.
#pragma once
#include "core/object.h"

namespace grimbeak {

class ObjConclusionStandIn : public GameObject {
public:
    void touch_release(double tx, double ty) override;
    void draw(eng::Canvas& c) override;
};

}  // namespace grimbeak
