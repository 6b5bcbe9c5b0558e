#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/platform/window.hpp"

namespace engine {
class RenderSystem;
class PlatformSystem;
}  // namespace engine

namespace engine::sdk {
class LocalBeacon;
class LocalMediary;
class LocalReview;
}  // namespace engine::sdk

namespace app {

/// How the game's window is opened (runs with a window only).
struct DisplayOptions {
    std::string title = "Delvecraft";
    /// screen coordinates
    glm::ivec2 size{1280, 720};
    /// drawn off screen and never shown (screenshots)
    bool hidden = false;
    bool fullscreen = false;
    bool vsync = true;
    engine::GraphicsApi api = engine::GraphicsApi::Auto;
    /// plays through the sound device (screenshots need none)
    bool sound = true;
};

/// The engine systems a run needs, in frame order: with a window the platform's events first, then
/// input, the immediate-mode labels, sound (with a window through the sound device when one opens, else
/// the null output), the ad network, and drawing last; and the stand-ins for the
/// outside services (ad network, analytics, store review), which are installed for the game to reach.
/// Headless runs have no window, no platform events and no renderer, so they draw nothing and pay nothing
/// for it. Both the program and the in-process tests make theirs here, so they run the same frame.
class Systems {
public:
    /// dataDir is the user's data folder (where the analytics stand-in writes); empty keeps nothing.
    /// Opening the window can fail: engine::WindowError (no display), std::runtime_error (no usable GL).
    /// `devicesOpen` runs once the display is connected and the sound device open, before the window and
    /// its GL context open and before the renderer is made (those take a while): from there on nothing
    /// forks a helper process, so work can go to worker threads.
    explicit Systems(bool headless, const std::filesystem::path& dataDir = {}, const DisplayOptions& display = {},
                     const std::function<void()>& devicesOpen = {});
    ~Systems();
    void install(engine::Engine& e);
    void uninstall(engine::Engine& e);

    /// nullptr when headless
    engine::Window* window() { return window_.get(); }
    engine::RenderSystem* render() { return render_; }
    engine::PlatformSystem* platform() { return platform_; }

private:
    // The window outlives the systems that draw to it and read its events.
    std::unique_ptr<engine::Window> window_;
    std::vector<std::unique_ptr<engine::EngineSystem>> list_;
    engine::RenderSystem* render_ = nullptr;      // owned by list_
    engine::PlatformSystem* platform_ = nullptr;  // owned by list_
    engine::sdk::LocalMediary* mediary_ = nullptr;  // owned by list_
    std::unique_ptr<engine::sdk::LocalBeacon> beacon_;
    std::unique_ptr<engine::sdk::LocalReview> review_;
};

}  // namespace app
