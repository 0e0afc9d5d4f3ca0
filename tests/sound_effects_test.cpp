// The effects play at their moments: every play call of the audio layer is recorded with the
// step it came in, and each is matched against what happened in that step of a seeded match.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/levels.h"
#include "core/player.h"
#include "core/sfx.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "game/autoplay.h"
#include "menus/music_data.h"
#include "results/scales.h"
#include "tests/game_fixture.h"

using namespace grimbeak;

namespace {

// SilentAudio that also notes the step of every effect it is asked to play.
struct StepAudio : eng::SilentAudio {
    long step = 0;
    std::multimap<long, std::string> effects;  // step -> sound
    void play(const std::string& sound, bool loop) override {
        SilentAudio::play(sound, loop);
        if (!loop && sound != "sndCutscene") effects.emplace(step, sound);
    }
    std::vector<std::string> at(long s) const {
        std::vector<std::string> v;
        for (auto [a, b] = effects.equal_range(s); a != b; ++a) v.push_back(a->second);
        return v;
    }
    int count(const std::string& sound) const {
        return int(std::count_if(effects.begin(), effects.end(), [&](const auto& p) { return p.second == sound; }));
    }
    bool played_at(long s, const std::string& sound) const {
        auto v = at(s);
        return std::find(v.begin(), v.end(), sound) != v.end();
    }
};

struct Effects : gt::GameTest {
    StepAudio audio;
    long steps = 0;
    void SetUp() override {
        gt::GameTest::SetUp();
        for (const auto& [name, seconds] : game_sound_lengths()) audio.set_length(name, seconds);
        e.set_audio(&audio);
    }
    void TearDown() override { e.set_audio(nullptr); }
    void step() {
        audio.step = ++steps;
        canvas.clear();
        e.step();
    }
    std::set<eng::Id> ids_of(const std::string& kind) const {
        std::set<eng::Id> s;
        for (const auto& i : e.instances())
            if (i->alive() && i->kind && i->kind->name() == kind) s.insert(i->id);
        return s;
    }
};

TEST_F(Effects, AnEagleMatchSoundsItsCatchesJumpsTimeUpTicksAndVerdict) {
    start("rmEagle", 3);
    AutoPlayer ap;
    int catches = 0, jumps = 0;
    while (e.room_name() == "rmEagle" && steps < 4000) {
        const double score = g.player_score;
        auto* p = e.first<ObjPlayer>();
        const double hold = p ? p->m.hold : -1;
        const bool time_up = e.exists<ObjTimeUp>();
        ap.drive(e);
        step();
        SCOPED_TRACE(steps);
        // a catch of a dish worth 2, 3 or 4 kg plays the gulp of that pitch, in the same step
        const double gained = g.player_score - score;
        for (int kg = 2; kg <= 4; ++kg) EXPECT_EQ(audio.played_at(steps, catch_sound(kg)), gained == kg);
        catches += gained > 0;
        // a jump begins exactly when the chicken takes hold of it
        auto* q = e.first<ObjPlayer>();
        const bool began = p && q == p && hold == 0 && p->m.hold == 1;
        EXPECT_EQ(audio.played_at(steps, sfx::kJump), began);
        jumps += began;
        EXPECT_EQ(audio.played_at(steps, sfx::kTimeUp), !time_up && e.exists<ObjTimeUp>());
    }
    ASSERT_EQ(e.room_name(), "rmScales");
    EXPECT_GT(catches, 5);
    EXPECT_GT(jumps, 5);
    EXPECT_EQ(audio.count(sfx::kTimeUp), 1);
    // the weigh-in: the counters tick while they count, then the verdict's sting, once
    int ticks = 0;
    long verdict = -1;
    while (verdict < 0 && steps < 5000) {
        auto* bar = e.first<ObjScaleBar>();
        const bool counting = bar && (bar->currentL < bar->targetL || bar->currentR < bar->targetR);
        step();
        ticks += audio.played_at(steps, sfx::kTick);
        if (!counting) {
            EXPECT_FALSE(audio.played_at(steps, sfx::kTick)) << steps;
        }
        if (e.exists<ObjScaleOver>()) verdict = steps;
    }
    const double heaviest = std::max(g.player_score, g.cpu_score);
    EXPECT_NEAR(ticks, heaviest / 2, 1.5);  // every second kilogram
    const bool won = g.player_score > g.cpu_score;
    EXPECT_TRUE(audio.played_at(verdict, won ? sfx::kWin : sfx::kLose));
    EXPECT_EQ(audio.count(sfx::kWin) + audio.count(sfx::kLose), 1);
    // every effect played is one the game has
    const auto& names = game_sound_names();
    for (const auto& [s, name] : audio.effects) EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// A hazard's sound comes in the step its piece arrives (a cannonball fired, a meteor dropped, the
// ground struck, a wave of bulls setting off); a knock-out bonks in the step of the red flash.
struct HazardSound {
    const char* room;
    const char* piece;  // the kind whose arrival sounds
    const char* sound;
    int pieces_per_sound;  // 7 bulls make one wave; several ground bolts one strike
};
void PrintTo(const HazardSound& h, std::ostream* os) { *os << h.room << " " << h.sound; }

struct HazardSounds : Effects, ::testing::WithParamInterface<HazardSound> {};

TEST_P(HazardSounds, ComeInTheStepTheirPieceArrives) {
    const HazardSound& h = GetParam();
    to_match_start(h.room);
    AutoPlayer ap;
    std::set<eng::Id> seen = ids_of(h.piece);
    int arrivals = 0, sounds = 0, flashes = 0, bonks = 0;
    for (int i = 0; i < 1800 && e.exists<ObjDrawer>(); ++i) {
        const bool flash = !ids_of("objRedFlash").empty();
        ap.drive(e);
        step();
        SCOPED_TRACE(steps);
        int fresh = 0;
        for (eng::Id id : ids_of(h.piece)) fresh += seen.insert(id).second;
        const bool sounded = audio.played_at(steps, h.sound);
        if (sounded) {
            EXPECT_GT(fresh, 0);
        }
        arrivals += fresh;
        sounds += sounded;
        if (!flash && !ids_of("objRedFlash").empty()) {
            ++flashes;
            EXPECT_TRUE(audio.played_at(steps, sfx::kHit));
        }
        bonks += audio.played_at(steps, sfx::kHit);
    }
    EXPECT_GT(sounds, 0);
    EXPECT_NEAR(sounds, double(arrivals) / h.pieces_per_sound, 1.0);
    EXPECT_GE(bonks, flashes);
}

INSTANTIATE_TEST_SUITE_P(Levels, HazardSounds,
                         ::testing::Values(HazardSound{"rmShark", "objCannonball", sfx::kCannon, 1},
                                           HazardSound{"rmLion", "objMeteor", sfx::kMeteor, 1},
                                           HazardSound{"rmLion", "objGroundLightning", sfx::kThunder, 15},
                                           HazardSound{"rmBull", "objStampede", sfx::kStampede, 7}));

TEST_F(Effects, WithTheMusicSwitchOffNoEffectPlays) {
    g.play_music = 0;
    to_match_start("rmEagle");
    g.play_music = 0;  // the music controller read the save file; switch it off again
    AutoPlayer ap;
    while (e.room_name() == "rmEagle" && steps < 4000) {
        ap.drive(e);
        step();
    }
    for (int i = 0; i < 200; ++i) step();  // the weigh-in too
    EXPECT_TRUE(audio.effects.empty()) << audio.effects.begin()->second;
}

}  // namespace

// Only a heavier chicken wins: a tie sounds the loss, like its poses and its way out.
TEST_F(Effects, TheVerdictStingFollowsTheVerdict) {
    struct Case { const char* what; double player, cpu; const char* sting; };
    for (Case c : {Case{"win", 30, 20, sfx::kWin}, Case{"loss", 12, 40, sfx::kLose}, Case{"tie", 25, 25, sfx::kLose},
                   Case{"tie at zero", 0, 0, sfx::kLose}}) {
        SCOPED_TRACE(c.what);
        g.player_score = c.player;
        g.cpu_score = c.cpu;
        g.rightDraw = level(1).right_draw;
        if (started) e.goto_room("rmScales");
        else start("rmScales");
        started = true;
        while (e.exists<ObjScaleOver>() || e.room_name() != "rmScales") step();
        audio.effects.clear();
        long verdict = -1;
        while (verdict < 0 && steps < 100000) {
            step();
            if (e.exists<ObjScaleOver>()) verdict = steps;
        }
        EXPECT_TRUE(audio.played_at(verdict, c.sting));
        EXPECT_EQ(audio.count(sfx::kWin) + audio.count(sfx::kLose), 1);
    }
}
