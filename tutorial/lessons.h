// The tutorial controller: shows one lesson text at a time and moves on after a fixed time or
// once the player has done what the lesson asks.
#pragma once
#include <array>

#include "core/object.h"

namespace grimbeak {

class ObjTutorial : public GameObject {
public:
    static constexpr int kLessonSteps = 60;  // every text stays at least this long
    static constexpr int kRetestSteps = 5;   // an unmet task is tested again this often
    // the chicken must reach these fractions of the room width
    static constexpr double kFarRight = 0.85, kFarLeft = 0.15;
    // the lesson text: a white rim one pixel up, down, left and right, black letters on top
    static constexpr double kTextY = 95, kLineSep = 70, kWrapFraction = 0.7;
    // on a desktop a key hint (tutorial/key_hint.h) sits this far under the text's top
    static constexpr double kHintBelowText = 72;
    // the practice fruit waits out of sight until it places itself
    static constexpr double kFruitHideX = -200, kFruitHideY = -200;

    // how a lesson moves on
    enum class MovesOn { Time, FarRight, FarLeft, Jumped, CaughtFood, Ducked };
    struct Lesson { const char* message; MovesOn moves_on; };
    static constexpr int kLessonCount = 12;
    static const std::array<Lesson, kLessonCount> kLessons;

    int lesson = 0;       // the lesson counter, 0 .. 11
    int has_jumped = 0;   // the up arrow was released during the jumping lesson
    int has_ducked = 0;   // the down arrow was released during the ducking lesson
    int got_food = 0;     // the practice fruit was caught

    void create() override;
    void alarm(int n) override;
    void key_release(eng::Key k) override;
    void draw(eng::Canvas& c) override;
    void describe(eng::Fields& f) const override;

    const char* message() const { return kLessons[size_t(lesson)].message; }

private:
    MovesOn moves_on() const { return kLessons[size_t(lesson)].moves_on; }
    bool task_done() const;
    void advance();
};

}  // namespace grimbeak
