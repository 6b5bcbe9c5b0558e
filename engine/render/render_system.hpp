#pragma once
#include <memory>
#include <optional>

#include "engine/core/engine.hpp"
#include "engine/render/camera_view.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/terrain_patches.hpp"

namespace engine {

/// What drawing the scene's terrain keeps from frame to frame: the active terrain's patches, brought up
/// to date with its edits once a frame.
class TerrainCache {
  public:
    /// The active terrain's patches, refreshed; nullptr when no terrain is active (what was kept goes).
    TerrainPatches* current();
    /// Patches rebuilt by the last current() (edits since the frame before).
    int lastRebuilt() const { return lastRebuilt_; }

  private:
    std::unique_ptr<TerrainPatches> patches_;
    int lastRebuilt_ = 0;
};

/// Draws the frame at its end (after late update): advances the particle effects by the frame's game
/// time, gathers what the active cameras see and the UI, and hands it to the renderer. Headless runs
/// install none, so they pay nothing for drawing.
class RenderSystem : public EngineSystem {
  public:
    explicit RenderSystem(std::unique_ptr<Renderer> renderer);
    ~RenderSystem() override;

    void endFrame() override;
    void sceneLoaded() override;

    Renderer& renderer() { return *renderer_; }
    /// Replaces where the cameras come from (default: the active Camera components).
    void setCameraSource(CameraSource source);
    /// Whether frames are drawn (on by default). Off, frames run without drawing, as fast as headless ones,
    /// but the effects still move on; a frame to be read back is drawn all the same.
    void setDrawing(bool on) { drawing_ = on; }
    bool drawing() const { return drawing_; }
    /// Reads the next frame back once drawn; takeCapture() then returns it (top row first).
    void captureNextFrame() { captureNext_ = true; }
    std::optional<RgbaImage> takeCapture();

    /// What a frame of this size shows now: the off-screen views the UI shows (maps), one pass per camera
    /// (the lowest depth first; a camera whose view another covers fully is left out) and the UI. The
    /// terrain is drawn when a cache is given for it. A picture the UI shows that `kept` still holds as it
    /// is (Renderer::holdsPicture) is not gathered again.
    static FrameDraw gather(glm::ivec2 size, const CameraSource& cameras, TerrainCache* terrain = nullptr,
                            const Renderer* kept = nullptr);
    /// What one camera sees, for a picture `screenHeight` pixels high (the terrain's detail follows it).
    static ScenePass gatherPass(const CameraView& view, const LightInfo& light, float screenHeight,
                                TerrainPatches* terrain);
    static LightInfo sceneLight();
    /// Whether a surface of this material is drawn blended, after the opaque ones: a colour not fully
    /// opaque or a texture with see-through parts.
    static bool seeThrough(const Material& m);
    /// The light's box for a camera's shadows: `view.shadowDistance` metres ahead of the camera, seen along
    /// the light, its centre held to whole texels so that the shadows keep still while the camera moves.
    /// Casters are not gathered here.
    static ShadowDraw shadowFor(const CameraView& view, const LightInfo& light, int size = kShadowMapSize);
    /// pixels on a side of the shadows' depth picture
    static constexpr int kShadowMapSize = 1024;
    /// Pixels the terrain's coarser levels may stray from its heights on screen. Three hardly shows (a hill's
    /// outline a few pixels off, far away) and takes an eighth off the ground's cost under a software
    /// renderer, whose cost grows with the number of small triangles.
    static constexpr float kTerrainPixelError = 3.0f;
    /// A mesh whose bounding sphere shows smaller than this many pixels across is not drawn.
    static constexpr float kSmallestPixels = 1.5f;
    /// A mesh whose bounding sphere spans fewer texels of the shadows' depth picture casts no shadow.
    static constexpr float kSmallestTexels = 3.0f;
    TerrainCache& terrainCache() { return terrain_; }

  private:
    std::unique_ptr<Renderer> renderer_;
    CameraSource cameras_;
    TerrainCache terrain_;
    bool captureNext_ = false;
    bool drawing_ = true;
    /// the log has the renderer's line (written after the first frame: the renderer may be built meanwhile)
    bool described_ = false;
    std::optional<RgbaImage> capture_;
};

}  // namespace engine
