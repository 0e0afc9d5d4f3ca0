/*
 * Gathers the sprites for one room by three routes: names in the room's definition, whole art
 * folders listed per room, and, for a level, names from the level table plus matching prefixes and
 * folders. The routes overlap, so the list is sorted and stripped of repeats at the end. The
 * pointers belong to the sprite store. run_main() hands room_art() to the window, which asks for
 * rooms by name.
 */
#include "game/room_art.h"

#include <algorithm>
#include <filesystem>

#include "core/levels.h"

namespace grimbeak {

namespace {

// The art folder of each level's hazards (some folders serve several levels).
const char* hazard_folder(const std::string& room) {
    struct Row { const char* room; const char* folder; };
    static constexpr Row rows[] = {
        {"rmShark", "hazards_shore_desert_jungle"}, {"rmCamel", "hazards_shore_desert_jungle"},
        {"rmMonkey", "hazards_shore_desert_jungle"}, {"rmPenguin", "hazards_penguin"},
        {"rmKangaroo", "hazards_outback_stadium"},   {"rmBull", "hazards_outback_stadium"},
        {"rmElephant", "hazards_palace_bamboo"},     {"rmPanda", "hazards_palace_bamboo"},
        {"rmLion", "hazards_colosseum"},
    };
    for (const Row& r : rows)
        if (room == r.room) return r.folder;
    // Empty means no hazard folder; room_art() tests for it before comparing, so that a sprite
    // with an empty folder name does not match.
    return "";
}

// The art folders whose pictures the other rooms draw (their objects pick them as they go).
std::vector<std::string> room_folders(const std::string& room) {
    struct Row { const char* room; std::vector<std::string> folders; };
    static const Row rows[] = {
        {"rmStory", {"story"}},           {"rmMainMenu", {"menus", "ui"}},       {"rmAbout", {"menus", "ui"}},
        {"rmLevelSelect", {"select", "menus", "ui"}}, {"rmScales", {"scales"}}, {"rmOrbs", {"scales"}},
        {"rmConclusion", {"ending"}},     {"rmTutorial", {"tutorial", "chicken", "ui", "food"}},
    };
    for (const Row& r : rows)
        if (room == r.room) return r.folders;
    return {};
}

// compare() cuts the range to the length of s, so an s shorter than p is simply unequal.
bool starts_with(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

std::vector<const eng::Sprite*> room_art(const eng::Engine& e, const std::string& room) {
    const auto& store = eng::SpriteStore::get();
    std::vector<const eng::Sprite*> out;
    auto add = [&](const std::string& name) {
        // A name the store does not know is dropped without an error; check_art() is where a
        // missing sprite is reported.
        if (const eng::Sprite* s = store.find(name)) out.push_back(s);
    };
    if (const eng::RoomDef* r = e.find_room(room)) {
        for (const auto& b : r->backdrops) add(b.sprite);
        for (const auto& p : r->instances) {
            if (!p.sprite.empty()) add(p.sprite);
            // The kind's own sprite is added as well as the placed one, since either may be drawn.
            if (const eng::Kind* k = eng::Registry::get().find(p.kind); k && !k->info.sprite.empty()) add(k->info.sprite);
        }
    }
    // Only the last part of a sprite's folder is compared, so a sprite kept in sprites/menus
    // matches "menus".
    const std::vector<std::string> folders = room_folders(room);
    if (!folders.empty())
        for (const auto& [name, s] : store.all())
            if (std::find(folders.begin(), folders.end(), std::filesystem::path(s->dir).filename().string()) != folders.end())
                out.push_back(s.get());
    if (const Level* l = level_by_room(room)) {
        std::string opponent = l->stand_sprite;
        // Cutting off "Stand" leaves the prefix shared by the opponent's poses, as sprChickenStand
        // would give sprChicken. The size test also keeps a bare "Stand" from becoming an empty
        // prefix, which would match every sprite.
        if (opponent.size() > 5 && opponent.compare(opponent.size() - 5, 5, "Stand") == 0) opponent.resize(opponent.size() - 5);
        const std::string folder = hazard_folder(room);
        for (const char* n : {l->food2, l->food3, l->food4, l->backdrop, l->ground_sprite, l->walk_sprite}) add(n);
        for (const auto& [name, s] : store.all()) {
            const std::string dir = std::filesystem::path(s->dir).filename().string();
            if (starts_with(name, opponent) || starts_with(name, "sprChicken") || dir == "powerups" ||
                (!folder.empty() && dir == folder))
                out.push_back(s.get());
        }
    }
    // Sorting by address brings equal pointers together, which unique() needs. The order means
    // nothing to the caller.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace grimbeak
