#include "game/services/in_app_review_manager.hpp"

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/scene_files.hpp"
#include "engine/sdk/in_app_review.hpp"

namespace {
constexpr const char* kPrefab = "InAppReviewManager";
}

InAppReviewManager* InAppReviewManager::instance() {
    if (!Instance) {
        engine::Engine& e = engine::Engine::get();
        if (engine::SceneFiles* files = engine::SceneFiles::current(); files && files->hasPrefab(kPrefab))
            files->instantiate(kPrefab, e.activeScene());
        if (!Instance) e.persistentScene().createObject(kPrefab)->addComponent<InAppReviewManager>();
        engine::Log::write("instance created********");
        if (Instance) e.dontDestroyOnLoad(&Instance->gameObject());
    }
    return Instance;
}

void InAppReviewManager::awake() {
    if (Instance && Instance != this) {
        gameObject().setActive(false);
        destroy(&gameObject());
        return;
    }
    Instance = this;
    engine::Engine::get().dontDestroyOnLoad(&gameObject());
}

void InAppReviewManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void InAppReviewManager::InAppReview() {
    if (!isEnable) return;
    engine::sdk::InAppReview* service = engine::sdk::InAppReview::current();
    if (!service) return;
    std::shared_ptr<engine::sdk::ReviewClient> client = service->createClient();
    // The continuation only launches the flow; it touches no game state, so any thread will do.
    client->requestReviewFlow().continueWith([client](const engine::sdk::ReviewFlowResult& r) {
        if (!r.ok) return;
        client->launchReviewFlow(r.info);
    });
}
