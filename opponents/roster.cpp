// The ten contestants the chicken meets, one section each in level order: the opponent's row (what it
// does differently from the template in opponent.cpp, with the tuning of its special move) and then
// the code of that special move. The level table (core/levels.cpp) holds each one's walk-on, entry
// height and weigh-in picture id, and the level's hazards live in hazards/.
#include "opponents/roster.h"

#include <algorithm>
#include <cmath>

#include "core/depths.h"
#include "core/catching.h"
#include "core/clock.h"

namespace grimbeak {

namespace {
}  // namespace

// ---------------------------------------------------------------- 1: Eve the Eagle, the template

const OpponentSpec kEagle{
    .name = "objEagle", .mask = "objEagleMask", .prefix = "sprEagle", .left_right_jumps = false,
    .anim_speed = 0, .weigh_in = "sprWeighEagle",
    .repick = RePick::FurthestFromSelf, .repick_every_step = false, .repick_needs_chicken = false,
    .polls = true, .arrival_jump = true, .moving_by_speed = false, .air_mouth = AirMouth::Wide,
    .mask_scaled = true, .mask_dies_with = false,
    .acc_is_top = false, .acc = 10,
    .top = {10, 13, 7, 10, 10},
    .jump = {35, 35, 35, 40, 30},
    .table_moves_top = true, .start_top = 11, .start_maximum = 20, .start_jump = 35,
};

// ---------------------------------------------------------------- 2: Shredder the Shark

const OpponentSpec kShark{
    .name = "objShark", .mask = "objSharkMask", .prefix = "sprShark", .left_right_jumps = true,
    .anim_speed = 0.25, .weigh_in = "sprWeighShark",
    .repick = RePick::FurthestFromChicken, .repick_every_step = false, .repick_needs_chicken = false,
    .polls = true, .arrival_jump = true, .moving_by_speed = false, .air_mouth = AirMouth::WideLeftRight,
    .mask_scaled = true, .mask_dies_with = true,
    .acc_is_top = true, .acc = 0,
    .top = {13, 15, 7, 13, 13},
    .jump = {35, 35, 35, 40, 32},
    .table_moves_top = true, .start_top = 10, .start_maximum = 20, .start_jump = 35,
};

// ---------------------------------------------------------------- 3: Kameel the Camel

const OpponentSpec kCamel{
    .name = "objCamel", .mask = "objCamelMask", .prefix = "sprCamel", .left_right_jumps = true,
    .anim_speed = 0.25, .weigh_in = "sprWeighCamel",
    .repick = RePick::FurthestFromSelf, .repick_every_step = false, .repick_needs_chicken = false,
    .polls = true, .arrival_jump = true, .moving_by_speed = false, .air_mouth = AirMouth::WideLeftRight,
    .mask_scaled = true, .mask_dies_with = true,
    .acc_is_top = true, .acc = 0,
    .top = {16, 18, 13, 16, 16},
    .jump = {35, 35, 35, 40, 32},
    .table_moves_top = true, .start_top = 15, .start_maximum = 20, .start_jump = 35,
    .special = {.sand_top = {12, 10, 10, 12, 12}},
};

// While G().spawned is at least 1, the row comes from sand_top with a jump speed of 0, so a higher
// or lower jump power-up has nothing to act on: indices 3 and 4 give a top of 12, the same as
// index 0. As soon as the count is back below 1, the next call takes the normal table again, so no
// state has to be restored.
void ObjCamel::apply_speed_table() {
    if (G().spawned >= 1) {
        const size_t st = status_row(item_status);
        apply_row(spec().special.sand_top[st], 0);
    } else {
        Opponent::apply_speed_table();
    }
}

// ---------------------------------------------------------------- 4: Pickles the Penguin

const OpponentSpec kPenguin{
    .name = "objPenguin", .mask = "objPenguinMask", .prefix = "sprPenguin", .left_right_jumps = true,
    .anim_speed = 0.33, .weigh_in = "sprWeighPenguin",
    .repick = RePick::FurthestFromChicken, .repick_every_step = false, .repick_needs_chicken = false,
    .polls = true, .arrival_jump = false, .moving_by_speed = false, .air_mouth = AirMouth::NarrowLeftRight,
    .mask_scaled = true, .mask_dies_with = false,
    .acc_is_top = true, .acc = 0,
    .top = {13, 15, 11, 13, 13},
    .jump = {40, 40, 40, 44, 35},
    .table_moves_top = true, .start_top = 11, .start_maximum = 20, .start_jump = 35,
    .special = {.dodge_distance = 300},
};

// Asks for a jump through should_jump instead of writing vsp, so the dodge leaves the ground by
// the movement step's rules and with the jump speed of the current row. The id goes into the
// caller's own field, which its describe() reports. When no slide exists the function returns
// early and closePenguin keeps its last value, so the id may name a slide that is already gone.
void slide_dodge(Opponent& self, eng::Id& closePenguin) {
    const eng::Kind* slides = eng::Registry::get().find("objPenguinSlide");
    if (!slides || !self.engine().exists(slides)) return;
    eng::Instance* s = self.engine().nearest(slides, self.x, self.y);
    closePenguin = s ? s->id : eng::kNone;
    // The distance is taken to the slide's position, not to its shape, and the limit is exclusive:
    // with dodge_distance at 300, a slide at 299 triggers the jump and one at 300 does not.
    if (s && self.engine().distance_to_point(self, s->x, s->y) < self.spec().special.dodge_distance) {
        self.should_jump = 1;
        // Timer 0 is the template's re-target timer. It is set again on each call that finds the
        // slide near, so the 60 steps count from the last such call.
        self.set_timer(0, Opponent::kRetargetSteps);
    }
}

void ObjPenguin::after_chase() { slide_dodge(*this, closePenguin); }

void ObjPenguin::describe(eng::Fields& f) const {
    Opponent::describe(f);
    f.handle("closePenguin", closePenguin);
}

// ---------------------------------------------------------------- 5: Flip the Kangaroo

const OpponentSpec kKangaroo{
    .name = "objKangaroo", .mask = "objKangarooMask", .prefix = "sprKanga", .left_right_jumps = true,
    .anim_speed = 0.25, .weigh_in = "sprWeighKangaroo",
    .repick = RePick::NearestToSelf, .repick_every_step = true, .repick_needs_chicken = false,
    .polls = false, .arrival_jump = false, .moving_by_speed = true, .air_mouth = AirMouth::NarrowLeftRight,
    .mask_scaled = true, .mask_dies_with = false,
    .acc_is_top = true, .acc = 0,
    .top = {38, 40, 38, 38, 38},
    .jump = {40, 40, 40, 44, 35},
    .table_moves_top = true, .start_top = 30, .start_maximum = 30, .start_jump = 35,
    .special = {.hop_speed = 30, .top_freeze_steps = 25, .bump_freeze_steps = 20},
};

// The three keys pass only while can_move is 1, so a freeze blocks walking and jumping alike, and
// a jump also needs the ground (free at 0). The last argument hands the movement step this object
// as its MotionEvents, which is how vertical_blocked() and after_gravity() get to run. That base
// is private, so the conversion works only from inside the class.
void ObjKangaroo::move() {
    const bool go = can_move == 1;
    motion(*this, m,
           {.left = move_left == 1 && go, .right = move_right == 1 && go, .jump = should_jump == 1 && m.free == 0 && go},
           this);
}

// Negative vsp is up, so a hop starts at -30. Without the can_move test, a steering key set during
// the freeze after a landing would kick the kangaroo off again before its 20 steps were over.
void ObjKangaroo::on_steer() {
    // a kick off the ground, not a jump of the movement step: jump power-ups leave it alone
    if (m.free == 0 && can_move == 1) m.vsp = -spec().special.hop_speed;
}

// Starts the shorter freeze of 20 steps. The can_move test keeps a freeze that is already running:
// a kangaroo that lands during the 25 steps of the top freeze goes on with that one, and timer 2,
// which both freezes share, is not set anew.
void ObjKangaroo::vertical_blocked() {
    if (can_move == 1) {
        can_move = 0;
        set_timer(2, spec().special.bump_freeze_steps);
    }
}

// The comparison with 0 is exact. A kick of -30 reaches it only if the gravity added over the rise
// sums to exactly 30; a rise that steps from below 0 to above 0 gets no top freeze. A new
// hop_speed therefore has to be chosen together with the gravity.
void ObjKangaroo::after_gravity() {
    if (m.vsp == 0 && can_move == 1) {  // the top of a rise
        can_move = 0;
        set_timer(2, spec().special.top_freeze_steps);
    }
}

// Timer 2 ends either freeze. The other numbers must go on to the template, which uses timers 0, 1
// and 6 for the re-target, the jump guard and the poll.
void ObjKangaroo::alarm(int n) {
    if (n == 2) can_move = 1;
    else Opponent::alarm(n);
}

void ObjKangaroo::describe(eng::Fields& f) const {
    Opponent::describe(f);
    f.num("can_move", can_move);
}

// ---------------------------------------------------------------- 6: Elly the Elephant

const OpponentSpec kElephant{
    .name = "objElephant", .mask = "objElephantMask", .prefix = "sprElephant", .left_right_jumps = false,
    .anim_speed = 0.5, .weigh_in = "sprWeighElephant",
    .repick = RePick::FurthestFromChicken, .repick_every_step = true, .repick_needs_chicken = false,
    .polls = false, .arrival_jump = true, .moving_by_speed = false, .air_mouth = AirMouth::Wide,
    .mask_scaled = true, .mask_dies_with = false,
    .acc_is_top = true, .acc = 0,
    .top = {18, 20, 16, 18, 18},
    .jump = {35, 35, 35, 40, 30},
    .table_moves_top = true, .start_top = 15, .start_maximum = 20, .start_jump = 35,
    .special = {.sword_distance = 200, .crouch_mouth = 100},
};

namespace {
// The shape distance to the nearest instance of a kind, or -1 when there is none.
double nearest_shape_distance(const eng::Instance& self, const char* kind_name) {
    const eng::Kind* k = eng::Registry::get().find(kind_name);
    if (!k) return -1;
    // The nearest instance is chosen by position and only then measured shape to shape, so with
    // large shapes another instance may have the closer edge.
    eng::Instance* n = self.engine().nearest(k, self.x, self.y);
    return n ? self.engine().distance_to_object(self, *n) : -1;
}
}  // namespace

// A jump speed of 0 doubles as the crouch flag. It works because the elephant's own jump table
// holds no 0 (its values run from 30 to 40), so only the sword case can bring it about. A 0 added
// to that table would show as a crouch.
void ObjElephant::choose_sprite() {
    // the crouch shows one step after the table changed, as the table runs after the sprite
    if (m.jmp_speed != 0) {
        Opponent::choose_sprite();
        return;
    }
    // With no fruit about, d stays at -1 and the d >= 0 test keeps the mouth shut. A fruit at 99
    // opens it, one at 100 does not.
    double d = -1;
    if (auto* f = engine().nearest<ObjFruit>(x, y)) d = engine().distance_to_object(*this, *f);
    set_pose(d >= 0 && d < spec().special.crouch_mouth ? CrouchOpen : Crouch);
}

// Runs the choice afresh on each call, so the elephant gets its speeds back on the first call
// after the sword has left the range or is gone.
void ObjElephant::apply_speed_table() {
    double d = nearest_shape_distance(*this, "objSword");
    // The d >= 0 half is needed because -1 stands for no sword and would pass the test against 200
    // by itself.
    if (d >= 0 && d < spec().special.sword_distance) {
        apply_row(0, 0);
        // apply_row is given only a top speed and a jump speed, so the acceleration is set to 0
        // separately, and after it, so that this value is the one that stays.
        m.acc_speed = 0;
    } else {
        Opponent::apply_speed_table();
    }
}

// ---------------------------------------------------------------- 7: Jin the Panda

// Its table names top speeds its movement never receives: it walks at 17 in every state.
const OpponentSpec kPanda{
    .name = "objPanda", .mask = "objPandaMask", .prefix = "sprPanda", .left_right_jumps = false,
    .anim_speed = 0.25, .weigh_in = "sprWeighPanda",
    .repick = RePick::FurthestFromChicken, .repick_every_step = false, .repick_needs_chicken = true,
    .polls = false, .arrival_jump = true, .moving_by_speed = false, .air_mouth = AirMouth::Wide,
    .mask_scaled = false, .mask_dies_with = true,
    .acc_is_top = false, .acc = 10,
    .top = {25, 28, 24, 25, 25},
    .jump = {40, 40, 40, 50, 35},
    .table_moves_top = false, .start_top = 17, .start_maximum = 20, .start_jump = 40,
    .special = {.dodge_distance = 300, .hurt_steps = 60},
};

// The same dodge as the penguin's, with the distance taken from the panda's own row.
void ObjPanda::after_chase() { slide_dodge(*this, closePenguin); }

// Timer 2 ends the hurt state. The number is free for each subclass to use in its own way (the
// kangaroo ends its freezes with it), but the template's timers still have to be passed on.
void ObjPanda::alarm(int n) {
    if (n == 2) hurt = 0;
    else Opponent::alarm(n);
}

void ObjPanda::describe(eng::Fields& f) const {
    Opponent::describe(f);
    f.handle("closePenguin", closePenguin);
}

// ---------------------------------------------------------------- 8: Maxy the Monkey

const OpponentSpec kMonkey{
    .name = "objMonkey", .mask = "objMonkeyMask", .prefix = "sprMonkey", .left_right_jumps = false,
    .anim_speed = 0.25, .weigh_in = "sprWeighMonkey",
    .repick = RePick::FurthestFromChicken, .repick_every_step = false, .repick_needs_chicken = false,
    .polls = false, .arrival_jump = true, .moving_by_speed = false, .air_mouth = AirMouth::Wide,
    .mask_scaled = true, .mask_dies_with = false,
    .acc_is_top = false, .acc = 10,
    .top = {17, 17, 17, 17, 17},
    .jump = {35, 35, 35, 35, 35},
    .table_moves_top = true, .start_top = 11, .start_maximum = 20, .start_jump = 35,
    .special = {.crouch_mouth = 400},
};

// The two sides are counted apart and not added up: two on the left and two on the right do not
// make it crouch, three on one side do. choose_sprite() repeats this limit, so both have to change
// together.
bool ObjMonkey::crouching() const { return count_of("objMonkeySquadL") > 2 || count_of("objMonkeySquadR") > 2; }

// The crouch holds the monkey with a top speed and a jump speed of 0. Outside it, the row gives 17
// and 35 for every item_status, so power-ups leave its speeds as they are.
void ObjMonkey::apply_speed_table() {
    if (crouching()) apply_row(0, 0);
    else Opponent::apply_speed_table();
}

// Works in two passes: a ground or air pose is set first, and a crouch may then replace it. By the
// larger of the two side counts, 0 or 1 gives the normal ground poses, 2 gives the air poses even
// on the ground, and 3 or more reaches the crouch block.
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
        // Taken together, this line and the next open the mouth whenever the nearest item is at
        // most 300 away, whether or not the monkey moves or the item is above and aligned.
        Pose p = moving && d <= 300 && above && aligned ? JumpOpen : Jump;
        if (p == Jump && d <= 300) p = JumpOpen;
        set_pose(p);
    }
    if (L > 2 || R > 2) {
        // The handle may no longer lead to an item. The monkey's own y then stands in, which fails
        // the fy < y test, so the mouth stays shut in the crouch.
        const eng::Instance* f = engine().find(nearest_fruit);
        const double fy = f ? f->y : y;
        // Smaller y is higher up, so the item must be above and at most 400 away. One at 350 opens
        // the crouch mouth though it is too far for the air pose. With no such item and hsp above
        // 0, the pose from the first pass stays.
        if (d <= spec().special.crouch_mouth && fy < y) set_pose(CrouchOpen);
        else if (m.hsp <= 0) set_pose(Crouch);
    }
}

