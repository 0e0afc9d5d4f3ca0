// The level select: twelve entries in a sliding row (the tutorial, the ten opponents in level
// order, and the way back), each level with its picture, its name or "???" while locked, and
// its high score. A tap in the middle opens the entry shown there; the row reopens where it was.
#pragma once
#include <array>

#include "core/object.h"
#include "menus/carousel.h"

namespace grimbeak {

class ObjLevelSelect : public GameObject {
public:
    static constexpr int kEntries = 12;
    static constexpr int kTutorial = 0, kBack = kEntries - 1;
    static constexpr std::array<const char*, kEntries> kMenu{
        "Tutorial",         "Eve the Eagle",  "Shredder the Shark", "Kameel the Camel",
        "Pickles the Penguin", "Flip the Kangaroo", "Elly the Elephant",  "Jin the Panda",
        "Maxy the Monkey",  "Bruno the Bull", "Lance the Lion",     "Back"};

    double back_pressed = 3;  // 0 once the back key is known to be up; else the next release is swallowed
    Carousel car;

    void create() override;
    void alarm(int n) override;
    void room_start() override;
    void key_press(eng::Key k) override;
    void key_release(eng::Key k) override;
    void touch_press(double tx, double ty) override;
    void touch_release(double tx, double ty) override;
    void draw(eng::Canvas& c) override;
    void room_end() override;
    void describe(eng::Fields& f) const override;

private:
    void open_entry();
};

}  // namespace grimbeak
