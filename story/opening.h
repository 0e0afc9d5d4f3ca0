// The opening story: twelve panels, each drawing itself, waiting and creating the next, then the
// end that records the viewing. The whole chain is the table story_panels() in opening.cpp.
#pragma once
#include <array>

#include "core/object.h"

namespace grimbeak {

inline constexpr int kStoryRoomWidth = 1200, kStoryRoomHeight = 640;

enum class PanelLook {
    OutlinedCaption,  // fades in, white letters with a black rim
    PlainCaption,     // fades in, white letters
    Picture,          // a full-screen picture appearing out of a white flash
    FadeToBlack,      // black over everything
    WalkingChicken,   // the chicken walks in from the left and stops in the middle
};

struct StoryPanel {
    const char* name;
    PanelLook look;
    const char* caption;     // captions: the text
    const eng::SpriteRef* picture;  // pictures: the backdrop; the chicken: its walking sprite
    double at_x, at_y;       // caption: centre and top (kFromCreation: where it was created);
                             // picture: top-left corner; chicken: where it starts
    int hold;                // steps from fully shown to the next panel (the chicken: from creation)
    const char* next;        // created at (W / 2, next_y) when the hold is over
    double next_y;
    std::array<const char*, 3> clears;  // earlier panels removed: by a picture as it appears,
                                        // by the fade under its black as it hands on
};

inline constexpr int kStoryPanelCount = 12;
const std::array<StoryPanel, kStoryPanelCount>& story_panels();

// One panel of the chain; panel number N (1..12) is the kind objStoryN.
class ObjStoryPanel : public GameObject {
public:
    static constexpr double kCaptionRate = 0.02;  // fully shown after 50 steps
    static constexpr double kFlashRate = 0.05;    // the picture is clear after 20 steps
    static constexpr double kFadeRate = 0.03;     // black after 34 steps
    static constexpr double kChickenSpeed = 5, kChickenScale = 0.5, kChickenAnim = 0.25;

    double alph = 0, rate = 0;

    explicit ObjStoryPanel(int number) : number_(number) {}
    const StoryPanel& panel() const { return story_panels()[size_t(number_ - 1)]; }

    void create() override;
    void step() override;
    void alarm(int n) override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;

private:
    void fully_shown();  // the first time: the hold begins
    void hand_on();      // the hold is over: the next panel
    void clear_earlier() const;

    int number_;
    bool shown_ = false, handed_on_ = false;
};

template <int N> class ObjStory : public ObjStoryPanel {
public:
    ObjStory() : ObjStoryPanel(N) {}
};

// Created by the last panel: records the viewing and goes to the main menu.
class ObjStoryEnd : public GameObject {
public:
    void create() override;
};

// A touch released anywhere skips the story, once it has been watched to its end in an earlier run.
class ObjStoryEndIt : public GameObject {
public:
    void touch_release(double tx, double ty) override;
    void key_press(eng::Key k) override;  // Confirm acts as a tap
};

// Scenery: the planet turning slowly behind the captions.
class ObjPlanet : public GameObject {
public:
    static constexpr double kScale = 1.2;

    double rot_speed = 1, angle = 0;  // degrees

    void step() override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override { f.num("angle", angle); }
};

}  // namespace grimbeak
