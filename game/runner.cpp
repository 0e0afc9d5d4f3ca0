#include "game/runner.h"
namespace grimbeak {
int run_main(int, char**) { return 0; }
}
