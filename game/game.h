// Wires the game onto an engine: every object kind, room and path.
#pragma once
#include <string>

#include "core/globals.h"
#include "engine/engine.h"

namespace grimbeak {

// Folders of collision shapes on disk ("" for none): those made with the art at build time, read
// first, and the per-user cache that keeps the others between runs.
struct ShapeFolders {
    std::string shipped;
    std::string cache;
};

// Makes the game's code ready to run, the one way every program of the game starts (the runner,
// the browser, the soak driver, the benchmarks, the tests): reads the art's manifests from
// `asset_dir`, installs the SVG collision-shape loader with its folders, checks that every sprite
// the game names is in the manifests, and registers every object kind. False with a one-line
// message on a broken manifest or missing art. Once it has succeeded, later calls return true.
bool boot_game(const std::string& asset_dir, std::string& error, const ShapeFolders& shapes = {});

// Registers every object kind once (safe to call again).
void register_kinds();
// Adds the game's rooms and paths to an engine and hands it the globals.
void setup_engine(eng::Engine& e, Globals& g);
// Loads the sprite manifests from the asset folder; false with a message on a broken manifest.
bool load_assets(const std::string& asset_dir, std::string& error);
// Checks that every sprite the game refers to is in the manifests; false naming the first missing.
bool check_art(std::string& error);
// The asset folder: $GRIMBEAK_ASSETS, else an installed game's share/grimbeak next to its bin/, else the
// source tree's assets/ the executable was built from.
std::string default_asset_dir();
// The first room of a normal start.
const char* first_room();

}  // namespace grimbeak
