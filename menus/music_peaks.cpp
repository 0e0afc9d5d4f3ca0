// The music tracks' raw peaks, so that a track can play before all of it is made. Made by
// `render_music --peaks`: run it again after changing a track's notes (a test says when).
#include "menus/music_data.h"

namespace grimbeak {

const TrackPeak kTrackPeaks[] = {
    {"sndMenu", 0x243829f3b91aa8f7ull, 0x1.f29904p-1f},
    {"sndGame", 0x2777f464e1880dbeull, 0x1.329f72p+0f},
    {"sndFinale", 0xe32479d3736c19efull, 0x1.13e438p+0f},
    {"sndCutscene", 0x182e89e79d83e596ull, 0x1.09fd7p+0f},
};
const size_t kTrackPeakCount = 4;

}  // namespace grimbeak
