#pragma once
#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/sdk/beacon.hpp"

/// Starts the analytics service and sends the game's analytics events (level start and level
/// completion in particular). Every frame it also watches the back button (escape): it quits the game, unless
/// a BackKey of the scene takes the key off the phone.
class BeaconManager : public engine::Component {
    DELVECRAFT_COMPONENT(BeaconManager)
  public:
    /// The analytics wrapper of the current scene.
    static inline BeaconManager* instance = nullptr;

    /// What the service's start-up check found; "unavailable for another reason" until it reports.
    engine::sdk::BeaconDependencyStatus dependencyStatus =
        engine::sdk::BeaconDependencyStatus::UnavailableOther;
    bool beaconInitialized = false;

    void awake() override { instance = this; }
    void start() override;
    void update() override;
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }

    void AnalyticsLevelStart(const std::string& mode, int levelnum);
    void AnalyticsLevelComplete(const std::string& mode, int levelnum);
    void AnalyticsLevelStart(int levelnum);
    void AnalyticsLevelComplete(int levelnum);
    void AnalyticsLevelFail(int levelnum);
    void AnalyticsProgress();
    void AnalyticsScore(std::int64_t score);
    void AnalyticsSessionStart();
    void ResetAnalyticsData();
    void DebugLog(const std::string& s);

    static void reflect(engine::Reflector<BeaconManager>&) {}

  private:
    void InitializeBeacon();
    void send(const char* event, std::vector<engine::sdk::BeaconParameter> parameters);
};
