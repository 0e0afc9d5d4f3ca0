// The ending, played headless in its real room: the walk, the camera's climbs, the ring of orbs and
// its burst, the veil and the captions, Grimbeak's face and the way back to the main menu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>

#include "engine/ini.h"
#include "engine/log.h"
#include "game/game.h"
#include "story/conclusion.h"
#include "story/flash.h"
#include "story/orbs.h"
#include "tests/game_fixture.h"

using namespace grimbeak;
namespace fs = std::filesystem;

namespace {

constexpr double W = kConclusionRoomWidth, kHome = kConclusionGroundY;
constexpr double kPi = 3.14159265358979323846;

// The scene's timeline, in steps after the room starts (step 1 is the first step run).
constexpr int kArrive = 100;               // 700 px at 7 px a step: at the middle after this step
constexpr int kClimb = kArrive + 1 + 30;   // seen there in the next step, the camera climbs 30 later
constexpr int kTop = kClimb + 255;         // 768 px at 3 px a step: y reaches 0
constexpr int kSettled = kTop + 256 + 1 + 3;  // back at 768, one step past, three one-pixel steps back
constexpr int kFirstOrb = kClimb + 550;
constexpr int kBurst = kFirstOrb + 100;    // ten steps after the tenth orb
constexpr int kSecondClimb = kBurst + 60;
constexpr int kVeil = kSecondClimb + 255;  // the camera reaches the top and leaves
constexpr int kCaption1 = kVeil + 90, kCaption2 = kCaption1 + 90, kCaption3 = kCaption2 + 90;
constexpr int kFace = kCaption3 + 90;
constexpr int kBackToMenu = kFace + 209;   // the face's 210th step

struct Conclusion : gt::GameTest {
    fs::path dir;
    int steps = 0;

