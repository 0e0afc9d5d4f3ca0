#include "menus/startup.h"

#include "menus/save.h"

namespace grimbeak {

namespace {
constexpr const char* kStoryRoom = "rmStory";
constexpr const char* kMenuRoom = "rmMainMenu";  // while the story room is not in the game yet
}  // namespace

void ObjSaveFile::create() {
    prepare_save(G());
    load_cutscene(G());
    goto_room(engine().find_room(kStoryRoom) ? kStoryRoom : kMenuRoom);
}

}  // namespace grimbeak
