/*
 * Runs the ending as a chain of timers and spawns. The chicken stops in the middle, sends the
 * camera up and later releases the orbs; their burst sends the camera up again, and the camera's
 * removal starts the veil, the captions and the face in turn. The act number in the shared globals
 * ties this together: the chicken and the camera both raise it, and the camera reads it to decide
 * whether to turn back or leave.
 */
#include "story/conclusion.h"

#include <algorithm>
#include <array>

#include "draw/outline.h"
#include "draw/tap_hint.h"
#include "engine/ini.h"
#include "engine/log.h"
#include "story/flash.h"
#include "story/orbs.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprChickenStand{"sprChickenStand"}, sprChickenWalkR{"sprChickenWalkR"}, sprActSign{"sprActSign"};

constexpr double kWalkAnimSpeed = 0.25;
constexpr const char* kMenuRoom = "rmMainMenu";
constexpr const char* kCaptionFont = "fntStory";
constexpr const char* kActFont = "fntTimer";

constexpr std::array<ConclusionCaption, 3> kCaptions{{
    {"Now you must venture into Grimbeak's castle...", 10},
    {"Right into the belly of the beast.", 40},
    {"Who knows what you will find inside?", 70},
}};

void set_caption_style(eng::Canvas& c) {
    c.set_font(kCaptionFont);
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Top);
}

void cover_room(eng::Canvas& c, const eng::Instance& self, double alpha) {
    c.set_color(eng::c_black);
    c.set_alpha(alpha);
    c.rect(0, 0, self.room_width(), self.room_height());
    c.set_alpha(1);
}
}  // namespace

// Clamped, so 0 gives the first caption and 7 the third instead of reading outside the table.
const ConclusionCaption& conclusion_caption(int n) { return kCaptions[size_t(std::clamp(n, 1, 3) - 1)]; }

// ---------------------------------------------------------------- the chicken

void ObjChickenEnd::create() {
    G().act = 1;
    hspeed = kWalkSpeed;
    image_xscale = image_yscale = kScale;
    sprite_index = sprChickenWalkR;
    image_speed = kWalkAnimSpeed;
}

void ObjChickenEnd::step() {
    if (x < room_width() / 2.0) return;
    hspeed = 0;
    sprite_index = sprChickenStand;
    // Without this latch the timer would be set again in each step past the middle and would not
    // run out. A walk from x -100 to the middle of a 1200 px room takes 700 / 7 = 100 steps.
    if (at_center == 0) {
        at_center = 1;
        set_timer(0, kClimbDelay);
    }
}

void ObjChickenEnd::climb_camera() const {
    if (auto* camera = first<ObjViewFinder>()) camera->vspeed = kCameraClimbSpeed;
}

void ObjChickenEnd::alarm(int n) {
    switch (n) {
    case 0:
        climb_camera();
        // From a rest height of 768 the camera needs about 512 steps up and back at 3 px a step,
        // so it is home before the first orb flies.
        set_timer(1, kFirstOrbDelay);
        break;
    case 1:
        if (orb_at <= kOrbCount) {
            eng::debug_log("I'm at orb number: " + eng::format_real(orb_at));
            ObjOrbFly* orb = spawn<ObjOrbFly>(x, y);
            // create has already set the speed, so the heading is what is missing: orb 1 flies at
            // 36 degrees and orb 10 at 360, which spaces the ten evenly.
            orb->set_direction(orb_at * kDegreesPerOrb);
            orb->orb_num = orb_at;
            ff = orb->id;
        } else {
            // the burst; later rounds only count on (their flash removes itself, no orbs are left)
            spawn<ObjWhiteFlash>(x, y);
            destroy_all<ObjOrbFly>();
            G().act += 1;
        }
        // The timer is armed again even after the burst, and the camera depends on it: act grows
        // by 1 every 10 steps, so it passes kLastTurningAct before the second climb reaches the
        // top, and the camera leaves instead of turning back.
        orb_at += 1;
        set_timer(1, kOrbEvery);
        break;
    case 2:
        climb_camera();
        break;
    default:
        break;
    }
}

void ObjChickenEnd::describe(eng::Fields& f) const {
    f.num("at_center", at_center);
    f.num("orb_at", orb_at);
    f.handle("ff", ff);
}

// ---------------------------------------------------------------- the orbs

void ObjOrbFly::create() {
    image_speed = 0;
    image_xscale = image_yscale = kScale;
    set_speed(kSpeed);
    eng::debug_log("YO! " + eng::format_real(orb_num));
}

void ObjOrbFly::step() {
    // Done here because orb_num is still 0 while create runs; orbs 1 to 10 show frames 0 to 9.
    image_index = orb_num - 1;
    const auto* chicken = first<ObjChickenEnd>();
    if (chicken && engine().distance_to_point(*this, chicken->x, chicken->y) > rad) set_speed(0);
}

