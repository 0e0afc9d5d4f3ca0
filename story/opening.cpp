/*
 * Plays the story as a chain of panels, each driven by its row in kPanels. A panel's create()
 * places it and picks its fade rate, step() moves its opacity until it is fully shown, and alarm 0
 * then ends the hold and creates the kind named in next. The last row names objStoryEnd, which
 * saves the viewing and opens the main menu. Beside the chain, ObjStoryEndIt lets a tap or Confirm
 * leave early when the saved flag allows it.
 */
#include "story/opening.h"

#include <algorithm>
#include <cmath>

#include "draw/outline.h"
#include "menus/save.h"

namespace grimbeak {

namespace {
constexpr double W = kStoryRoomWidth, H = kStoryRoomHeight;
constexpr double kFromCreation = -1;  // a caption that stays at the height it was created at

using enum PanelLook;

// kPanels keeps pointers to these, so they must live as long as the table does.
const eng::SpriteRef bgNYC1{"bgNYC1"}, bgEgypt{"bgEgypt"}, bgRome2{"bgRome2"}, sprChickenWalkR{"sprChickenWalkR"};

// The story, panel by panel: name, look, caption, picture, at (x, y), hold, next, next_y, clears.
const std::array<StoryPanel, kStoryPanelCount> kPanels{{
    {"objStory1", OutlinedCaption, "Once there was a ruler who conquered the world", nullptr, W / 2, 10, 10,
     "objStory2", 40, {}},
    {"objStory2", PlainCaption, "He was cruel and defaced art #and history everywhere he went", nullptr, W / 2,
     kFromCreation, 90, "objStory3", 40, {}},
    {"objStory3", Picture, "", &bgNYC1, 0, 0, 30, "objStory4", 40, {"objStory1", "objStory2"}},
    {"objStory4", Picture, "", &bgEgypt, 0, 0, 30, "objStory5", 40, {"objStory1", "objStory2"}},
    {"objStory5", Picture, "", &bgRome2, -30, 0, 30, "objStory6", 40, {"objStory1", "objStory2"}},
    {"objStory6", OutlinedCaption, "Then he had a dream that his #own son would overthrow him", nullptr, W / 2, 10, 10,
     "objStory7", 80, {}},
    {"objStory7", PlainCaption, "So he had him banished", nullptr, W / 2, kFromCreation, 10, "objStory8", 120, {}},
    {"objStory8", PlainCaption, "That son is you", nullptr, W / 2, kFromCreation, 90, "objStory9", 40, {}},
    {"objStory9", FadeToBlack, "", nullptr, 0, 0, 10, "objStory10", 40, {"objStory6", "objStory7", "objStory8"}},
    {"objStory10", WalkingChicken, "", &sprChickenWalkR, -100, H - 50, 90, "objStory11", 10, {}},
    {"objStory11", OutlinedCaption,
     "Now you need to defeat his henchmen#around the world to defeat him, once and for all", nullptr, W / 2, 10, 10,
     "objStory12", 80, {}},
    {"objStory12", PlainCaption, "You need to defeat Grimbeak!", nullptr, W / 2, kFromCreation, 150, "objStoryEnd", 40,
     {}},
}};

const eng::SpriteRef sprChickenStand{"sprChickenStand"}, sprPlanet{"sprPlanet"};
}  // namespace

// A row's position only ties it to ObjStory<N>, which reads row N - 1; the order of play follows
// the next names. A new row needs a larger kStoryPanelCount too.
const std::array<StoryPanel, kStoryPanelCount>& story_panels() { return kPanels; }

// ---------------------------------------------------------------- the panels

void ObjStoryPanel::create() {
    const StoryPanel& p = panel();
    switch (p.look) {
        case OutlinedCaption:
        case PlainCaption:
            x = p.at_x;
            // Otherwise y stays where the panel before created this one: objStory8 sits at 120,
            // the next_y of objStory7.
            if (p.at_y != kFromCreation) y = p.at_y;
            alph = 0;
            rate = kCaptionRate;
            break;
        case Picture:
            clear_earlier();  // the picture replaces the opening captions
            alph = 1;
            rate = kFlashRate;
            break;
        case FadeToBlack:
            alph = 0;
            rate = kFadeRate;
            break;
        case WalkingChicken:
            image_speed = kChickenAnim;
            x = p.at_x;
            y = p.at_y;
            hspeed = kChickenSpeed;
            fully_shown();  // it hands on a fixed time after it sets off
            break;
    }
}

void ObjStoryPanel::step() {
    switch (panel().look) {
        case OutlinedCaption:
        case PlainCaption:
        case FadeToBlack:
            alph = std::min(1.0, alph + rate);
            if (alph >= 1) fully_shown();
            break;
        case Picture:
            // The opacity is not held at 0 and goes on falling through the hold, which is why
            // draw() clamps it.
            alph -= rate;
            if (alph <= 0) fully_shown();
            break;
        case WalkingChicken:
            // From -100 at 5 pixels a step it needs 140 steps to reach 600, but its hold is 90, so
            // objStory11 appears while it is still walking.
            if (x >= W / 2) {
                hspeed = 0;
                sprite_index = sprChickenStand;
            }
            break;
    }
}

void ObjStoryPanel::fully_shown() {
    // step() calls this again on each step after the panel is fully shown; without the check the
    // timer would restart every time and the panel would never hand on.
    if (shown_) return;
    shown_ = true;
    set_timer(0, panel().hold);
}

void ObjStoryPanel::alarm(int n) {
    if (n == 0) hand_on();
}

void ObjStoryPanel::hand_on() {
    if (handed_on_) return;
    handed_on_ = true;
    const StoryPanel& p = panel();
    // The captions have to go before the veil does, or they would show again once it is destroyed
    // below.
    if (p.look == FadeToBlack) clear_earlier();
    spawn(p.next, W / 2, p.next_y);
    // a picture gives way to the next one at once, and the black veil to the chicken;
    // captions and the chicken stay until something removes them
    if (p.look == Picture || p.look == FadeToBlack) instance_destroy();
}

void ObjStoryPanel::clear_earlier() const {
    // Slots a row leaves out are null: objStory3 fills two of the three.
    for (const char* k : panel().clears)
        if (k) destroy_all(k);
}

void ObjStoryPanel::draw(eng::Canvas& c) {
    const StoryPanel& p = panel();
    switch (p.look) {
        case OutlinedCaption:
        case PlainCaption:
            c.set_font("fntStory");
            c.set_halign(eng::HAlign::Center);
            c.set_valign(eng::VAlign::Top);
            c.set_alpha(alph);
            if (p.look == OutlinedCaption) {
                draw_outline1(c, p.caption, x, y);
            } else {
                c.set_color(eng::c_white);
                c.text(x, y, p.caption);
            }
            break;
        case Picture:
            // The white goes over the picture, so at alph 1 it hides the cut from one picture to
            // the next.
            c.background(*p.picture->get(), p.at_x, p.at_y);
            c.set_color(eng::c_white);
            c.set_alpha(std::max(0.0, alph));
            c.rect(0, 0, W, H);
            break;
        case FadeToBlack:
            c.set_color(eng::c_black);
            c.set_alpha(alph);
            c.rect(0, 0, W, H);
            break;
        case WalkingChicken:
            c.sprite(*sprite_index, frame(), x, y, kChickenScale, kChickenScale, 0, eng::c_white, 1);
            break;
    }
    // Alpha is canvas state, so it goes back to 1 for whatever is drawn next.
    c.set_alpha(1);
}

void ObjStoryPanel::describe(eng::Fields& f) const {
    if (panel().look == WalkingChicken) return;
    f.num("alph", alph);
    f.num("rate", rate);
}

// ---------------------------------------------------------------- the end and the skip

void ObjStoryEnd::create() {
    // Skipping through ObjStoryEndIt does not pass here, so only a viewing played to the end is
    // recorded.
    save_cutscene_seen(G());
    goto_room("rmMainMenu");
}

void ObjStoryEndIt::key_press(eng::Key k) {
    if (k == eng::Key::Confirm) touch_release(x, y);
}

void ObjStoryEndIt::touch_release(double, double) {
    // the flag as read at start-up: the first complete viewing counts from the next run on
    if (G().cutscene_seen != 1) return;
    // Drops pending input so that the tap which skips the story does not act in the menu as well.
    input().clear();
    goto_room("rmMainMenu");
}

// ---------------------------------------------------------------- scenery

void ObjPlanet::step() { angle = std::fmod(angle + rot_speed, 360.0); }

void ObjPlanet::draw(eng::Canvas& c) {
    c.sprite(*sprPlanet, 0, x, y, kScale, kScale, angle, eng::c_white, 1);
}

}  // namespace grimbeak