// ---------------------------------------------------------------- 9: Bruno the Bull

const OpponentSpec kBull{
    .name = "objBull", .mask = "objBullMask", .prefix = "sprBull", .left_right_jumps = false,
    .anim_speed = 0.25, .weigh_in = "sprWeighBull",
    .repick = RePick::NearestToSelf, .repick_every_step = false, .repick_needs_chicken = false,
    .polls = true, .arrival_jump = true, .moving_by_speed = false, .air_mouth = AirMouth::Narrow,
    .mask_scaled = true, .mask_dies_with = false,
    .acc_is_top = true, .acc = 0,
    .top = {18, 20, 16, 18, 18},
    .jump = {30, 30, 30, 34, 27},
    .table_moves_top = true, .start_top = 17, .start_maximum = 20, .start_jump = 35,
};

// ---------------------------------------------------------------- 10: Lance the Lion

const OpponentSpec kLion{
    .name = "objLion", .mask = "objLionMask", .prefix = "sprLion", .left_right_jumps = false,
    .anim_speed = 0.25, .weigh_in = "sprWeighLion",
    .repick = RePick::FurthestFromChicken, .repick_every_step = false, .repick_needs_chicken = false,
    .polls = false, .arrival_jump = true, .moving_by_speed = false, .air_mouth = AirMouth::Wide,
    .mask_scaled = true, .mask_dies_with = false,
    .acc_is_top = true, .acc = 0,
    .top = {20, 22, 18, 20, 20},
    .jump = {30, 30, 30, 34, 27},
    .table_moves_top = true, .start_top = 11, .start_maximum = 20, .start_jump = 35,
    .special = {.lightning_kick = 20, .hurt_steps = 60},
};

