#pragma once
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"

namespace app {

/// The engine systems a run needs (input, and in time physics, sound, drawing), in frame order.
/// Both the program and the in-process tests make theirs here, so they run the same frame.
class Systems {
public:
    explicit Systems(bool headless);
    ~Systems();
    void install(engine::Engine& e);
    void uninstall(engine::Engine& e);

private:
    std::vector<std::unique_ptr<engine::EngineSystem>> list_;
};

}  // namespace app
