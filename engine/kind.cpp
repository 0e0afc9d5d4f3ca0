/*
 * Keeps the one table of object kinds and turns the names in it into pointers. Registration stores
 * a kind's parent and collision partners as text, so kinds can be registered in any order. link()
 * then resolves the names and builds the ancestry bits that Kind::is_a reads; before it has run,
 * is_a answers false.
 */
#include "engine/kind.h"
#include "engine/instance.h"

#include <stdexcept>

namespace eng {

Registry& Registry::get() {
    static Registry r;
    return r;
}

Kind& Registry::add_kind(const KindSpec& spec, std::unique_ptr<Instance> (*make)(), bool (*cpp_is)(const Instance*),
                         const Kind*& slot) {
    // The first registration wins, and slot is left as it was.
    if (auto it = by_name_.find(spec.name); it != by_name_.end()) return *it->second;  // registered already
    auto k = std::make_unique<Kind>();
    k->info = KindInfo{.name = spec.name,
                       .parent = spec.parent,
                       .sprite = spec.sprite,
                       .depth = spec.depth,
                       .visible = spec.visible,
                       .persistent = spec.persistent,
                       .collides = {spec.collides.begin(), spec.collides.end()},
                       .pointer = spec.pointer,
                       .screen_fixed = spec.screen_fixed};
    // ancestry_ is addressed by this index, so it must stay equal to the kind's place in kinds_.
    k->index = int(kinds_.size());
    k->make = make;
    k->cpp_is = cpp_is;
    Kind& ref = *k;
    by_name_[ref.info.name] = k.get();
    slot = k.get();
    kinds_.push_back(std::move(k));
    linked_ = false;
    return ref;
}

const Kind* Registry::find(const std::string& name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

const Kind& Registry::require(const std::string& name) const {
    const Kind* k = find(name);
    if (!k) throw std::runtime_error("unknown object kind " + name);
    return *k;
}

void Registry::link() {
    for (auto& k : kinds_) {
        k->parent = nullptr;
        if (!k->info.parent.empty()) {
            k->parent = find(k->info.parent);
            if (!k->parent) throw std::runtime_error(k->name() + ": unknown parent " + k->info.parent);
            // A throwaway instance is built for the dynamic_cast in cpp_is, so link() runs
            // constructors.
            auto proto = k->make();
            if (!k->parent->cpp_is(proto.get()))
                throw std::runtime_error(k->name() + ": its class does not derive from " + k->info.parent);
        }
        k->collides.clear();
        for (const auto& c : k->info.collides) {
            const Kind* ck = find(c);
            if (!ck) throw std::runtime_error(k->name() + ": collision with unknown kind " + c);
            k->collides.push_back(ck);
        }
    }
    for (auto& k : kinds_) {
        // With A at 0, B at 1 under A and C at 2 under B, B gets 1,1,0 and C gets 1,1,1.
        k->ancestry_.assign(kinds_.size(), false);
        int guard = 0;
        for (const Kind* p = k.get(); p; p = p->parent) {
            if (++guard > 64) throw std::runtime_error(k->name() + ": parent cycle");
            k->ancestry_[size_t(p->index)] = true;
        }
    }
    linked_ = true;
}

}  // namespace eng
