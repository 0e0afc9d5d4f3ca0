/*
 * Picks the music by room name and keeps it going. ObjMusic runs keep_playing on every step and
 * room start, which sets the sound to match the switch and volume in the globals. Other code
 * therefore just changes play_music or music_volume, and the sound follows when the controller
 * next runs.
 */
#include "menus/music.h"

#include "core/levels.h"
#include "menus/save.h"
#include "menus/save_settings.h"

namespace grimbeak {

namespace {
constexpr const char* kMenuTrack = "sndMenu";
constexpr const char* kGameTrack = "sndGame";  // the levels and the tutorial
constexpr const char* kFinaleTrack = "sndFinale";
constexpr const char* kCutsceneTrack = "sndCutscene";  // plays once, started again when it ends
constexpr const char* kFrenzyJingle = "sndFoodFrenzy";

struct TrackRow {
    const char* room;
    const char* track;
};
constexpr TrackRow kTracks[] = {
    {"rmInit", ""},  // start-up lasts one step: nothing is started there
    {"rmMainMenu", kMenuTrack},    {"rmScales", kMenuTrack}, {"rmLevelSelect", kMenuTrack},
    {"rmAbout", kMenuTrack},       {"rmSettings", kMenuTrack}, {"rmOrbs", kMenuTrack},   {"rmStory", kCutsceneTrack},
    {"rmConclusion", kCutsceneTrack}, {"rmLion", kFinaleTrack},
};

void silence(eng::Engine& e) {
    // While sound is off this runs on every step, so an effect started in between is cut short as
    // well.
    e.audio().stop_music();
    e.audio().stop_all();
}
}  // namespace

std::string room_track(const std::string& room) {
    for (const TrackRow& r : kTracks)
        if (room == r.room) return r.track;
    // A room missing from kTracks lands here, so a new menu room needs its own row to get the menu
    // tune.
    return kGameTrack;
}

bool music_on(const Globals& g) { return g.play_music != 0; }

void play_bgm(eng::Engine& e) {
    const std::string track = room_track(e.room_name());
    if (track.empty() || e.audio().is_playing(track)) return;
    e.audio().play_music(track, track != kCutsceneTrack);
}

void play_ff(eng::Engine& e) {
    if (!music_on(e.user_as<Globals>()) || e.user_as<Globals>().settings.effects_volume <= 0) return;
    if (e.audio().is_playing(kFrenzyJingle)) return;
    e.audio().play(kFrenzyJingle, false);
}

void ObjMusic::create() {
    G().level_num = 0;
    load_music(G());
    load_settings(engine());
}

void ObjMusic::step() { keep_playing(); }

void ObjMusic::room_start() {
    keep_playing();
    // A room that is no level gives null, and level_num then keeps its earlier value.
    if (const Level* l = level_by_room(room())) G().level_num = l->number;
}

void ObjMusic::keep_playing() {
    if (!music_on(G())) silence(engine());
    else if (G().settings.music_volume <= 0) engine().audio().stop_music();  // the effects go on
    else play_bgm(engine());
}

}  // namespace grimbeak
