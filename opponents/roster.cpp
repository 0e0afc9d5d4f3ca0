#include "opponents/roster.h"

#include <algorithm>
#include <cmath>

#include "core/catching.h"
#include "core/clock.h"

namespace grimbeak {

namespace {
constexpr int kDepthContestant = 0;
constexpr int kRetarget = Opponent::kRetargetSteps;

// the camel's row while sand falls: top speed by status, and no jump
constexpr double kSandTop[5] = {12, 10, 10, 12, 12};
}  // namespace

// ---------------------------------------------------------------- camel

void ObjCamel::apply_speed_table() {
    if (G().spawned >= 1) {
        const size_t st = item_status >= 0 && item_status <= 4 ? size_t(item_status) : 0;
        apply_row(kSandTop[st], 0);
    } else {
        Opponent::apply_speed_table();
    }
}

// ---------------------------------------------------------------- penguin and panda

void slide_dodge(Opponent& self, eng::Id& closePenguin) {
    const eng::Kind* slides = eng::Registry::get().find("objPenguinSlide");
    if (!slides || !self.engine().exists(slides)) return;
    eng::Instance* s = self.engine().nearest(slides, self.x, self.y);
    closePenguin = s ? s->id : eng::kNone;
    if (s && self.engine().distance_to_point(self, s->x, s->y) < ObjPenguin::kDodgeDistance) {
        self.should_jump = 1;
        self.set_timer(0, kRetarget);
    }
}

void ObjPenguin::after_chase() { slide_dodge(*this, closePenguin); }

void ObjPenguin::describe(eng::Fields& f) const {
    Opponent::describe(f);
    f.handle("closePenguin", closePenguin);
}

void ObjPanda::after_chase() { slide_dodge(*this, closePenguin); }

void ObjPanda::alarm(int n) {
    if (n == 2) hurt = 0;
    else Opponent::alarm(n);
}

void ObjPanda::describe(eng::Fields& f) const {
    Opponent::describe(f);
    f.handle("closePenguin", closePenguin);
}

// ---------------------------------------------------------------- kangaroo

void ObjKangaroo::move() {
    const bool go = can_move == 1;
    motion(*this, m, move_right == 1 && go, should_jump == 1 && m.free == 0 && go, move_left == 1 && go, this);
}

void ObjKangaroo::on_steer() {
    // a kick off the ground, not a jump of the movement step: jump power-ups leave it alone
    if (m.free == 0 && can_move == 1) m.vsp = -kHopSpeed;
}

void ObjKangaroo::vertical_blocked() {
    if (can_move == 1) {
        can_move = 0;
        set_timer(2, kBumpFreezeSteps);
    }
}

void ObjKangaroo::after_gravity() {
    if (m.vsp == 0 && can_move == 1) {  // the top of a rise
        can_move = 0;
        set_timer(2, kTopFreezeSteps);
    }
}

void ObjKangaroo::alarm(int n) {
    if (n == 2) can_move = 1;
    else Opponent::alarm(n);
}

void ObjKangaroo::describe(eng::Fields& f) const {
    Opponent::describe(f);
    f.num("can_move", can_move);
}

// ---------------------------------------------------------------- elephant

namespace {
// The shape distance to the nearest instance of a kind, or -1 when there is none.
double nearest_shape_distance(const eng::Instance& self, const char* kind_name) {
    const eng::Kind* k = eng::Registry::get().find(kind_name);
    if (!k) return -1;
    eng::Instance* n = self.engine().nearest(k, self.x, self.y);
    return n ? self.engine().distance_to_object(self, *n) : -1;
}
}  // namespace

void ObjElephant::choose_sprite() {
    // the crouch shows one step after the table changed, as the table runs after the sprite
    if (m.jmp_speed != 0) {
        Opponent::choose_sprite();
        return;
    }
    double d = -1;
    if (auto* f = engine().nearest<ObjFruit>(x, y)) d = engine().distance_to_object(*this, *f);
    set_pose(d >= 0 && d < kCrouchMouth ? CrouchOpen : Crouch);
}

void ObjElephant::apply_speed_table() {
    double d = nearest_shape_distance(*this, "objSword");
    if (d >= 0 && d < kSwordDistance) {
        apply_row(0, 0);
        m.acc_speed = 0;
    } else {
        Opponent::apply_speed_table();
    }
}

// ---------------------------------------------------------------- monkey

bool ObjMonkey::crouching() const { return count_of("objMonkeySquadL") > 2 || count_of("objMonkeySquadR") > 2; }

void ObjMonkey::apply_speed_table() {
    if (crouching()) apply_row(0, 0);
    else Opponent::apply_speed_table();
}

void ObjMonkey::choose_sprite() {
    const int L = count_of("objMonkeySquadL"), R = count_of("objMonkeySquadR");
    double d;
    bool above, aligned;
    mouth_measures(d, above, aligned);
    if (m.free == 0 && L <= 1 && R <= 1) {
        set_pose(mouth_pose(d, above, aligned));
    } else {
        // the air poses by the wide rule, on the ground too while a squad is about
        bool moving = move_left == 1 || move_right == 1;
        Pose p = moving && d <= 300 && above && aligned ? JumpOpen : Jump;
        if (p == Jump && d <= 300) p = JumpOpen;
        set_pose(p);
    }
    if (L > 2 || R > 2) {
        const eng::Instance* f = engine().find(nearest_fruit);
        const double fy = f ? f->y : y;
        if (d <= kCrouchMouth && fy < y) set_pose(CrouchOpen);
        else if (m.hsp <= 0) set_pose(Crouch);
    }
}

// ---------------------------------------------------------------- lion

void ObjLion::after_chase() {
    if (count_of("objGroundLightning") > 0 && m.vsp == 0) m.vsp = -kLightningKick;
}

void ObjLion::alarm(int n) {
    if (n == 2) hurt = 0;
    else Opponent::alarm(n);
}

// ---------------------------------------------------------------- registration

namespace {
template <class O, class M> void add_pair(eng::Registry& r, const char* name, const char* mask, const char* stand) {
    r.add<O>({.name = name, .parent = "parOpponent", .sprite = stand, .depth = kDepthContestant});
    r.add<M>({.name = mask, .parent = "parOpponentMask", .sprite = stand, .visible = false});
}
}  // namespace

void register_opponents(eng::Registry& r) {
    r.add<Opponent>({.name = "parOpponent", .depth = kDepthContestant});
    end_at_time_up("parOpponent");
    r.add<OpponentMask>({.name = "parOpponentMask", .visible = false});
    add_pair<ObjEagle, ObjEagleMask>(r, "objEagle", "objEagleMask", "sprEagleStand");
    add_pair<ObjShark, ObjSharkMask>(r, "objShark", "objSharkMask", "sprSharkStand");
    add_pair<ObjCamel, ObjCamelMask>(r, "objCamel", "objCamelMask", "sprCamelStand");
    add_pair<ObjPenguin, ObjPenguinMask>(r, "objPenguin", "objPenguinMask", "sprPenguinStand");
    add_pair<ObjKangaroo, ObjKangarooMask>(r, "objKangaroo", "objKangarooMask", "sprKangaStand");
    add_pair<ObjElephant, ObjElephantMask>(r, "objElephant", "objElephantMask", "sprElephantStand");
    add_pair<ObjPanda, ObjPandaMask>(r, "objPanda", "objPandaMask", "sprPandaStand");
    add_pair<ObjMonkey, ObjMonkeyMask>(r, "objMonkey", "objMonkeyMask", "sprMonkeyStand");
    add_pair<ObjBull, ObjBullMask>(r, "objBull", "objBullMask", "sprBullStand");
    add_pair<ObjLion, ObjLionMask>(r, "objLion", "objLionMask", "sprLionStand");
}

}  // namespace grimbeak
