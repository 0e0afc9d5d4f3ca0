// rmDemo: every outlined-text style and a few sprites on one screen, to compare the window with
// its headless screenshot and to review the look of text and art.
#pragma once
#include "core/object.h"

namespace grimbeak {

class ObjDemo : public GameObject {
public:
    double t = 0;
    void step() override { t += 1; }
    void draw(eng::Canvas& c) override;
};

}  // namespace grimbeak
