#include "game/room_art.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/globals.h"
#include "core/levels.h"
#include "core/solid.h"
#include "menus/level_select.h"
#include "story/opening.h"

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
        if (const eng::Sprite* s = store.find(name)) out.push_back(s);
    };
    // the room's backdrops are not listed: the window makes them ready as its frames will draw
    // them (a wide flip-book layer in pieces, a scene with the pieces of its surroundings)
    if (const eng::RoomDef* r = e.find_room(room)) {
        for (const auto& p : r->instances) {
            if (!p.sprite.empty()) add(p.sprite);
            if (const eng::Sprite* side = ground_side_piece(p.sprite)) out.push_back(side);  // drawn beside a ground
            if (const eng::Kind* k = eng::Registry::get().find(p.kind); k && !k->info.sprite.empty()) add(k->info.sprite);
        }
    }
    // the weigh-in shows the chicken and this level's opponent only
    std::string weigh_only;
    if ((room == "rmScales" || room == "rmOrbs") && e.user) {
        const double n = e.user_as<Globals>().level_num;
        if (n >= 1 && n <= kLevelCount && n == std::floor(n)) {
            std::string animal = level(int(n)).stand_sprite;  // "sprEagleStand"
            if (starts_with(animal, "spr") && animal.size() > 8) weigh_only = "sprWeigh" + animal.substr(3, animal.size() - 8);
        }
    }
    const std::vector<std::string> folders = room_folders(room);
    if (!folders.empty())
        for (const auto& [name, s] : store.all()) {
            if (!weigh_only.empty() && starts_with(name, "sprWeigh") && name != "sprWeighChicken" && name != weigh_only)
                continue;
            // a folder's backdrops belong to the rooms that show them (the menus' folder holds
            // the main menu's, the level select's and the credits'), and the picture that asks
            // to turn the device is drawn only on a screen taller than wide
            if (s->is_background || name == e.turn_picture()) continue;
            if (std::find(folders.begin(), folders.end(), std::filesystem::path(s->dir).filename().string()) != folders.end())
                out.push_back(s.get());
        }
    if (const Level* l = level_by_room(room)) {
        std::string opponent = l->stand_sprite;
        if (opponent.size() > 5 && opponent.compare(opponent.size() - 5, 5, "Stand") == 0) opponent.resize(opponent.size() - 5);
        const std::string folder = hazard_folder(room);
        for (const char* n : {l->food2, l->food3, l->food4, l->ground_sprite, l->walk_sprite}) add(n);
        for (const auto& [name, s] : store.all()) {
            const std::string dir = std::filesystem::path(s->dir).filename().string();
            if (starts_with(name, opponent) || starts_with(name, "sprChicken") || dir == "powerups" ||
                (!folder.empty() && dir == folder))
                out.push_back(s.get());
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<eng::BackdropLayer> room_pictures(const eng::Engine& e, const std::string& room) {
    std::vector<eng::BackdropLayer> out;
    if (room != "rmStory") return out;
    const auto& panels = story_panels();
    // the newest panel of the story on the screen (before the story: its first)
    size_t newest = 0;
    if (e.room_name() == room)
        for (const auto& i : e.instances())
            if (const auto* p = dynamic_cast<const ObjStoryPanel*>(i.get()))
                newest = std::max(newest, size_t(&p->panel() - panels.data()));
    for (size_t k = newest; k < panels.size() && out.size() < 2; ++k) {
        const StoryPanel& p = panels[k];
        if (p.look == PanelLook::Picture && p.picture) out.push_back({.sprite = p.picture->name, .x = p.at_x, .y = p.at_y});
    }
    return out;
}

std::vector<std::string> next_rooms(const eng::Engine& e) {
    const std::string room = e.room_name();
    const Globals* g = e.user ? &e.user_as<Globals>() : nullptr;
    if (level_by_room(room)) {
        if (g && g->time <= 30) return {"rmScales"};
        return {};
    }
    if (room == "rmScales") return {"rmLevelSelect", "rmOrbs"};
    if (room == "rmOrbs") return {g && g->level_num == kLevelCount ? "rmConclusion" : "rmLevelSelect"};
    if (room == "rmLevelSelect") {
        const ObjLevelSelect* sel = e.first<ObjLevelSelect>();
        if (!sel || !sel->car.at_rest() || !g) return {};
        const int item = sel->car.menu_item;
        if (item == ObjLevelSelect::kBack) return {"rmMainMenu"};
        if (item == ObjLevelSelect::kTutorial) return {"rmTutorial"};
        if (item >= 1 && item <= kLevelCount && g->unlocked[size_t(item)] == 1) return {level(item).room};
        return {};
    }
    if (room == "rmStory" || room == "rmAbout" || room == "rmConclusion") return {"rmMainMenu"};
    if (room == "rmMainMenu" || room == "rmTutorial") return {"rmLevelSelect"};
    return {};
}

}  // namespace grimbeak
