#include "app/systems.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/immediate_gui.hpp"

namespace app {

Systems::Systems(bool /*headless*/) {
    list_.push_back(std::make_unique<engine::InputSystem>());
    list_.push_back(std::make_unique<engine::ImmediateGuiSystem>());
    // No sound device yet: the null output plays nothing and records every call, for the dump and tests.
    list_.push_back(std::make_unique<engine::AudioSystem>(std::make_unique<engine::NullAudioOutput>()));
}
Systems::~Systems() = default;

void Systems::install(engine::Engine& e) {
    for (auto& s : list_) e.addSystem(s.get());
}
void Systems::uninstall(engine::Engine& e) {
    for (auto& s : list_) e.removeSystem(s.get());
}

}  // namespace app
