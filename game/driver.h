// What plays along with the real input, or instead of it: an input script's events at their steps
// and the built-in player. The headless runner, the window, the browser, the soak driver and the
// benchmarks all drive a game through it: call before_step() before each step of the engine.
#pragma once
#include <vector>

#include "engine/engine.h"
#include "game/autoplay.h"
#include "game/script.h"

namespace grimbeak {

class PlayDriver {
public:
    PlayDriver() = default;
    PlayDriver(std::vector<ScriptEvent> script, bool with_autoplay) : autoplay(with_autoplay), script_(std::move(script)) {}

    bool autoplay = false;  // the built-in player steers (the browser may switch it at any time)

    // The script's events due at this step go to the input, then the built-in player steers.
    // A script's left and right arrows steer as a desktop's arrow keys do: while either is held the
    // virtual device is tilted fully to that side (both held: straight on); once neither is held the
    // tilt is the script's own again (its last `tilt`, or 0).
    void before_step(eng::Engine& e);
    long steps() const { return step_; }  // steps driven so far

private:
    std::vector<ScriptEvent> script_;
    size_t next_ = 0;
    long step_ = 0;
    bool left_ = false, right_ = false;  // the script holds that arrow key
    bool steered_ = false;               // the arrows tilted the device in the last step
    double tilt_ = 0;                    // the script's own tilt
    AutoPlayer player_;
};

// Hands one script event to the engine's input; touches are in room pixels, sent as the display
// would report them.
void inject(eng::Engine& e, const ScriptEvent& ev);

}  // namespace grimbeak
