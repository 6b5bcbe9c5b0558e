#include "app/systems.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/platform_system.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/immediate_gui.hpp"

namespace app {

Systems::Systems(bool headless, const DisplayOptions& display) {
    if (!headless) {
        engine::WindowOptions w;
        w.title = display.title;
        w.size = display.size;
        w.hidden = display.hidden;
        w.fullscreen = display.fullscreen;
        w.vsync = display.vsync;
        w.api = display.api;
        window_ = std::make_unique<engine::Window>(w);
        auto platform = std::make_unique<engine::PlatformSystem>(*window_);
        platform_ = platform.get();
        list_.push_back(std::move(platform));
    }
    list_.push_back(std::make_unique<engine::InputSystem>());
    list_.push_back(std::make_unique<engine::ImmediateGuiSystem>());
    // No sound device yet: the null output plays nothing and records every call, for the dump and tests.
    list_.push_back(std::make_unique<engine::AudioSystem>(std::make_unique<engine::NullAudioOutput>()));
    if (window_) {
        auto render = std::make_unique<engine::RenderSystem>(engine::makeGLRenderer(*window_));
        render_ = render.get();
        list_.push_back(std::move(render));
    }
}

Systems::~Systems() {
    // Drawing and the platform's devices go before the window and its context.
    list_.clear();
    window_.reset();
}

void Systems::install(engine::Engine& e) {
    for (auto& s : list_) e.addSystem(s.get());
}
void Systems::uninstall(engine::Engine& e) {
    for (auto& s : list_) e.removeSystem(s.get());
}

}  // namespace app
