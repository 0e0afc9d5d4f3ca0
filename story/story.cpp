#include "story/story.h"

namespace grimbeak {

void register_story_kinds(eng::Registry&) {}

void add_story_rooms(eng::Engine&) {}

}  // namespace grimbeak
