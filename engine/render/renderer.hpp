#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/draw_list.hpp"
#include "engine/render/procedural_textures.hpp"
#include "engine/terrain/terrain.hpp"

namespace engine {

class Surface;

/// Draws a frame's draw lists. The OpenGL renderer draws to a window; the null renderer draws nothing
/// (tests of what would be drawn, windowless runs that still want the lists).
class Renderer {
  public:
    virtual ~Renderer() = default;
    /// pixels
    virtual glm::ivec2 screenSize() const = 0;
    virtual void draw(const FrameDraw& frame) = 0;
    /// The last frame drawn with `capture` set, top row first; false when there is none.
    virtual bool readCapture(RgbaImage& out) = 0;
    /// Shows the frame drawn.
    virtual void present() = 0;
    /// A line about the graphics in use, for the log ("OpenGL 4.5 (Core Profile) Mesa ... / llvmpipe").
    virtual std::string describe() const = 0;
    /// Whether the last frame drew (or kept) the picture of this key at this version and size, so that the
    /// next frame may show it again without drawing it (TargetPass::kept).
    virtual bool holdsPicture(std::uint64_t key, std::uint64_t version, glm::ivec2 size) const {
        (void)key, (void)version, (void)size;
        return false;
    }
    /// A scene with this terrain was loaded: what its first draw needs may be begun ahead.
    virtual void prepareTerrain(const TerrainData& data, const std::vector<TerrainLayer>& layers) {
        (void)data, (void)layers;
    }
};

class NullRenderer : public Renderer {
  public:
    explicit NullRenderer(glm::ivec2 size = {1920, 1080}) : size_(size) {}
    glm::ivec2 screenSize() const override { return size_; }
    void draw(const FrameDraw& frame) override {
        ++frames_;
        lastQuads_ = frame.ui.size();
    }
    bool readCapture(RgbaImage&) override { return false; }
    void present() override {}
    std::string describe() const override { return "no graphics"; }
    long long frames() const { return frames_; }
    size_t lastQuadCount() const { return lastQuads_; }

  private:
    glm::ivec2 size_;
    long long frames_ = 0;
    size_t lastQuads_ = 0;
};

/// The OpenGL 3.3 core / OpenGL ES 3.0 renderer, on the surface's current context. Throws
/// std::runtime_error when the context cannot run it (missing functions, shaders that do not build).
std::unique_ptr<Renderer> makeGLRenderer(Surface& surface);
/// The same renderer, built on a worker thread that holds the context meanwhile (the driver compiles its
/// programs there while the caller goes on, loading a scene, say); the first call on it waits for that and
/// takes the context back. Until then the caller's thread makes no GL call. Built at once where there are
/// no threads.
std::unique_ptr<Renderer> makeGLRendererAhead(Surface& surface);

}  // namespace engine
