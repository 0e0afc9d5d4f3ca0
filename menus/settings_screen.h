// The settings screen, room rmSettings, reached from the main menu's gear button: the music and
// effects volumes, vibration, the calm screen, and steering (browser build, for phones) or
// fullscreen (desktop). Up and Down choose a row, Left and Right change it, Return flips a
// switch; a tap on a row's arrows or on a switch changes it. "Back" and the back key return to
// the main menu. Every change is kept in Settings.ini at once.
#pragma once
#include <vector>

#include "core/object.h"

namespace grimbeak {

class ObjSettings : public GameObject {
public:
    enum Row { kMusic, kEffects, kVibration, kCalm, kSteering, kFullscreen, kBack };
    // The browser build shows the steering row instead of fullscreen; tests may change it.
    static bool& browser();
    // The rows this build shows, top to bottom.
    static std::vector<Row> rows();
    // The text of a row's name and of its value now.
    static const char* row_name(Row r);
    std::string row_value(Row r) const;

    int selected = 0;  // index into rows()

    void create() override;
    void step() override;
    void key_press(eng::Key k) override;
    void key_release(eng::Key k) override;
    void touch_press(double tx, double ty) override;
    void touch_release(double tx, double ty) override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;

    // Changes a row by one step (-1 left, +1 right; a switch flips either way); Back leaves.
    void change(Row r, int dir);
    // The room point's row and where on it: -1 the left arrow, +1 the right arrow, 0 elsewhere.
    // False when the point is on no row.
    bool row_at(double x, double y, int& index, int& side) const;
    double row_y(int index) const;

private:
    void back();
    double press_x_ = -1, press_y_ = -1;
    int move_wish = 0;    // Up (-1) or Down (+1) this step
    bool paired = false;  // Confirm or Cancel came in the same step
};

// The gear button beside the music switch: opens the settings screen.
class ObjSettingsButton : public GameObject {
public:
    bool focused = false;  // chosen by keys (Down in the main menu): drawn ringed, Return opens
    void create() override;
    void touch_release_self() override;
    void draw(eng::Canvas& c) override;
    void open();
};

}  // namespace grimbeak