    void SetUp() override {
        gt::GameTest::SetUp();
        dir = fs::temp_directory_path() /
              ("grimbeak_conclusion_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        g.save_dir = dir.string();
        if (!e.find_room("rmMainMenu")) e.add_room({.name = "rmMainMenu"});
        eng::Log::get().enable(true);
        eng::Log::get().clear();
        start("rmConclusion");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs on until the end of the given step of the timeline.
    void run_to(int step) {
        ASSERT_GE(step, steps);
        run(step - steps);
        steps = step;
    }
    void tap() {
        e.input().raw_touch_down(600, 320);
        e.input().raw_touch_up(600, 320);
        run_to(steps + 1);
    }
    ObjChickenEnd* chicken() const { return e.first<ObjChickenEnd>(); }
    ObjViewFinder* camera() const { return e.first<ObjViewFinder>(); }
    std::vector<const eng::RecordingCanvas::Op*> text_ops(const std::string& s) const {
        std::vector<const eng::RecordingCanvas::Op*> v;
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Text && op.name == s) v.push_back(&op);
        return v;
    }
    std::vector<std::string> backdrops_drawn() const {
        std::vector<std::string> v;
        for (const auto& op : canvas.ops)
            if (op.kind == eng::RecordingCanvas::Op::Background) v.push_back(op.name);
        return v;
    }
    int log_count(const std::string& line) const {
        const auto& l = eng::Log::get().lines();
        return int(std::count(l.begin(), l.end(), line));
    }
};

TEST_F(Conclusion, TheChickenWalksInAtHalfSizeAndStopsInTheMiddle) {
    ObjChickenEnd* c = chicken();
    ASSERT_TRUE(c && camera());
    EXPECT_DOUBLE_EQ(c->x, -100);
    EXPECT_DOUBLE_EQ(c->y, kHome);
    EXPECT_DOUBLE_EQ(c->image_xscale, 0.5);
    EXPECT_DOUBLE_EQ(c->image_yscale, 0.5);
    EXPECT_EQ(c->sprite_index->name, "sprChickenWalkR");
    EXPECT_DOUBLE_EQ(camera()->x, W / 2);
    EXPECT_DOUBLE_EQ(camera()->y, kHome);
    EXPECT_EQ(e.view().follow, camera()->id);
    EXPECT_EQ(g.act, 1);

    run_to(kArrive);
    EXPECT_DOUBLE_EQ(c->x, W / 2);
    EXPECT_EQ(c->at_center, 0);
    run_to(kArrive + 1);
    EXPECT_DOUBLE_EQ(c->x, W / 2);
    EXPECT_EQ(c->hspeed, 0);
    EXPECT_EQ(c->sprite_index->name, "sprChickenStand");
    EXPECT_DOUBLE_EQ(c->image_xscale, 0.5);
    EXPECT_EQ(c->at_center, 1);
    run_to(kClimb - 1);
    EXPECT_EQ(camera()->vspeed, 0);  // the stop does not start the timer again
}

// The act number is written in red on the scroll the camera carries, wherever the camera is.
TEST_F(Conclusion, TheActNumberRidesOnTheCamerasScroll) {
    for (int at : {kClimb + 100, kSettled}) {
        run_to(at);
        ASSERT_TRUE(camera());
        int sign = -1, number = -1;
        for (size_t i = 0; i < canvas.ops.size(); ++i) {
            const auto& op = canvas.ops[i];
            const bool here = op.x == camera()->x && op.y == camera()->y;
            if (op.kind == eng::RecordingCanvas::Op::Sprite && op.name == "sprActSign" && here) sign = int(i);
            if (op.kind == eng::RecordingCanvas::Op::Text && here && op.name == eng::format_real(g.act)) {
                number = int(i);
                EXPECT_EQ(op.color, eng::c_red);
            }
        }
        EXPECT_GE(sign, 0);
        EXPECT_GT(number, sign) << "the number is written on the scroll";
    }
}

TEST_F(Conclusion, TheCameraClimbsToTheTopAndSettlesBackInTheFourthAct) {
    run_to(kClimb - 1);
    EXPECT_DOUBLE_EQ(camera()->y, kHome);
    EXPECT_DOUBLE_EQ(e.view().y, kConclusionRoomHeight - kConclusionViewHeight);  // the bottom of the room
    run_to(kClimb);
    EXPECT_DOUBLE_EQ(camera()->vspeed, -3);
    EXPECT_DOUBLE_EQ(camera()->y, kHome - 3);
    run_to(kTop);
    EXPECT_DOUBLE_EQ(camera()->y, 0);
    EXPECT_DOUBLE_EQ(e.view().y, 0);
    EXPECT_EQ(g.act, 1);  // it turns, it does not leave
    run_to(kTop + 1);
    ASSERT_TRUE(camera());
    EXPECT_DOUBLE_EQ(camera()->vspeed, 3);
    run_to(kSettled - 3);
    EXPECT_DOUBLE_EQ(camera()->y, kHome + 3);  // overshot by one step
    EXPECT_EQ(g.act, 1);
    run_to(kSettled);
    EXPECT_DOUBLE_EQ(camera()->y, kHome);
    EXPECT_EQ(camera()->vspeed, 0);
    EXPECT_EQ(g.act, 4);
    EXPECT_EQ(log_count("Act = 4"), 1);
    run_to(kFirstOrb - 1);
    EXPECT_DOUBLE_EQ(camera()->y, kHome);
    EXPECT_EQ(g.act, 4);
    EXPECT_FALSE(e.exists<ObjOrbFly>());
}

TEST_F(Conclusion, TenOrbsFlyOutOneEveryTenStepsAndHoldTheirRing) {
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        run_to(kFirstOrb + 10 * (k - 1) - 1);
        ASSERT_EQ(e.count<ObjOrbFly>(), k - 1);
        run_to(kFirstOrb + 10 * (k - 1));
        auto orbs = e.all<ObjOrbFly>();
        ASSERT_EQ(int(orbs.size()), k);
        EXPECT_EQ(orbs.back()->orb_num, k);
        EXPECT_EQ(orbs.back()->image_index, k - 1);
        EXPECT_EQ(chicken()->ff, orbs.back()->id);
        EXPECT_EQ(log_count("I'm at orb number: " + std::to_string(k)), 1);
    }
    EXPECT_EQ(log_count("YO! 0"), 10);  // logged on creation, before the chicken numbers it
    run_to(kBurst - 1);
    auto orbs = e.all<ObjOrbFly>();
    ASSERT_EQ(orbs.size(), 10u);
    const ObjChickenEnd* c = chicken();
    for (size_t i = 0; i < orbs.size(); ++i) {
        const ObjOrbFly* o = orbs[i];
        SCOPED_TRACE(o->orb_num);
        EXPECT_EQ(o->speed(), 0);
        EXPECT_DOUBLE_EQ(o->image_xscale, 0.5);
        EXPECT_EQ(o->image_index, o->orb_num - 1);
        // each stops on the first step its box is more than 75 px from the chicken
        const double d = e.distance_to_point(*o, c->x, c->y);
        EXPECT_GT(d, 75);
        EXPECT_LE(d, 75 + ObjOrbFly::kSpeed);
        // orb k stands at 36 k degrees
        double ang = std::atan2(-(o->y - c->y), o->x - c->x) * 180 / kPi;
        if (ang <= 0) ang += 360;
        EXPECT_NEAR(ang, 36 * o->orb_num, 1e-6);
    }
    // still under the tyrant's sky
    EXPECT_TRUE(e.backdrops()[kLayerOppressed].visible);
    EXPECT_FALSE(e.backdrops()[kLayerFreed].visible);
    EXPECT_EQ(backdrops_drawn(), (std::vector<std::string>{"bgConclusion1"}));
}

TEST_F(Conclusion, TheOrbsBurstInOneFlashThatFreesTheWorld) {
    run_to(kBurst - 1);
    EXPECT_FALSE(e.exists<ObjWhiteFlash>());
    const double act = g.act;
    e.particles().made.clear();
    run_to(kBurst);
    EXPECT_FALSE(e.exists<ObjOrbFly>());
    ASSERT_EQ(e.count<ObjWhiteFlash>(), 1);
    EXPECT_GT(e.first<ObjWhiteFlash>()->alph, 0.9);
    EXPECT_EQ(g.act, act + 1);
    // three medium fireworks in each orb's colour
    std::map<std::tuple<int, int, int>, int> colours;
    for (const auto& m : e.particles().made) {
        EXPECT_EQ(m.kind, eng::EffectKind::Firework);
        EXPECT_EQ(m.size, eng::EffectSize::Medium);
        ++colours[{m.color.r, m.color.g, m.color.b}];
    }
    std::map<std::tuple<int, int, int>, int> expected;
    for (int k = 1; k <= 10; ++k) {
        const eng::Color col = orb_color(k);
        expected[{col.r, col.g, col.b}] += 3;
    }
    EXPECT_EQ(colours, expected);
    EXPECT_FALSE(e.backdrops()[kLayerOppressed].visible);
    EXPECT_TRUE(e.backdrops()[kLayerFreed].visible);
    EXPECT_EQ(backdrops_drawn(), (std::vector<std::string>{"bgConclusion0"}));
    // later rounds only count the acts on: their flashes remove themselves at once
    run_to(kBurst + 50);
    EXPECT_EQ(e.count<ObjWhiteFlash>(), 1);
    EXPECT_EQ(g.act, act + 6);
    EXPECT_EQ(chicken()->orb_at, 17);
}

TEST_F(Conclusion, TheCameraClimbsAgainAndLeavesThroughTheTopUnderAFallingVeil) {
    run_to(kSecondClimb - 1);
    EXPECT_EQ(camera()->vspeed, 0);
    run_to(kSecondClimb);
    EXPECT_DOUBLE_EQ(camera()->vspeed, -3);
    run_to(kVeil - 1);
    ASSERT_TRUE(camera());
    EXPECT_FALSE(e.exists<ObjBlackBox>());
    run_to(kVeil);
    EXPECT_FALSE(camera());
    auto* box = e.first<ObjBlackBox>();
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->x, W / 2);
    EXPECT_DOUBLE_EQ(box->y, 0);
    run_to(kVeil + 100);
    EXPECT_DOUBLE_EQ(e.view().y, 0);  // the view stays at the top once its target is gone
    EXPECT_NEAR(box->alph, 0.8, 1e-9);
    bool veil = false;
    for (const auto& op : canvas.ops)
        if (op.kind == eng::RecordingCanvas::Op::Rect && op.color == eng::c_black && op.x == 0 && op.y == 0 &&
            op.x2 == W && op.y2 == kConclusionRoomHeight)
            veil = veil || std::abs(op.alpha - 0.8) < 1e-9;
    EXPECT_TRUE(veil);
}

