/*
 * Passes the arguments to run_main() and returns its result as exit code.
 */
#include "game/runner.h"

int main(int argc, char** argv) { return grimbeak::run_main(argc, argv); }
