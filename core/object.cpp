/*
 * Lets game objects name kinds and sprites by text: the kind helpers look the name up in the
 * registry and, when it is not there, do nothing and return null or false where a result is due.
 */
#include "core/object.h"

namespace grimbeak {

eng::Instance* GameObject::spawn(const std::string& kind_name, double px, double py) const {
    const eng::Kind* k = eng::Registry::get().find(kind_name);
    return k ? engine().create(k, px, py) : nullptr;
}

bool GameObject::exists(const std::string& kind_name) const {
    const eng::Kind* k = eng::Registry::get().find(kind_name);
    return k && engine().exists(k);
}

void GameObject::destroy_all(const std::string& kind_name) const {
    if (const eng::Kind* k = eng::Registry::get().find(kind_name)) engine().destroy_all(k);
}

void GameObject::set_sprite(const std::string& name) { sprite_index = eng::SpriteStore::get().require(name); }

}  // namespace grimbeak
