#include "game/register_components.hpp"

#include "engine/data/reflect.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "game/core/constants.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/inputs.hpp"
#include "game/ingame/ui_manager.hpp"
#include "game/services/ads_manager.hpp"
#include "game/services/beacon_manager.hpp"
#include "game/services/in_app_review_manager.hpp"
#include "game/services/mediary_custom_events.hpp"
#include "game/services/test_ads.hpp"

namespace game {

void registerComponents() {
    auto& r = engine::ComponentRegistry::get();
    r.add<Constants>();
    r.add<LevelManager>();
    r.add<VehicleManager>();
    r.add<UIManager>();
    r.add<AdsManager>();
    r.add<BeaconManager>();
    r.add<InAppReviewManager>();
    r.add<MediaryCustomEvents>();
    r.add<TestAds>();
    engine::VehicleController::setInputFactory([] { return std::make_unique<Inputs>(); });
}

void resetClassState() {
    Constants::resetClassState();
    LevelManager::resetClassState();
    VehicleManager::instance = nullptr;
    UIManager::instance = nullptr;
    AdsManager::resetClassState();
    BeaconManager::instance = nullptr;
    InAppReviewManager::resetClassState();
}

}  // namespace game