// The kick goes straight into vsp, so the jump table and its power-ups do not change it. Once vsp
// is -20 the test for 0 fails, which keeps the kick from being repeated during the rise.
void ObjLion::after_chase() {
    if (count_of("objGroundLightning") > 0 && m.vsp == 0) m.vsp = -spec().special.lightning_kick;
}

// Timer 2 ends the hurt state, as for the panda; the rest belongs to the template.
void ObjLion::alarm(int n) {
    if (n == 2) hurt = 0;
    else Opponent::alarm(n);
}

// ---------------------------------------------------------------- lookup and registration

namespace {
// The rows are const at namespace scope and so have internal linkage: other files reach them
// through opponent_spec(). A new opponent needs its row listed here as well as a pair in
// register_opponents(). The order does not matter for the lookup.
const OpponentSpec* const kRoster[] = {&kEagle, &kShark,  &kCamel,  &kPenguin, &kKangaroo,
                                       &kElephant, &kPanda, &kMonkey, &kBull,    &kLion};
}  // namespace

// Compares the text of the names, case included. An unknown name gives nullptr, which callers have
// to check, as weigh_picture() does.
const OpponentSpec* opponent_spec(const std::string& name) {
    for (const OpponentSpec* s : kRoster)
        if (name == s->name) return s;
    return nullptr;
}

