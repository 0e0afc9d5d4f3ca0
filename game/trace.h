// The trace: one JSON object per traced step with the room, every global and every instance.
#pragma once
#include <ostream>
#include <string>

#include "engine/engine.h"

namespace grimbeak {

void write_trace_line(std::ostream& out, const eng::Engine& e, long step, const std::string& room);

}  // namespace grimbeak
