#pragma once
#include <memory>
#include <optional>

#include "engine/core/engine.hpp"
#include "engine/render/camera_view.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

/// Draws the frame at its end (after late update): advances the particle effects by the frame's game
/// time, gathers what the active cameras see and the UI, and hands it to the renderer. Headless runs
/// install none, so they pay nothing for drawing.
class RenderSystem : public EngineSystem {
  public:
    explicit RenderSystem(std::unique_ptr<Renderer> renderer);
    ~RenderSystem() override;

    void endFrame() override;

    Renderer& renderer() { return *renderer_; }
    /// Replaces where the cameras come from (default: the active Camera components).
    void setCameraSource(CameraSource source);
    /// Reads the next frame back once drawn; takeCapture() then returns it (top row first).
    void captureNextFrame() { captureNext_ = true; }
    std::optional<RgbaImage> takeCapture();

    /// What a frame of this size shows now: one pass per camera (the lowest depth first; a camera whose
    /// view another covers fully is left out) and the UI.
    static FrameDraw gather(glm::ivec2 size, const CameraSource& cameras);
    static LightInfo sceneLight();

  private:
    std::unique_ptr<Renderer> renderer_;
    CameraSource cameras_;
    bool captureNext_ = false;
    std::optional<RgbaImage> capture_;
};

}  // namespace engine
