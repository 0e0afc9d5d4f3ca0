#include "core/sfx.h"

#include "core/globals.h"

namespace grimbeak {

const char* catch_sound(double points) {
    if (points >= 4) return "sndCatch4";
    if (points >= 3) return "sndCatch3";
    return "sndCatch2";
}

void play_sfx(eng::Engine& e, const char* sound) {
    const Globals& g = e.user_as<Globals>();
    if (g.play_music == 0 || g.settings.effects_volume <= 0) return;
    e.audio().play(sound, false);
}

double music_duck_gain(const std::string& sound) {
    struct Row {
        const char* sound;
        double gain;
    };
    // the louder an effect's peak, the further the music goes down under it, so the two together
    // stay under full scale: -9 dB for the jingles, the verdict and the hazards, -6 dB for the menu
    // and the jump; the bolt and the thunder go with the loudest track (the finale) and dip it
    // -12 dB, the catches -8 dB, so that they stand clear of it too
    static constexpr Row kRows[] = {
        {"sndFoodFrenzy", 0.35}, {"sndWin", 0.35},      {"sndLose", 0.35},    {"sndTimeUp", 0.35},
        {"sndOrb", 0.35},        {"sndCannon", 0.35},   {"sndThunder", 0.25}, {"sndStampede", 0.35},
        {"sndMeteor", 0.35},     {"sndHit", 0.35},      {"sndZap", 0.25},     {"sndTick", 0.35},
        {"sndCatch2", 0.4},      {"sndCatch3", 0.4},    {"sndCatch4", 0.4},   {"sndTap", 0.5},
        {"sndSlide", 0.5},       {"sndJump", 0.5},
    };
    for (const Row& r : kRows)
        if (sound == r.sound) return r.gain;
    return 1;
}

}  // namespace grimbeak
