#include "game/services/in_app_review_manager.hpp"

#include "engine/core/engine.hpp"

InAppReviewManager* InAppReviewManager::instance() {
    if (!Instance) {
        engine::GameObject* o = engine::Engine::get().persistentScene().createObject("InAppReviewManager");
        o->addComponent<InAppReviewManager>();
    }
    return Instance;
}

void InAppReviewManager::awake() {
    if (Instance && Instance != this) {
        destroy(&gameObject());
        return;
    }
    Instance = this;
    engine::Engine::get().dontDestroyOnLoad(&gameObject());
}

void InAppReviewManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}
