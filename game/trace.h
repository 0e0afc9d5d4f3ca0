// The trace: one JSON object per traced step with the room, every global and every instance.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace grimbeak {

// `sounds`: the sounds started since the last traced step, written as "sounds" when there are any.
void write_trace_line(std::ostream& out, const eng::Engine& e, long step, const std::string& room,
                      const std::vector<std::string>& sounds = {});

}  // namespace grimbeak
