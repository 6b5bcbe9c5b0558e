#pragma once
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/platform/input_router.hpp"

namespace engine {

class Window;

/// The platform's events at the start of each frame: quitting, focus and the app going to the background
/// (to the engine's focus hooks), resizing (the canvases' screen size), F11 (full screen), and the
/// player's keyboard, mouse, fingers, game pads and accelerometer (through an InputRouter). Install it
/// before the input system, so this frame's presses show in this frame.
class PlatformSystem : public EngineSystem {
  public:
    explicit PlatformSystem(Window& window);
    ~PlatformSystem() override;

    void beginFrame() override;
    InputRouter& router() { return router_; }

  private:
    struct Impl;
    void handle(const void* event);
    void focus(bool focused);
    void screenChanged();

    Window& window_;
    InputRouter router_;
    std::unique_ptr<Impl> impl_;
    bool focused_ = true;
};

}  // namespace engine
