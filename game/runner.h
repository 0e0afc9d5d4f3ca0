/*
 * Declares a single entry point taking arguments shaped like main's.
 */
#pragma once
namespace grimbeak {
int run_main(int argc, char** argv);
}