void ObjOrbFly::destroy() {
    for (int i = 0; i < kBurstFireworks; ++i) burst(eng::EffectKind::Firework, eng::EffectSize::Medium, orb_color(orb_num));
    auto& layers = engine().backdrops();
    if (layers.size() > kLayerOppressed) {
        layers[kLayerOppressed].visible = false;
        layers[kLayerFreed].visible = true;
    }
    if (auto* chicken = first<ObjChickenEnd>()) chicken->set_timer(2, ObjChickenEnd::kSecondClimbDelay);
}

void ObjOrbFly::describe(eng::Fields& f) const {
    f.num("rad", rad);
    f.num("orb_num", orb_num);
}

// ---------------------------------------------------------------- the camera

void ObjViewFinder::create() { G().act = 1; }

void ObjViewFinder::step() {
    if (y <= 0 && G().act <= kLastTurningAct) vspeed = -vspeed;  // back down from the top
    if (y > ystart) {
        // home again: settle one pixel a step, each one a new act
        vspeed = 0;
        // Coming down at 3 px a step the camera overshoots: with a rest height of 768 it gets to
        // 771, then settles through 770, 769 and 768, which raises act from 1 to 4.
        y -= 1;
        G().act += 1;
        eng::debug_log("Act = " + eng::format_real(G().act));
    }
}

void ObjViewFinder::leave_room() {
    // During the first climb act is still 1, so touching the top edge does not remove the camera.
    if (G().act >= kLeavingAct) instance_destroy();
}

void ObjViewFinder::destroy() { spawn<ObjBlackBox>(x, y); }

// The act number rides on a scroll that the camera carries, written in red on its middle.
void ObjViewFinder::draw(eng::Canvas& c) {
    c.sprite(*sprActSign, 0, x, y, 1, 1, 0, eng::c_white, 1);
    c.set_font(kActFont);
    c.set_halign(eng::HAlign::Center);
    c.set_valign(eng::VAlign::Middle);
    c.set_color(eng::c_red);
    c.text(x, y, eng::format_real(G().act));
}

// ---------------------------------------------------------------- the veil and the captions

void ConclusionFade::step() { alph = std::min(alph + alph_rate, kTopAlpha); }

void ConclusionFade::describe(eng::Fields& f) const { f.num("alph", alph); }

void ObjBlackBox::alarm(int n) {
    if (n == 0) spawn<ObjConc1>(x, y);
}

void ObjBlackBox::draw(eng::Canvas& c) { cover_room(c, *this, alph); }

// At 90 steps a link, caption 1 starts 90 steps after the veil, caption 3 at 270, and the black
// screen comes at 360.
template <int N> void ObjConc<N>::alarm(int n) {
    if (n != 0) return;
    // The unused branch is dropped at compile time, so ObjConc<3> does not ask for an ObjConc<4>,
    // which would ask for the next and so on.
    if constexpr (N < 3) {
        this->template spawn<ObjConc<N + 1>>(this->x, this->y);
    } else {
        this->template spawn<ObjBlackRectangle>(this->x, this->y);
        this->template spawn<ObjWhiteFlash>(this->x, this->y);  // removes itself: the burst's flash is still here
    }
}

template <int N> void ObjConc<N>::draw(eng::Canvas& c) {
    const ConclusionCaption& cap = conclusion_caption(N);
    set_caption_style(c);
    c.set_alpha(this->alph);
    draw_outline1(c, cap.text, this->room_width() / 2.0, cap.y);
    c.set_alpha(1);
}

template class ObjConc<1>;
template class ObjConc<2>;
template class ObjConc<3>;

// ---------------------------------------------------------------- Grimbeak

void ObjBlackRectangle::create() {
    destroy_all<ObjConc1>();
    destroy_all<ObjConc2>();
    destroy_all<ObjConc3>();
    destroy_all<ObjBlackBox>();
    spawn<ObjWhiteFlash1>(x, y);
    spawn<ObjGrimbeakFace>(room_width() / 2.0, kFaceY);
}

void ObjBlackRectangle::draw(eng::Canvas& c) { cover_room(c, *this, 1); }

void ObjGrimbeakFace::step() {
    alph += alph_rate;
    if (alph > kLeaveAlpha) goto_room(kMenuRoom);
}

void ObjGrimbeakFace::key_press(eng::Key k) {
    if (k == eng::Key::Confirm) touch_release(x, y);
}

void ObjGrimbeakFace::touch_release(double, double) {
    input().clear();
    goto_room(kMenuRoom);
}

void ObjGrimbeakFace::draw(eng::Canvas& c) {
    draw_self(c);
    set_caption_style(c);
    // alph starts at -1, so the clamp hides the caption for the first 100 steps while the face is
    // already drawn; it then fades in over the next 100.
    c.set_alpha(std::clamp(alph, 0.0, 1.0));
    draw_outline1(c, "To be continued...", room_width() / 2.0, kCaptionY);
    c.set_alpha(1);
    const eng::View& v = engine().view();  // a touch leaves from the face's first step
    draw_tap_hint(c, v.x + v.w - kTapInset, v.y + v.h - kTapInset, engine().step_count());
}

void ObjGrimbeakFace::describe(eng::Fields& f) const { f.num("alph", alph); }

}  // namespace grimbeak
