#pragma once
// The OpenGL side of drawing a terrain, for the renderer's own .cpp files only (it includes the GL loader).
#include <cstdint>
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
        /// The sun's shadows (the depth picture is bound to kShadowUnit by the caller).
        bool shadowOn = false;
        glm::mat4 shadowMat{1.0f};
        float shadowTexel = 0.0f;
    };
    void draw(const TerrainDraw& t, const Scene& scene);

    /// Counts since the start, for the log and tests: patches and alphamap blocks sent.
    long long patchUploads() const { return patchUploads_; }
    long long alphaBlockUploads() const { return alphaBlockUploads_; }

  private:
    void sync(const TerrainPatches& t);
    void release();
    void uploadAlpha(const TerrainData& d, int x, int z, int w, int h, bool whole);
    void syncDetail(const std::vector<TerrainLayer>& layers);

    GLuint program_ = 0;
    ShadowUniforms shadowU_{};
    GLint uOrigin_, uViewProj_, uSplat_, uDetail_, uDetailRepeat_, uLayerColor_, uLayers_, uLightDir_,
        uLightColor_, uAmbient_, uEye_, uFogColor_, uFogDensity_;
    std::uint64_t dataId_ = 0;
    TerrainUploads uploads_;
    struct GpuPatch {
        GLuint vao = 0, vbo = 0;
    };
    std::vector<GpuPatch> patches_;
    std::vector<GLuint> shapeIbos_;
    GLuint splat_ = 0;
    /// the layers' textures as one picture (TerrainDetail), made again when the layers change
    GLuint detail_ = 0;
    std::string detailOf_;
    float detailRepeat_ = 1.0f;
    glm::vec3 detailColors_[4]{};
    std::vector<std::uint8_t> scratch_;
    std::vector<MeshVertex> vertexScratch_;
    long long patchUploads_ = 0, alphaBlockUploads_ = 0;
    bool warnedLayers_ = false;
};

}  // namespace engine::gl
