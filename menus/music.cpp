#include "menus/music.h"

#include "core/levels.h"

namespace grimbeak {

void ObjMusic::create() { G().level_num = 0; }

void ObjMusic::room_start() {
    if (const Level* l = level_by_room(room())) G().level_num = l->number;
}

}  // namespace grimbeak
