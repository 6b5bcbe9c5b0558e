/*
 * Keeps one review manager for the run and, on request, asks the store for a review flow and
 * launches it once granted.
 */
#include "game/services/in_app_review_manager.hpp"

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/sdk/in_app_review.hpp"
#include "game/services/single_instance.hpp"

namespace {
constexpr const char* kPrefab = "InAppReviewManager";
}

InAppReviewManager* InAppReviewManager::instance() {
    if (!Instance) {
        game_services::instanceFromPrefab(Instance, kPrefab);
        // Written only by the call that found no manager yet.
        engine::Log::write("instance created********");
    }
    return Instance;
}

void InAppReviewManager::awake() {
    game_services::claimInstance(this, Instance);
}

void InAppReviewManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void InAppReviewManager::InAppReview() {
    if (!isEnable) return;
    engine::sdk::InAppReview* service = engine::sdk::InAppReview::current();
    if (!service) return;
    // The callback captures this shared pointer, which keeps the client alive until the answer
    // arrives; InAppReview itself returns long before that may happen.
    std::shared_ptr<engine::sdk::ReviewClient> client = service->createClient();
    // The continuation only launches the flow; it touches no game state, so any thread will do.
    client->requestReviewFlow().continueWith([client](const engine::sdk::ReviewFlowResult& r) {
        if (!r.ok) return;
        client->launchReviewFlow(r.info);
    });
}
