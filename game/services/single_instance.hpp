#pragma once
// The services that live as one instance across scenes: made from their prefab when the scene files
// offer it (else as a bare object with the component alone), and any later copy removed as it wakes.
#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/data/scene_files.hpp"

namespace game_services {

/// Makes the instance when there is none; `instance` is set by the component's awake (see `claimInstance`).
template <class T>
T* instanceFromPrefab(T*& instance, const char* prefab) {
    if (!instance) {
        engine::Engine& e = engine::Engine::get();
        if (engine::SceneFiles* files = engine::SceneFiles::current(); files && files->hasPrefab(prefab))
            files->instantiate(prefab, e.activeScene());
        if (!instance) e.persistentScene().createObject(prefab)->template addComponent<T>();
    }
    return instance;
}

/// For awake: the first instance becomes `instance` and survives scene changes (true); a later copy is
/// deactivated first, so that nothing else on it wakes, and destroyed (false).
template <class T>
bool claimInstance(T* self, T*& instance) {
    if (instance && instance != self) {
        self->gameObject().setActive(false);
        engine::Component::destroy(&self->gameObject());
        return false;
    }
    instance = self;
    engine::Engine::get().dontDestroyOnLoad(&self->gameObject());
    return true;
}

}  // namespace game_services
