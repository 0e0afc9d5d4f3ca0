// The base of every game object: the engine's instance plus short helpers that let an object's
// events read like its rules ("if the time-up banner exists, remove yourself").
#pragma once
#include <string>

#include "core/globals.h"
#include "engine/canvas.h"
#include "engine/engine.h"

namespace grimbeak {

class GameObject : public eng::Instance {
public:
    Globals& G() const { return engine().user_as<Globals>(); }
    eng::Random& rng() const { return engine().random(); }
    eng::Input& input() const { return engine().input(); }

    template <class T> T* spawn(double px, double py) const { return engine().create<T>(px, py); }
    eng::Instance* spawn(const std::string& kind_name, double px, double py) const;  // skips unknown kinds
    template <class T> bool exists() const { return engine().exists<T>(); }
    bool exists(const std::string& kind_name) const;
    template <class T> T* first() const { return engine().first<T>(); }
    template <class T> void destroy_all() const { engine().destroy_all<T>(); }
    void destroy_all(const std::string& kind_name) const;
    void set_sprite(const eng::Sprite* s) {
        if (s) sprite_index = s;
    }
    void set_sprite(const std::string& name);
    const std::string& room() const { return engine().room_name(); }
    void goto_room(const std::string& name) const { engine().goto_room(name); }
    void burst(eng::EffectKind k, eng::EffectSize s, eng::Color c, bool above = true) const {
        engine().particles().create(k, x, y, s, c, above);
    }
};

}  // namespace grimbeak
