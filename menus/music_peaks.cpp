// The sounds' raw peaks, so that a sound can play before all of it is made. Made by
// `render_music --peaks`: run it again after changing a track's notes (a test says when).
#include "menus/music_data.h"

namespace grimbeak {

const TrackPeak kTrackPeaks[] = {
    {"sndMenu", 0x243829f3b91aa8f7ull, 0x1.f29904p-1f},
    {"sndGame", 0x2777f464e1880dbeull, 0x1.329f72p+0f},
    {"sndFinale", 0xe32479d3736c19efull, 0x1.13e438p+0f},
    {"sndCutscene", 0x182e89e79d83e596ull, 0x1.09fd7p+0f},
    {"sndFoodFrenzy", 0xe1b4314b2a96ce1cull, 0x1.eff9a8p-1f},
    {"sndCatch2", 0xc2ab9c1d5082248eull, 0x1.2fd676p-2f},
    {"sndCatch3", 0x1598621eab14f4a1ull, 0x1.2df536p-2f},
    {"sndCatch4", 0xab8fc4e1980e972cull, 0x1.31d73ap-2f},
    {"sndHit", 0x5379d42c3f92f302ull, 0x1.82ede8p-1f},
    {"sndJump", 0xe772068ecefd9853ull, 0x1.9b1366p-2f},
    {"sndTick", 0xd13bb5269d8a1240ull, 0x1.32e666p-2f},
    {"sndWin", 0x2af4a97f4c286dd6ull, 0x1.bfa758p-1f},
    {"sndLose", 0x31417e6aed7fd0a5ull, 0x1.eeff02p-2f},
    {"sndTimeUp", 0xe3d020693d41c508ull, 0x1.98181cp-1f},
    {"sndCannon", 0x66a29f92a2ba7594ull, 0x1.1722aap-1f},
    {"sndMeteor", 0xda56936f30c3b96bull, 0x1.0149bep-1f},
    {"sndZap", 0x3e7aa69975cc1106ull, 0x1.6e52bcp-2f},
    {"sndThunder", 0x005aaa94dad7c4b2ull, 0x1.6974cp-1f},
    {"sndStampede", 0x9b5e869d2e992bc4ull, 0x1.e7e87p-2f},
    {"sndOrb", 0xfcf15083468c24ccull, 0x1.373214p-1f},
    {"sndSlide", 0x2cd5f9b18372f942ull, 0x1.d7e76cp-2f},
    {"sndTap", 0x2821632984c2a5dbull, 0x1.b0b57p-2f},
};
const size_t kTrackPeakCount = 22;

}  // namespace grimbeak