TEST_F(Conclusion, TheCaptionsFadeInNinetyStepsApartOneUnderTheOther) {
    struct Case { int at; const char* text; double y; };
    const Case cases[] = {
        {kCaption1, "Now you must venture into Grimbeak's castle...", 10},
        {kCaption2, "Right into the belly of the beast.", 40},
        {kCaption3, "Who knows what you will find inside?", 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        run_to(c.at - 1);
        EXPECT_TRUE(text_ops(c.text).empty());
        run_to(c.at);
        auto ops = text_ops(c.text);
        ASSERT_EQ(ops.size(), 5u);  // four rim copies and the letters
        const auto* letters = ops.back();
        EXPECT_EQ(letters->color, eng::c_white);
        EXPECT_DOUBLE_EQ(letters->x, W / 2);
        EXPECT_DOUBLE_EQ(letters->y, c.y);
        EXPECT_EQ(letters->font, "fntStory");
        EXPECT_NEAR(letters->alpha, 0.01, 1e-9);
        EXPECT_EQ(ops.front()->color, eng::c_black);
    }
    run_to(kCaption3 + 80);
    for (const Case& c : cases) EXPECT_NEAR(text_ops(c.text).back()->alpha, 0.8, 1e-9) << c.text;
}

TEST_F(Conclusion, GrimbeaksFaceComesWithOneFlashAndLeavesForTheMenuByItself) {
    run_to(kFace - 1);
    EXPECT_FALSE(e.exists<ObjGrimbeakFace>());
    run_to(kFace);
    auto* face = e.first<ObjGrimbeakFace>();
    ASSERT_TRUE(face);
    EXPECT_DOUBLE_EQ(face->x, W / 2);
    EXPECT_DOUBLE_EQ(face->y, 5);
    EXPECT_EQ(face->sprite_index->name, "sprGrimbeakFace");
    EXPECT_TRUE(e.exists<ObjBlackRectangle>());
    for (bool gone : {!e.exists<ObjConc1>(), !e.exists<ObjConc2>(), !e.exists<ObjConc3>(), !e.exists<ObjBlackBox>()})
        EXPECT_TRUE(gone);
    // the new screen's flash shows; the objWhiteFlash made with it is blocked by the burst's
    ASSERT_EQ(e.count<ObjWhiteFlash1>(), 1);
    EXPECT_GT(e.first<ObjWhiteFlash1>()->alph, 0.9);
    EXPECT_EQ(e.count<ObjWhiteFlash>(), 1);
    EXPECT_LE(e.first<ObjWhiteFlash>()->alph, 0);

    run_to(kFace + 99);
    EXPECT_NEAR(text_ops("To be continued...").back()->alpha, 0, 1e-9);
    EXPECT_DOUBLE_EQ(text_ops("To be continued...").back()->y, 290);
    run_to(kFace + 150);
    EXPECT_NEAR(text_ops("To be continued...").back()->alpha, 0.51, 1e-9);
    run_to(kFace + 199);
    EXPECT_NEAR(text_ops("To be continued...").back()->alpha, 1, 1e-9);
    run_to(kBackToMenu - 1);
    EXPECT_EQ(e.room_name(), "rmConclusion");
    run_to(kBackToMenu);
    EXPECT_EQ(e.room_name(), "rmMainMenu");
    EXPECT_TRUE(fs::is_empty(dir));  // nothing is saved
}

// A touch leaves from the face's first step, so the tap hand shows with it, inside the view, and
// never before.
TEST_F(Conclusion, TheTapHandShowsWithTheFace) {
    auto hands = [&] {
        int n = 0;
        for (const auto& op : canvas.ops) n += op.kind == eng::RecordingCanvas::Op::Sprite && op.name == "sprTapHint";
        return n;
    };
    for (int at : {kArrive, kBurst, kVeil, kCaption3, kFace - 1}) {
        run_to(at);
        EXPECT_EQ(hands(), 0) << at;
    }
    run_to(kFace);
    ASSERT_EQ(hands(), 1);
    for (const auto& op : canvas.ops) {
        if (op.kind != eng::RecordingCanvas::Op::Sprite || op.name != "sprTapHint") continue;
        const eng::View& v = e.view();
        EXPECT_GT(op.x, v.x + v.w / 2);  // in the view's lower right, clear of the face and its caption
        EXPECT_LT(op.x, v.x + v.w);
        EXPECT_GT(op.y, v.y + 290);
        EXPECT_LT(op.y, v.y + v.h);
    }
    run_to(kFace + 100);
    EXPECT_EQ(hands(), 1);
}

TEST_F(Conclusion, TouchesDoNothingBeforeTheFace) {
    while (steps < kFace - 1) {
        if (steps % 25 == 0) tap();
        else run_to(steps + 1);
        ASSERT_EQ(e.room_name(), "rmConclusion") << steps;
    }
    // and the scene kept its timing
    EXPECT_FALSE(e.exists<ObjGrimbeakFace>());
    run_to(kFace);
    EXPECT_TRUE(e.exists<ObjGrimbeakFace>());
}

TEST_F(Conclusion, ATouchOnTheFaceLeavesAtOnceEvenBeforeItsCaptionShows) {
    for (int after : {0, 1, 50, 180}) {
        SCOPED_TRACE(after);
        Globals gl;
        gl.save_dir = dir.string();
        auto en = std::make_unique<eng::Engine>();
        setup_engine(*en, gl);
        en->set_display(1200, 640);
        if (!en->find_room("rmMainMenu")) en->add_room({.name = "rmMainMenu"});
        en->seed(1, true);
        en->start("rmConclusion");
        for (int k = 0; k < kFace + after; ++k) en->step();
        ASSERT_EQ(en->room_name(), "rmConclusion");
        ASSERT_TRUE(en->exists<ObjGrimbeakFace>());
        en->input().raw_touch_down(600, 320);
        en->input().raw_touch_up(600, 320);
        en->step();
        EXPECT_EQ(en->room_name(), "rmMainMenu");
    }
}

}  // namespace
