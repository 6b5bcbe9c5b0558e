#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// Sends the game's analytics events. (Placeholder: the calls are accepted and do nothing yet.)
class BeaconManager : public engine::Component {
    DELVECRAFT_COMPONENT(BeaconManager)
public:
    static inline BeaconManager* instance = nullptr;

    void awake() override { instance = this; }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }

    void AnalyticsLevelStart(const std::string& mode, int levelnum) { (void)mode, (void)levelnum; }
    void AnalyticsLevelComplete(const std::string& mode, int levelnum) { (void)mode, (void)levelnum; }

    static void reflect(engine::Reflector<BeaconManager>&) {}
};
