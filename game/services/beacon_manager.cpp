/*
 * Brings up the analytics service and turns the game's calls into its events, and quits the game
 * on the back key. Start-up is asynchronous: start asks for a dependency check, and its result,
 * delivered on the main thread, either enables collection or is logged. The event methods only
 * choose a name and parameters and pass them to one sender, which does not wait for start-up.
 * Without a service the game runs on and events are dropped.
 */
#include "game/services/beacon_manager.hpp"

#include "engine/core/application.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "game/core/back_key.hpp"

using engine::sdk::Beacon;
using engine::sdk::BeaconDependencyStatus;
namespace Names = engine::sdk::BeaconNames;

void BeaconManager::start() {
    Beacon* b = Beacon::current();
    // Without a service dependencyStatus keeps its initial value and beaconInitialized stays
    // false.
    if (!b) return;
    // The check can finish after this component is destroyed, so the callback holds a handle and
    // not the raw pointer, and tests it before touching any member.
    engine::Handle<BeaconManager> self(this);
    b->checkAndFixDependenciesAsync().continueWithOnMainThread([self](const BeaconDependencyStatus& status) {
        BeaconManager* m = self.get();
        if (!m) return;  // the scene has moved on
        m->dependencyStatus = status;
        if (status == BeaconDependencyStatus::Available) {
            m->InitializeBeacon();
        } else {
            engine::Log::write(std::string("Could not resolve all Beacon dependencies: ") +
                               engine::sdk::dependencyStatusName(status));
        }
    });
}

void BeaconManager::InitializeBeacon() {
    DebugLog("Enabling data collection.");
    Beacon::get().setAnalyticsCollectionEnabled(true);
    DebugLog("Set user properties.");
    // Set only after a successful check. The event methods do not consult it.
    beaconInitialized = true;
}

void BeaconManager::update() {
    // The device's back button (escape on the desktop) quits, unless the scene gives it a job off the
    // phone (the level's pause, the main menu's exit dialog).
    if (engine::Input::getKeyDown(engine::KeyCode::Escape) && !BackKey::takesBackKey())
        engine::Application::quit();
}

void BeaconManager::send(const char* event, std::vector<engine::sdk::BeaconParameter> parameters) {
    // Handed over even before collection is enabled: what happens to it then is the service's affair.
    if (Beacon* b = Beacon::current()) b->logEvent(event, parameters);
}

// The mode travels as the level's name beside its number, so equal numbers in different modes stay
// apart. The overload without a mode sends the number alone.
void BeaconManager::AnalyticsLevelStart(const std::string& mode, int levelnum) {
    DebugLog("Logging a level up event.");
    send(Names::EventLevelStart,
         {{Names::ParameterLevelName, mode}, {Names::ParameterLevel, std::int64_t{levelnum}}});
}

// Completion goes out as the level-up event, while AnalyticsLevelFail uses the level-end event.
// Anyone reading the reports needs this pairing, as the log lines do not tell them apart.
void BeaconManager::AnalyticsLevelComplete(const std::string& mode, int levelnum) {
    DebugLog("Logging a level up event.");
    send(Names::EventLevelUp,
         {{Names::ParameterLevelName, mode}, {Names::ParameterLevel, std::int64_t{levelnum}}});
}

void BeaconManager::AnalyticsLevelStart(int levelnum) {
    DebugLog("Logging a level up event.");
    send(Names::EventLevelStart, {{Names::ParameterLevel, std::int64_t{levelnum}}});
}

void BeaconManager::AnalyticsLevelComplete(int levelnum) {
    DebugLog("Logging a level up event.");
    send(Names::EventLevelUp, {{Names::ParameterLevel, std::int64_t{levelnum}}});
}

void BeaconManager::AnalyticsLevelFail(int levelnum) {
    DebugLog("Logging a level up event.");
    send(Names::EventLevelEnd, {{Names::ParameterLevel, std::int64_t{levelnum}}});
}

void BeaconManager::AnalyticsProgress() {
    DebugLog("Logging a progress event.");
    send("progress", {{"percent", 0.4}});
}

void BeaconManager::AnalyticsScore(std::int64_t score) {
    DebugLog("Logging a post-score event.");
    send(Names::EventPostScore, {{Names::ParameterScore, score}});
}

void BeaconManager::AnalyticsSessionStart() {
    DebugLog("Logging a level up event.");
    send(Names::EventAppOpen, {});
}

void BeaconManager::ResetAnalyticsData() {
    DebugLog("Reset analytics data.");
    if (Beacon* b = Beacon::current()) b->resetAnalyticsData();
}

// Writes unconditionally; unlike the ads manager's log, there is no switch to silence it.
void BeaconManager::DebugLog(const std::string& s) {
    engine::Log::write(s);
}
