// The music controller: one instance for the whole run. At every room start it numbers the
// level being played.
#pragma once
#include "core/object.h"

namespace grimbeak {

class ObjMusic : public GameObject {
public:
    void create() override;
    void room_start() override;
};

}  // namespace grimbeak