namespace {
template <class O, class M> void add_pair(eng::Registry& r, const char* name, const char* mask, const char* stand) {
    r.add<O>({.name = name, .parent = "parOpponent", .sprite = stand, .depth = depth::kContestants});
    r.add<M>({.name = mask, .parent = "parOpponentMask", .sprite = stand, .visible = false});
}
}  // namespace

// Registers the two parent kinds first, then the pairs that name them as parents.
void register_opponents(eng::Registry& r) {
    r.add<Opponent>({.name = "parOpponent", .depth = depth::kContestants});
    end_at_time_up("parOpponent");
    r.add<OpponentMask>({.name = "parOpponentMask", .visible = false});
    add_pair<ObjEagle, ObjEagleMask>(r, "objEagle", "objEagleMask", "sprEagleStand");
    add_pair<ObjShark, ObjSharkMask>(r, "objShark", "objSharkMask", "sprSharkStand");
    add_pair<ObjCamel, ObjCamelMask>(r, "objCamel", "objCamelMask", "sprCamelStand");
    add_pair<ObjPenguin, ObjPenguinMask>(r, "objPenguin", "objPenguinMask", "sprPenguinStand");
    // The sprite prefix is sprKanga, as in the kangaroo's row, while its kind names and its
    // weigh-in sprite spell the word out.
    add_pair<ObjKangaroo, ObjKangarooMask>(r, "objKangaroo", "objKangarooMask", "sprKangaStand");
    add_pair<ObjElephant, ObjElephantMask>(r, "objElephant", "objElephantMask", "sprElephantStand");
    add_pair<ObjPanda, ObjPandaMask>(r, "objPanda", "objPandaMask", "sprPandaStand");
    add_pair<ObjMonkey, ObjMonkeyMask>(r, "objMonkey", "objMonkeyMask", "sprMonkeyStand");
    add_pair<ObjBull, ObjBullMask>(r, "objBull", "objBullMask", "sprBullStand");
    add_pair<ObjLion, ObjLionMask>(r, "objLion", "objLionMask", "sprLionStand");
}

}  // namespace grimbeak
