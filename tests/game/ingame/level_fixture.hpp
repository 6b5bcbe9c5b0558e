#pragma once
#include <string>

#include "engine/core/engine.hpp"
#include "engine/sdk/local_mediary.hpp"
#include "game/ingame/ui_manager.hpp"
#include "tests/support/test_env.hpp"

namespace testing_support {

/// The real level scene set up for one level, past its first frame (the objective dialog open).
struct LevelScene {
    static constexpr int kBuildIndex = 5;
    TestEnv env;
    /// vehicle: the garage's choice, for free mode (31)
    explicit LevelScene(int level, int unlocked = -1, int vehicle = -1) {
        env.store().setInt("levelno", level);
        if (unlocked >= 0) env.store().setInt("unlocklevelno", unlocked);
        if (vehicle >= 0) env.store().setInt("vehicle", vehicle);
        env.loadScene(kBuildIndex);
        // The start-up's app-open ad would cover the game a few seconds in (a level loaded straight, with
        // no start-up screen before it), and the game takes no input under it.
        if (auto* network = engine::sdk::LocalMediary::active())
            network->setLoadOutcome(engine::sdk::AdFormat::AppOpen, engine::sdk::AdLoadOutcome::NoFill);
        env.frames(1);
    }
    UIManager& ui() { return *UIManager::instance; }
    engine::GameObject* find(const std::string& path) { return env.find(path); }
    bool shown(const std::string& path) { return env.find(path)->activeInHierarchy(); }
    /// As when the player closes the objective dialog: game time runs again.
    void play() { ui().SetObjectDialoge(false, ""); }
};

}  // namespace testing_support
