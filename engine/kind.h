// Object kinds: one C++ class per kind, registered once with its name, parent, default sprite
// and the kinds it has collision events with. A kind's parent is also its C++ base class, so a
// lookup of a parent finds the children and can hand them out as the parent's type.
#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Instance;

struct KindInfo {
    std::string name;
    std::string parent;                 // "" for none
    std::string sprite;                 // default sprite, "" for none
    int depth = 0;                      // larger depth draws further back
    bool visible = true;
    bool persistent = false;            // survives room changes
    std::vector<std::string> collides;  // kinds this kind has collision events with
    bool pointer = false;               // gets touch-on-instance and pointer enter/leave events
    bool screen_fixed = false;          // drawn last, upright and unzoomed while the view is turned
};

// What a registration gives: plain pointers that the registry copies into the kind's KindInfo, so
// the many registrations build and free nothing of their own. (The same fields as KindInfo.)
struct KindSpec {
    const char* name = "";
    const char* parent = "";
    const char* sprite = "";
    int depth = 0;
    bool visible = true;
    bool persistent = false;
    std::initializer_list<const char*> collides = {};
    bool pointer = false;
    bool screen_fixed = false;
};

class Kind {
public:
    KindInfo info;
    int index = -1;
    const Kind* parent = nullptr;
    std::vector<const Kind*> collides;
    // plain functions, one pair per class: a kind's registration stays small
    std::unique_ptr<Instance> (*make)() = nullptr;
    bool (*cpp_is)(const Instance*) = nullptr;  // is this object of this kind's C++ class?

    const std::string& name() const { return info.name; }
    bool is_a(const Kind* k) const { return k && size_t(k->index) < ancestry_.size() && ancestry_[size_t(k->index)]; }

private:
    friend class Registry;
    std::vector<bool> ancestry_;  // by kind index: true for self and every ancestor
};

class Registry {
public:
    static Registry& get();

    template <class T> Kind& add(const KindSpec& spec);
    const Kind* find(const std::string& name) const;
    const Kind& require(const std::string& name) const;  // throws std::runtime_error naming it
    // Resolves parents and collision lists; throws std::runtime_error naming the problem.
    void link();
    size_t size() const { return kinds_.size(); }
    const std::vector<std::unique_ptr<Kind>>& kinds() const { return kinds_; }

private:
    // the registration itself, one copy for every class (add<T> only names T's two functions)
    Kind& add_kind(const KindSpec& spec, std::unique_ptr<Instance> (*make)(), bool (*cpp_is)(const Instance*),
                   const Kind*& slot);

    std::vector<std::unique_ptr<Kind>> kinds_;
    std::unordered_map<std::string, Kind*> by_name_;
    bool linked_ = false;
};

// The kind registered for a C++ class.
template <class T> struct KindOf { static inline const Kind* kind = nullptr; };
template <class T> const Kind* kind_of() { return KindOf<T>::kind; }

template <class T> std::unique_ptr<Instance> make_instance() { return std::unique_ptr<Instance>(new T()); }
template <class T> bool instance_is(const Instance* p) { return dynamic_cast<const T*>(p) != nullptr; }

template <class T> Kind& Registry::add(const KindSpec& spec) {
    return add_kind(spec, &make_instance<T>, &instance_is<T>, KindOf<T>::kind);
}

}  // namespace eng
