// The full-screen white flashes. Only one of each kind flashes per room: a later one of the same
// kind removes itself at once, because the first stays (invisible) until the room ends.
// objWhiteFlash and objWhiteFlash1 are counted separately, so one of each can flash in a room.
// With the calm screen setting a flash starts faint and is gone sooner.
#pragma once
#include "core/object.h"

namespace grimbeak {

template <class Self> class WhiteFlashOf : public GameObject {
public:
    static constexpr double kFadePerStep = 0.05;  // gone after 20 steps

    double alph = 1;

    void create() override {
        if (engine().template count<Self>() > 1) instance_destroy();  // another one is in the room already
        if (G().settings.calm_screen) alph = kCalmFlash;  // a calm screen's flash starts faint
    }
    void step() override { alph -= kFadePerStep; }
    void draw(eng::Canvas& c) override {
        if (alph <= 0) return;
        c.set_color(eng::c_white);
        c.set_alpha(alph);
        c.rect(0, 0, room_width(), room_height());
        c.set_alpha(1);
    }
    void describe(eng::Fields& f) const override { f.num("alph", alph); }
};

class ObjWhiteFlash : public WhiteFlashOf<ObjWhiteFlash> {};
class ObjWhiteFlash1 : public WhiteFlashOf<ObjWhiteFlash1> {};

}  // namespace grimbeak
