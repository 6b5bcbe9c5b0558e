#include "app/systems.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/audio/sdl_audio_output.hpp"
#include "engine/input/input_system.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/platform_system.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/immediate_gui.hpp"
#include "engine/sdk/local_beacon.hpp"
#include "engine/sdk/local_mediary.hpp"
#include "engine/sdk/local_review.hpp"

namespace app {

Systems::Systems(bool headless, const std::filesystem::path& dataDir, const DisplayOptions& display,
                 const std::function<void()>& devicesOpen) {
    // The display's connection and the sound device first: either may start a helper process, which
    // must happen before any worker thread runs (`devicesOpen` starts them). The window and its GL context,
    // the longer part, open while they run.
    if (!headless) engine::Window::connectDisplay();
    // Headless runs (and screenshots) play nothing: the null output only records the calls, for the dump
    // and tests. A window plays through the sound device, or says in the log that there is none.
    std::unique_ptr<engine::AudioOutput> sound;
    if (!headless && display.sound) sound = engine::openSoundOutput();
    else sound = std::make_unique<engine::NullAudioOutput>();
    if (devicesOpen) devicesOpen();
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
    list_.push_back(std::make_unique<engine::PhysicsWorld>());
    list_.push_back(std::make_unique<engine::ImmediateGuiSystem>());
    list_.push_back(std::make_unique<engine::AudioSystem>(std::move(sound)));
    auto mediary = std::make_unique<engine::sdk::LocalMediary>(headless);
    mediary_ = mediary.get();
    list_.push_back(std::move(mediary));
    beacon_ = std::make_unique<engine::sdk::LocalBeacon>(dataDir.empty() ? dataDir : dataDir / "analytics.jsonl");
    review_ = std::make_unique<engine::sdk::LocalReview>(headless);
    // Drawn last, after everything else in the frame has moved.
    if (window_) {
        auto render = std::make_unique<engine::RenderSystem>(engine::makeGLRendererAhead(*window_));
        render_ = render.get();
        list_.push_back(std::move(render));
    }
}

Systems::~Systems() {
    if (engine::sdk::Mediary::current() == mediary_) engine::sdk::Mediary::use(nullptr);
    if (engine::sdk::Beacon::current() == beacon_.get()) engine::sdk::Beacon::use(nullptr);
    if (engine::sdk::InAppReview::current() == review_.get()) engine::sdk::InAppReview::use(nullptr);
    // Drawing and the platform's devices go before the window and its context.
    list_.clear();
    window_.reset();
}

void Systems::install(engine::Engine& e) {
    for (auto& s : list_)
        e.addSystem(s.get());
    engine::sdk::Mediary::use(mediary_);
    engine::sdk::Beacon::use(beacon_.get());
    engine::sdk::InAppReview::use(review_.get());
}

void Systems::uninstall(engine::Engine& e) {
    for (auto& s : list_)
        e.removeSystem(s.get());
}

}  // namespace app
