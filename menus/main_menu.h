// The main menu: the title, a three-entry carousel ("Play Game", "About", "Quit"), the maker's
// notice, the parade of runners, the music switch and the social-network button.
#pragma once
#include <array>
#include <string>

#include "core/object.h"
#include "menus/carousel.h"

namespace grimbeak {

// Everything the main menu's room resets each time it is entered.
void main_menu_room_start(eng::Engine& e);

class ObjMainMenu : public GameObject {
public:
    static constexpr std::array<const char*, 3> kMenu{"Play Game", "About", "Quit"};
    static constexpr const char* kQuitMessage = "The game should end.";

    Carousel car;
    bool quitting = false;  // "Quit" was chosen: the message shows in this last frame
    int gear_wish = 0;         // Down (+1) or Up (-1) this step: to the gear button or back
    bool gear_paired = false;  // Confirm or Cancel came in the same step (a gamepad button)

    void create() override;
    void step() override;
    void alarm(int n) override;
    void key_press(eng::Key k) override;
    void touch_press(double tx, double ty) override;
    void touch_release(double tx, double ty) override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;

private:
    void open_entry();
};

class ObjTitle : public GameObject {
public:
    void draw(eng::Canvas& c) override;
};

// The social-network button; it brings the music switch along. Without a page address set at
// build time it is neither drawn nor touchable.
class ObjFacebook : public GameObject {
public:
    // The page's address: the build's GRIMBEAK_SOCIAL_URL (empty by default); tests may change it.
    static std::string& page();
    static bool has_page() { return !page().empty(); }
    void create() override;
    void touch_release_self() override;
    void draw(eng::Canvas& c) override;
};

class ObjMusicSwitch : public GameObject {
public:
    void create() override;
    void touch_release_self() override;
    void draw(eng::Canvas& c) override;
};

}  // namespace grimbeak
