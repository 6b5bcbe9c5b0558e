#pragma once
// The OpenGL side of drawing a terrain, for the renderer's own .cpp files only (it includes the GL loader).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/draw_list.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/render/terrain_patches.hpp"

namespace engine::gl {

/// Keeps a GPU copy of one terrain (a vertex buffer per patch, one index buffer per patch size holding
/// every level, the alphamap as an RGBA texture of layer weights) and draws it. Each frame only what
/// TerrainUploads lists goes up: rebuilt patches, and the rectangle around the rewritten alphamap blocks.
class TerrainRenderer {
  public:
    explicit TerrainRenderer(bool es);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    struct Scene {
        glm::mat4 viewProj{1.0f};
        LightInfo light;
        glm::vec3 eye{0.0f};
        glm::vec3 fog{0.0f};
        float fogDensity = 0.0f;
    };
    /// `texture` gives a named texture made in code (white for an empty name).
    void draw(const TerrainDraw& t, const Scene& scene, const std::function<GLuint(const std::string&)>& texture);

    /// Counts since the start, for the log and tests: patches and alphamap blocks sent.
    long long patchUploads() const { return patchUploads_; }
    long long alphaBlockUploads() const { return alphaBlockUploads_; }

  private:
    void sync(const TerrainPatches& t);
    void release();
    void uploadAlpha(const TerrainData& d, int x, int z, int w, int h, bool whole);

    GLuint program_ = 0;
    GLint uOrigin_, uViewProj_, uSplat_, uLayer_[4], uLayerColor_, uLayerRepeat_, uLayers_, uLightDir_,
        uLightColor_, uAmbient_, uEye_, uFogColor_, uFogDensity_;
    std::uint64_t dataId_ = 0;
    TerrainUploads uploads_;
    struct GpuPatch {
        GLuint vao = 0, vbo = 0;
    };
    std::vector<GpuPatch> patches_;
    std::vector<GLuint> shapeIbos_;
    GLuint splat_ = 0;
    std::vector<std::uint8_t> scratch_;
    std::vector<MeshVertex> vertexScratch_;
    long long patchUploads_ = 0, alphaBlockUploads_ = 0;
    bool warnedLayers_ = false;
};

}  // namespace engine::gl
