// Until the tutorial is built its room holds this notice; any touch or the back key returns
// to the level select.
#pragma once
#include "core/object.h"

namespace grimbeak {

class ObjTutorialStandIn : public GameObject {
public:
    void key_release(eng::Key k) override;
    void touch_release(double tx, double ty) override;
    void draw(eng::Canvas& c) override;
};

}  // namespace grimbeak
