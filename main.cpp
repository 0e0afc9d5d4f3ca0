#include <cstdio>

#include "engine/ini.h"
#include "game/runner.h"

int main(int argc, char** argv) {
    const int status = grimbeak::run_main(argc, argv);
    // a save write still waiting for another copy to let go of the lock has two seconds more as
    // the game ends (no frame waits on it any longer)
    if (eng::retry_pending_writes(2000) > 0)
        std::fprintf(stderr, "grimbeak: another copy of the game kept the save file locked; the last change was not saved\n");
    return status;
}
