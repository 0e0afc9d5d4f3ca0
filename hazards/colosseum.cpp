/*
 * Plays three gods one after another: a generator spawns each god together with a coloured flash,
 * and the god's own timers then send its meteors, geysers or lightning. Timer 0 belongs to the
 * shared base and ends a god's stay, so the derived gods run their attacks on other timers and
 * pass the rest down. Zeus's clouds and darkness watch for him and go when he is gone. Attacks
 * that touch the lion all end in one function, which takes the point and starts its hurt time.
 */
#include "hazards/colosseum.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/depths.h"
#include "core/player.h"
#include "engine/log.h"
#include "opponents/roster.h"
#include "core/sfx.h"

namespace grimbeak {

namespace {
constexpr double kLionCost = 1;
constexpr double kLineWidth = 3, kGlowWidth = 9, kGlowAlpha = 0.35;
// the bolts are drawn pointing down: a direction of 270 is their unturned look
constexpr double kArtDirection = 270;

const eng::SpriteRef sprMeteorMask{"sprMeteorMask"}, sprBoltMask{"sprBoltMask"};

// clang-format off
constexpr GodAct kActs[] = {
    // flash                 god
    {"objHadesFlash",        "objHades"},
    {"objPoseidonFlash",     "objPoseidon"},
    {"objZeusFlash",         "objZeus"},
};

constexpr FlashColour kFlashColours[] = {
    {"objHadesFlash",        {128, 0, 0}},     // maroon
    {"objPoseidonFlash",     {0, 0, 128}},     // navy
    {"objZeusFlash",         {255, 255, 0}},   // yellow
};
// clang-format on

const eng::Color kBoltYellow{255, 255, 0};

// A marker at half the room's height that shows for `steps` steps.
void mark(const GameObject& by, double x, int steps) {
    // The timer set here replaces the one the marker gave itself in its create, so it has to come
    // after the spawn. The test covers a spawn that yields no instance.
    if (eng::Instance* m = by.spawn("objExclamation", x, by.room_height() / 2.0)) m->set_timer(0, steps);
}

// A text longer than the buffer is cut to 31 characters, not written past its end.
std::string two_places(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Tests the whole box instead of the position, so a large sprite counts as inside while a part of
// it still shows. An empty box is replaced by the instance's own point. Touching the edge is
// already outside: a box whose right side is at 0 is out.
bool wholly_outside(const eng::Instance& i) {
    eng::Engine::Box b = i.engine().bbox(i, i.x, i.y);
    if (b.empty) b = {i.x, i.y, i.x, i.y, false};
    return b.r <= 0 || b.l >= i.room_width() || b.b <= 0 || b.t >= i.room_height();
}

double chicken_x_or(const GameObject& self, double otherwise) {
    const auto* p = self.first<ObjPlayer>();
    return p ? p->x : otherwise;
}

// Moving at 270 leaves the picture unturned; moving at 300 turns it by 30 degrees.
void point_along_motion(eng::Instance& i) { i.image_angle = i.direction() - kArtDirection; }

// Anything that is not a lion fails the cast and is ignored, so callers can hand on whatever they
// touched.
void touch_lion(eng::Instance& other) {
    if (auto* lion = dynamic_cast<ObjLion*>(&other)) hurt_lion(*lion);
}
}  // namespace

std::span<const GodAct> god_acts() { return kActs; }
std::span<const FlashColour> flash_colours() { return kFlashColours; }

// ---------------------------------------------------------------- the acts

void ObjRomeGen::create() {
    created = 0;
    set_timer(0, kFirstGod);
}

void ObjRomeGen::alarm(int n) {
    if (n != 0) return;
    created += 1;
    // created counts from 1 and the table from 0, so the first alarm plays row 0. The third god
    // still sets the timer, and the fourth firing returns here without setting it, which ends the
    // sequence.
    if (created < 1 || created > int(std::size(kActs))) return;  // after the third god nothing more
    const GodAct& act = kActs[created - 1];
    spawn(act.flash, 0, 0);
    spawn(act.god, room_width() / 2.0, room_height() / 2.0);
    set_timer(0, kNextGod);
}

void ObjRomeGen::describe(eng::Fields& f) const { f.num("created", created); }

// A kind without a row in the table, such as the parent parGodFlash itself, gets white.
eng::Color GodFlash::colour() const {
    for (const FlashColour& row : kFlashColours)
        if (kind->name() == row.flash) return row.colour;
    return eng::c_white;
}

void GodFlash::step() {
    alph -= kFadePerStep;
    if (alph < 0) instance_destroy();
}

void GodFlash::draw(eng::Canvas& c) {
    // Colour and opacity are part of the canvas's state, so the state is saved and put back;
    // otherwise later drawings would inherit the flash's tint.
    const eng::DrawState before = c.state;
    c.set_color(colour());
    c.set_alpha(alph);
    c.rect(0, 0, room_width(), room_height());
    c.state = before;
}

void GodFlash::describe(eng::Fields& f) const { f.num("alph", alph); }

// A derived god with its own create has to call this one as well, or timer 0 is not set and the
// god does not leave.
void God::create() { set_timer(0, kStaySteps); }

void God::alarm(int n) {
    if (n == 0) instance_destroy();
}

void God::draw(eng::Canvas& c) {
    // Each drawing pins the god to the top centre, so the middle of the room, where the generator
    // spawns it, holds only until the first one. Poseidon's rain, created at x and y, follows that
    // change.
    x = room_width() / 2.0;
    y = 0;
    if (sprite_index) c.sprite(*sprite_index, frame(), x, y, 1, 1, 0, eng::c_white, kOpacity);
}

// ---------------------------------------------------------------- Hades

void ObjHades::create() {
    God::create();
    set_timer(1, kFirstMarker);
    x_star = 0;
}

// Timers 1 and 2 hand over to each other: the first picks and marks a spot, the second drops a
// meteor on it and starts the first again. x_star carries the spot between them, so the meteor
// falls where the marker stood.
void ObjHades::alarm(int n) {
    switch (n) {
        case 1:
            x_star = rng().range(kEdge, room_width() - kEdge);
            mark(*this, x_star, kMarkerShows);
            eng::debug_log("Hades says: " + two_places(x_star));
            set_timer(2, kMarkerToMeteor);
            break;
        case 2:
            spawn<ObjMeteor>(x_star, ObjMeteor::kStartY);
            set_timer(1, kMeteorToMarker);
            break;
        default: God::alarm(n);
    }
}

void ObjHades::describe(eng::Fields& f) const { f.num("x_star", x_star); }

void ObjMeteor::create() {
    eng::debug_log("Meteor says: " + two_places(x));
    play_sfx(engine(), sfx::kMeteor);
    // The height is fixed here whatever the spawner passed; the x it passed is kept.
    y = kStartY;
    vspeed = rng().range(kSpeedMin, kSpeedMax);
    mask_index = sprMeteorMask;
}

void ObjMeteor::step() {
    // This is a standard deviation, so about 95 in 100 embers start within a quarter of the
    // sprite's width either side: 20 px for a sprite 80 px wide.
    const double spread = sprite_width() / 8.0;
    for (int i = 0; i < kEmbersPerStep; ++i) spawn<ObjEmber>(x + random_gauss(rng(), 0, spread), y - kPlumeAbove);
    fall_out();
}

void ObjMeteor::fall_out() {
    // A meteor still above the room is wholly outside too, so the depth test is what keeps it
    // alive until it has fallen through.
    if (y > room_height() + kGoneBelow && wholly_outside(*this)) instance_destroy();
}

// it falls on through whoever it hits
void ObjMeteor::collision(eng::Instance& other) { touch_lion(other); }

// Marsaglia's polar method: points are drawn in a square until one lies inside the unit circle,
// then scaled to a normal distribution with mean m and deviation s. Refusing w = 0 avoids the
// logarithm of zero and a division by zero. For example, x1 = 0.6 and x2 = 0 give w = 0.36, a
// factor of about 2.38 and the result m + 1.43 * s. The number of random draws varies from call to
// call.
double random_gauss(eng::Random& rng, double m, double s) {
    double x1 = 0, x2 = 0, w = 0;
    do {
        x1 = 2 * rng.uniform() - 1;
        x2 = 2 * rng.uniform() - 1;
        w = x1 * x1 + x2 * x2;
    } while (w >= 1 || w <= 0);
    w = std::sqrt(-2 * std::log(w) / w);
    return m + x1 * w * s;
}

// ---------------------------------------------------------------- Poseidon

void ObjPoseidon::create() {
    set_timer(4, 1);
    God::create();
    // The spot has to be picked first, because the marker is placed at x_star.
    pick_spot();
    mark(*this, x_star, kFirstMarkerShows);
    set_timer(1, kFirstGeyser);
}

void ObjPoseidon::pick_spot() {
    x_star = rng().range(kEdge, room_width() - kEdge);
    // The side the triple marches to. With x_star = 300 and choice = -1 the geysers rise at 300,
    // 300 - kMarch and 300 - 2 * kMarch.
    choice = rng().choose({-1, 1});
}

// Timers 1, 2 and 3 place the three geysers of a triple, each setting the next. A new spot is
// picked only after the third is placed, since all three read x_star and choice; picking sooner
// would break the line. Timer 4 repeats the rain independently of them.
void ObjPoseidon::alarm(int n) {
    const double bottom = room_height();
    switch (n) {
        case 1:
            spawn<ObjGeyser>(x_star, bottom);
            set_timer(2, kGeyserGap);
            break;
        case 2:
            spawn<ObjGeyser>(x_star + choice * kMarch, bottom);
            set_timer(3, kGeyserGap);
            break;
        case 3:
            spawn<ObjGeyser>(x_star + choice * 2 * kMarch, bottom);
            pick_spot();
            set_timer(1, kNextTriple);
            mark(*this, x_star, kMarkerShows);
            break;
        case 4:
            for (int i = 0; i < kRainEffects; ++i)
                engine().particles().create(eng::EffectKind::Rain, x, y, eng::EffectSize::Large, eng::c_blue, true);
            set_timer(4, kRainEvery);
            break;
        default: God::alarm(n);
    }
}

void ObjPoseidon::describe(eng::Fields& f) const {
    f.num("x_star", x_star);
    f.num("choice", choice);
}

void ObjGeyser::create() {
    vspeed = -kSpeed;
    set_timer(0, kRiseSteps);
}

void ObjGeyser::alarm(int n) {
    // Timer 0 is not set again, so the sign flips once: up at kSpeed, then down at the same speed.
    if (n == 0) vspeed = -vspeed;
}

void ObjGeyser::fall_out() {
    if (y > room_height() + kGoneBelow && wholly_outside(*this)) instance_destroy();
}

void ObjGeyser::collision(eng::Instance& other) { touch_lion(other); }

// ---------------------------------------------------------------- Zeus

void ObjZeus::create() {
    // Zeus keeps no hold on the clouds or the darkness; they look for a Zeus themselves and are
    // destroyed when there is none.
    for (int i = 0; i < kClouds; ++i) spawn<ObjCloud>(0, 0);
    God::create();
    set_timer(1, rng().range(kFirstBoltMin, kFirstBoltMax));
    spawn<ObjGrey>(0, 0);
}

void ObjZeus::alarm(int n) {
    if (n == 1) {
        // The random x counts only when there is no chicken; otherwise ObjLightning moves itself
        // above the chicken in its create.
        spawn<ObjLightning>(rng().range(kEdge, room_width() - kEdge), kBoltStartY);
        set_timer(1, rng().range(kBoltMin, kBoltMax));
    } else {
        God::alarm(n);
    }
}

// gone the moment Zeus is: it never darkens a frame without him
void ObjGrey::draw(eng::Canvas& c) {
    if (!exists<ObjZeus>()) {
        instance_destroy();
        return;
    }
    const eng::DrawState before = c.state;
    c.set_color(eng::c_black);
    c.set_alpha(kDarkness);
    c.rect(0, 0, room_width(), room_height());
    c.state = before;
}

void ObjCloud::create() {
    // One frame is picked and held still. Without a sprite there is no frame count to pick from,
    // so the choice is skipped.
    if (sprite_index) image_index = rng().int_range(0, sprite_index->frames() - 1);
    image_speed = 0;
    y = 0;
    if (rng().choose({0, 1}) == 0) {
        x = -kOutside;
        hspeed = rng().range(kSpeedMin, kSpeedMax);
    } else {
        x = room_width() + kOutside;
        hspeed = -rng().range(kSpeedMin, kSpeedMax);
    }
}

void ObjCloud::step() {
    if (!exists<ObjZeus>()) {
        instance_destroy();
        return;
    }
    // round the room, 100 px out on either side; one that drifts in from outside is left alone
    const double span = room_width() + 2 * kWrapMargin;
    // In a room 800 px wide the span is 1000, so a cloud moving right at x = 905 goes to -95 and
    // drifts in again. Testing the direction as well as the place spares clouds that have just
    // started outside.
    if (hspeed > 0 && x > room_width() + kWrapMargin) x -= span;
    else if (hspeed < 0 && x < -kWrapMargin) x += span;
}

// The chicken's place is read once, so the strike does not follow it afterwards.
void ObjLightning::create() {
    if (const auto* p = first<ObjPlayer>()) {
        target_x = p->x;
        x = target_x;
    } else {
        target_x = rng().real(room_width());
    }
    move_towards_point(target_x, kGroundLine, kSpeed);
    point_along_motion(*this);
    set_timer(0, kToFront);
    play_sfx(engine(), sfx::kZap);
}

void ObjLightning::step() {
    point_along_motion(*this);
    // Both points share the same x, so the direction is straight down whenever the start lies
    // above the ground line. The course set in create therefore holds only until the first step.
    motion_set(eng::point_direction(target_x, ystart, target_x, kGroundLine), kSpeed);
    strike_ground();
}

void ObjLightning::alarm(int n) {
    // The strike starts at the depth it was registered with and moves to this one partway through
    // its life.
    if (n == 0) depth = depth::kLightningFront;
}

void ObjLightning::strike_ground() {
    if (!alive() || y <= room_height() || !wholly_outside(*this)) return;
    // The warning appears where the chicken is now, not where the strike was aimed; the strike's
    // own x serves when there is no chicken.
    spawn<ObjExclamationLight>(chicken_x_or(*this, x), room_height() / 2.0);
    instance_destroy();
}

void ObjLightning::describe(eng::Fields& f) const { f.num("target_x", target_x); }

void ObjExclamationLight::create() { set_timer(0, kWarnSteps); }

void ObjExclamationLight::alarm(int n) {
    if (n != 0) return;
    // The position passed does not shape the drawn lines: each one lays its own points across the
    // whole room.
    for (int i = 0; i < kLines; ++i) spawn<ObjGroundLightning>(x, y);
    play_sfx(engine(), sfx::kThunder);
    instance_destroy();
}

void ObjGroundLightning::create() {
    set_timer(0, kLifeSteps);
    t = 0;
    // The bound is inclusive because nodes segments need nodes + 1 points, and the arrays must
    // hold that many. Points lie a tenth of the room's width apart before the jitter: in a room
    // 800 px wide, point 3 is at 240 give or take kJitter.
    for (size_t i = 0; i <= size_t(nodes); ++i) {
        xstar[i] = double(i) * room_width() / 10.0 + rng().range(-kJitter, kJitter);
        amp[i] = rng().range(kAmpMin, kAmpMax);
        ystar[i] = 0;
        period[i] = rng().range(kPeriodMin, kPeriodMax);
    }
}

void ObjGroundLightning::step() {
    t += 1;
    // Each point swings about the ground line with its own height and pace. period multiplies t,
    // so a larger value swings faster: at 0.5 a full swing takes about 12.6 steps.
    for (size_t i = 0; i <= size_t(nodes); ++i) ystar[i] = kGroundLine + amp[i] * std::sin(period[i] * t);
}

void ObjGroundLightning::alarm(int n) {
    if (n == 0) instance_destroy();
}

void ObjGroundLightning::draw(eng::Canvas& c) {
    const eng::DrawState before = c.state;
    c.set_color(kBoltYellow);
    // The wide faint pass comes first and the narrow opaque one on top; the other way round the
    // glow would veil the bright line.
    for (double width : {kGlowWidth, kLineWidth}) {
        c.set_alpha(width == kLineWidth ? 1.0 : kGlowAlpha);
        for (size_t i = 0; i < size_t(nodes); ++i) c.line(xstar[i], ystar[i], xstar[i + 1], ystar[i + 1], width);
    }
    c.state = before;
}

void ObjGroundLightning::describe(eng::Fields& f) const { f.num("t", t); }

void ObjBolt::create() {
    // Read before x is replaced on the next line, because the x it was spawned at is the target
    // when there is no chicken.
    target_x = chicken_x_or(*this, x);
    x = rng().real(room_width());
    motion_set(rng().range(kDirMin, kDirMax), kSpeed);
    point_along_motion(*this);
    mask_index = sprBoltMask;
    set_timer(0, kTurnSteps);
}

// The bolt first flies in its random direction, then dives at the spot noted at creation, which
// the chicken may have left by now. Until dived is set, step does not remove the bolt, wherever it
// flies.
void ObjBolt::alarm(int n) {
    if (n != 0) return;
    move_towards_point(target_x, room_height(), kDiveSpeed);
    dived = 1;
    play_sfx(engine(), sfx::kZap);
}

void ObjBolt::step() {
    point_along_motion(*this);
    // once it has dived it ends below the room, past the spot it aimed at
    if (dived == 1 && y > room_height() && wholly_outside(*this)) instance_destroy();
}

void ObjBolt::collision(eng::Instance& other) { touch_lion(other); }

void ObjBolt::describe(eng::Fields& f) const {
    f.num("target_x", target_x);
    f.num("dived", dived);
}

// ---------------------------------------------------------------- the lion's side

bool hurt_lion(ObjLion& lion) {
    // The result tells whether the hit counted. While hurt is nonzero nothing more is taken, so a
    // meteor passing through the lion over several steps does not cost a point per step.
    if (lion.hurt != 0) return false;
    lion.hurt = 1;
    lion.set_timer(2, lion.spec().special.hurt_steps);
    lion.G().cpu_score -= kLionCost;
    return true;
}

// ---------------------------------------------------------------- registration

void register_lion_hazards(eng::Registry& r) {
    r.add<ObjRomeGen>({.name = "objRomeGen", .visible = false});
    r.add<GodFlash>({.name = "parGodFlash", .depth = depth::kGodsFlash});
    r.add<ObjHadesFlash>({.name = "objHadesFlash", .parent = "parGodFlash", .depth = depth::kGodsFlash});
    r.add<ObjPoseidonFlash>({.name = "objPoseidonFlash", .parent = "parGodFlash", .depth = depth::kGodsFlash});
    r.add<ObjZeusFlash>({.name = "objZeusFlash", .parent = "parGodFlash", .depth = depth::kGodsFlash});
    r.add<God>({.name = "parGod", .depth = depth::kGods});
    r.add<ObjHades>({.name = "objHades", .parent = "parGod", .sprite = "sprHades", .depth = depth::kGods});
    r.add<ObjPoseidon>({.name = "objPoseidon", .parent = "parGod", .sprite = "sprPoseidon", .depth = depth::kGods});
    r.add<ObjZeus>({.name = "objZeus", .parent = "parGod", .sprite = "sprZeus", .depth = depth::kGods});
    r.add<ObjMeteor>({.name = "objMeteor", .sprite = "sprMeteor", .depth = depth::kMeteors, .collides = {"objLion"}});
    r.add<ObjEmber>({.name = "objEmber", .sprite = "sprEmber", .depth = depth::kEmbers});
    r.add<ObjGeyser>({.name = "objGeyser", .sprite = "sprGeyser", .depth = depth::kGeysers, .collides = {"objLion"}});
    // objGrey has no sprite and paints itself in draw, as do the flashes and objGroundLightning.
    r.add<ObjGrey>({.name = "objGrey", .depth = depth::kGodsGrey});
    r.add<ObjCloud>({.name = "objCloud", .sprite = "sprCloud", .depth = depth::kClouds});
    r.add<ObjLightning>({.name = "objLightning", .sprite = "sprLightning", .depth = depth::kLightningHigh});
    r.add<ObjExclamationLight>({.name = "objExclamationLight", .sprite = "sprExclamationLight", .depth = depth::kMarker});
    r.add<ObjGroundLightning>({.name = "objGroundLightning", .depth = depth::kGroundLightning});
    r.add<ObjBolt>({.name = "objBolt", .sprite = "sprBolt", .depth = depth::kBolts, .collides = {"objLion"}});
}

}  // namespace grimbeak
