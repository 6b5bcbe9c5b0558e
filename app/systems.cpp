#include "app/systems.hpp"

#include "engine/input/input_system.hpp"
#include "engine/physics/physics_world.hpp"

namespace app {

Systems::Systems(bool /*headless*/) {
    list_.push_back(std::make_unique<engine::InputSystem>());
    list_.push_back(std::make_unique<engine::PhysicsWorld>());
}
Systems::~Systems() = default;

void Systems::install(engine::Engine& e) {
    for (auto& s : list_) e.addSystem(s.get());
}
void Systems::uninstall(engine::Engine& e) {
    for (auto& s : list_) e.removeSystem(s.get());
}

}  // namespace app
