// Start-up: the first room's save loader creates the save file if it is missing or empty, reads
// the story flag and moves on to the opening story.
#pragma once
#include "core/object.h"

namespace grimbeak {

class ObjSaveFile : public GameObject {
public:
    void create() override;
};

}  // namespace grimbeak
