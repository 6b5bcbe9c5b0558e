#pragma once
// The OpenGL side of drawing a terrain, for the renderer's own .cpp files only (it includes the GL loader).
#include <array>
#include <atomic>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "engine/render/draw_list.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/render/terrain_detail.hpp"
#include "engine/render/terrain_patches.hpp"

namespace engine::gl {

/// Keeps a GPU copy of one terrain (a vertex buffer per patch, one index buffer per patch size holding
/// every level, the alphamap as an RGBA texture of layer weights made to sum to 1, and the pre-blended
/// colour those weights give the layers' colours) and draws it. Each frame only what TerrainUploads lists
/// goes up: rebuilt patches, and the rectangle around the rewritten alphamap blocks (both pictures).
///
/// Patches near the eye are drawn with the layers' textures (their relief fading out towards
/// kDetailDistance); the rest with the pre-blended colour alone, one texture read a pixel. Patches outside
/// the sun's shadow box are drawn by a program with no shadow lookup.
/// A ground vertex as the GPU keeps it, half a mesh vertex: the position, and the normal in ten bits an
/// axis. The texture coordinates follow from the position (the alphamap spans the terrain), so the
/// shader makes them.
struct GroundVertex {
    glm::vec3 position;
    std::uint32_t normal;
};
static_assert(sizeof(GroundVertex) == 16);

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
        /// world to the light's clip space (the shadow box)
        glm::mat4 lightViewProj{1.0f};
    };
    /// Metres from the eye beyond which the ground shows the plain blend of its layers' colours: a patch
    /// wholly farther is drawn with the pre-blended picture alone; nearer, the textures' relief fades out
    /// over the last kDetailFade metres before it, so that the two meet without a seam.
    static constexpr float kDetailDistance = 60.0f, kDetailFade = 25.0f;
    void draw(const TerrainDraw& t, const Scene& scene);
    struct AlphaPictures {
        std::vector<std::uint8_t> splat, blend;
    };
    /// What the first draw of a terrain takes longest over (the layers' picture, the alphamap's two
    /// pictures), being made on worker threads: for the layers of `detailOf`, and the alphamap of terrain
    /// `dataId` at `alphaVersion` with the layers' `colors`. A draw with other layers, or after the
    /// alphamap was written, makes its own as before.
    struct Ahead {
        std::string detailOf;
        std::future<TerrainDetail> detail;
        std::uint64_t dataId = 0;
        unsigned long long alphaVersion = 0;
        std::array<glm::vec3, 4> colors{};
        std::future<AlphaPictures> alpha;
    };
    /// Begins it (no GL call: any thread that owns the procedural textures' cache, with no renderer yet).
    static Ahead makeAhead(const TerrainData& d, const std::vector<TerrainLayer>& layers);
    /// Draws nothing with each program, its textures' kinds bound as a draw binds them, into the bound
    /// framebuffer with the depth test as the scene sets it: the driver makes the code for those states
    /// now rather than in the first frame. `vao` holds a few vertices in the mesh layout and their indices;
    /// once `stop` is set it draws no more.
    void warmUp(const std::atomic<bool>& stop) const;
    /// The next draw takes what `ahead` makes.
    void prepare(Ahead ahead) { ahead_ = std::move(ahead); }

    /// Counts since the start, for the log and tests: patches and alphamap blocks sent.
    long long patchUploads() const { return patchUploads_; }
    long long alphaBlockUploads() const { return alphaBlockUploads_; }

  private:
    void sync(const TerrainPatches& t);
    void release();
    void uploadAlpha(const TerrainData& d, int x, int z, int w, int h, bool whole);
    /// The per-texel weights made to sum to 1 (`splat`) and the colour they mix from `colors` (`blend`),
    /// RGBA each, for `n` texels of `stride` weights.
    static void blendTexels(const float* weights, size_t n, int stride, const glm::vec3* colors,
                            std::uint8_t* splat, std::uint8_t* blend);
    /// true when the layers' look changed (the pre-blended colour must be made again)
    bool syncDetail(const std::vector<TerrainLayer>& layers);

    /// One of the terrain's programs: with the layers' textures or the pre-blended colour, with shadows
    /// or without.
    struct Program {
        GLuint id = 0;
        GLint uOrigin, uUVScale, uViewProj, uSplat, uDetail, uDetailRepeat, uLayerColor, uDetailFade, uBlend, uLightDir,
            uLightColor, uAmbient, uEye, uFogColor, uFogDensity, uShadowMap, uShadowMat, uShadowOn;
    };
    static Program makeProgram(bool es, bool detail, bool shadows);
    void use(const Program& p, const TerrainDraw& t, const Scene& scene) const;
    /// [detail][shadows]
    Program programs_[2][2];
    std::uint64_t dataId_ = 0;
    TerrainUploads uploads_;
    struct GpuPatch {
        GLuint vao = 0, vbo = 0;
    };
    std::vector<GpuPatch> patches_;
    std::vector<GLuint> shapeIbos_;
    GLuint splat_ = 0;
    /// the layers' colours mixed by the alphamap's weights, texel for texel
    GLuint blend_ = 0;
    /// the layers' colours changed: the pre-blended colour is made again whole
    bool blendStale_ = false;
    /// the layers' textures as one picture (TerrainDetail), made again when the layers change
    GLuint detail_ = 0;
    std::string detailOf_;
    float detailRepeat_ = 1.0f;
    glm::vec3 detailColors_[4]{};
    std::vector<std::uint8_t> scratch_, blendScratch_;
    Ahead ahead_;
    std::vector<TerrainPatchDraw> byProgram_[2][2];
    long long patchUploads_ = 0, alphaBlockUploads_ = 0;
    bool warnedLayers_ = false;
};

}  // namespace engine::gl
