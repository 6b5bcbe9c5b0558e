#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"

namespace engine::sdk {
class LocalBeacon;
class LocalMediary;
class LocalReview;
}  // namespace engine::sdk

namespace app {

/// The engine systems a run needs (input, and in time physics, sound, drawing), in frame order, and the
/// stand-ins for the outside services (ad network, analytics, store review), which are installed for
/// the game to reach. Both the program and the in-process tests make theirs here, so they run the same
/// frame.
class Systems {
  public:
    /// dataDir is the user's data folder (where the analytics stand-in writes); empty keeps nothing.
    explicit Systems(bool headless, const std::filesystem::path& dataDir = {});
    ~Systems();
    void install(engine::Engine& e);
    void uninstall(engine::Engine& e);

  private:
    std::vector<std::unique_ptr<engine::EngineSystem>> list_;
    engine::sdk::LocalMediary* mediary_ = nullptr;  // owned by list_
    std::unique_ptr<engine::sdk::LocalBeacon> beacon_;
    std::unique_ptr<engine::sdk::LocalReview> review_;
};

}  // namespace app
