#include "engine/render/gl_terrain.hpp"

#include <algorithm>
#include <array>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.hpp"
#include "engine/render/gl_shaders.hpp"
#include "engine/render/terrain_detail.hpp"

namespace engine::gl {
namespace {
constexpr int kMaxLayers = 4;
/// Layers the terrain does not describe: earth, dug earth, gravel, grass.
const std::array<glm::vec3, kMaxLayers> kDefaultLayerColors = {
    glm::vec3{0.63f, 0.55f, 0.42f}, glm::vec3{0.42f, 0.31f, 0.21f}, glm::vec3{0.55f, 0.55f, 0.52f},
    glm::vec3{0.35f, 0.5f, 0.25f}};
}  // namespace

TerrainRenderer::TerrainRenderer(bool es) {
    program_ = buildProgram(es, "terrain", kTerrainVertex, kTerrainFragment);
    auto u = [this](const char* n) { return glGetUniformLocation(program_, n); };
    uOrigin_ = u("uOrigin");
    uViewProj_ = u("uViewProj");
    uSplat_ = u("uSplat");
    uDetail_ = u("uDetail");
    uDetailRepeat_ = u("uDetailRepeat");
    uLayerColor_ = u("uLayerColor");
    uLayers_ = u("uLayers");
    uLightDir_ = u("uLightDir");
    uLightColor_ = u("uLightColor");
    uAmbient_ = u("uAmbient");
    uEye_ = u("uEye");
    uFogColor_ = u("uFogColor");
    uFogDensity_ = u("uFogDensity");
    shadowU_ = ShadowUniforms::of(program_);
}

TerrainRenderer::~TerrainRenderer() {
    release();
    if (detail_) glDeleteTextures(1, &detail_);
    glDeleteProgram(program_);
}

void TerrainRenderer::release() {
    for (GpuPatch& p : patches_) {
        glDeleteBuffers(1, &p.vbo);
        glDeleteVertexArrays(1, &p.vao);
    }
    patches_.clear();
    if (!shapeIbos_.empty()) glDeleteBuffers(static_cast<GLsizei>(shapeIbos_.size()), shapeIbos_.data());
    shapeIbos_.clear();
    if (splat_) glDeleteTextures(1, &splat_);
    splat_ = 0;
    uploads_.reset();
}

void TerrainRenderer::uploadAlpha(const TerrainData& d, int x, int z, int w, int h, bool whole) {
    const int layers = std::min(d.alphamapLayers(), kMaxLayers);
    std::vector<float> weights;
    d.getAlphamaps(x, z, w, h, weights);
    scratch_.assign(static_cast<size_t>(w) * h * 4, 0);
    const size_t stride = static_cast<size_t>(d.alphamapLayers());
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
        for (int k = 0; k < layers; ++k)
            scratch_[i * 4 + k] =
                static_cast<std::uint8_t>(std::clamp(weights[i * stride + k], 0.0f, 1.0f) * 255.0f + 0.5f);
    glBindTexture(GL_TEXTURE_2D, splat_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (whole)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, z, w, h, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
}

void TerrainRenderer::sync(const TerrainPatches& t) {
    const TerrainData& d = t.data();
    if (d.id() != dataId_) {
        release();
        dataId_ = d.id();
        patches_.resize(t.patches().size());
        shapeIbos_.resize(t.shapes().size());
        glGenBuffers(static_cast<GLsizei>(shapeIbos_.size()), shapeIbos_.data());
        for (size_t i = 0; i < shapeIbos_.size(); ++i) {
            const auto& idx = t.shapes()[i].indices;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shapeIbos_[i]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                         idx.data(), GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glGenTextures(1, &splat_);
        glBindTexture(GL_TEXTURE_2D, splat_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (d.alphamapLayers() > kMaxLayers && !warnedLayers_) {
            warnedLayers_ = true;
            Log::write("terrain: " + std::to_string(d.alphamapLayers()) + " alphamap layers; the first " +
                       std::to_string(kMaxLayers) + " are drawn");
        }
    }
    const TerrainUploads::Plan plan = uploads_.plan(t);
    for (int i : plan.patches) {
        const TerrainPatches::Patch& p = t.patches()[static_cast<size_t>(i)];
        GpuPatch& g = patches_[static_cast<size_t>(i)];
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            meshVertexLayout();
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shapeIbos_[static_cast<size_t>(p.shape)]);
            glBindVertexArray(0);
        }
        // Made from the heights for the upload; the buffer is the only copy kept.
        t.vertices(i, vertexScratch_);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexScratch_.size() * sizeof(MeshVertex)),
                     vertexScratch_.data(), GL_STATIC_DRAW);
        ++patchUploads_;
    }
    if (plan.wholeAlphamap) {
        uploadAlpha(d, 0, 0, d.alphamapWidth(), d.alphamapHeight(), true);
    } else if (!plan.alphaBlocks.empty()) {
        // A brush stroke's blocks lie together: they go up as the one rectangle around them.
        glm::ivec2 lo = plan.alphaBlocks.front(), hi = lo;
        for (const glm::ivec2& blk : plan.alphaBlocks) {
            lo = glm::min(lo, blk);
            hi = glm::max(hi, blk);
        }
        const int b = TerrainData::kChangeBlock;
        const int x = lo.x * b, z = lo.y * b;
        uploadAlpha(d, x, z, std::min((hi.x + 1) * b, d.alphamapWidth()) - x,
                    std::min((hi.y + 1) * b, d.alphamapHeight()) - z, false);
        alphaBlockUploads_ += static_cast<long long>(plan.alphaBlocks.size());
    }
}

void TerrainRenderer::syncDetail(const std::vector<TerrainLayer>& layers) {
    const std::string sig = TerrainDetail::signature(layers);
    if (detail_ && sig == detailOf_) return;
    const TerrainDetail d = TerrainDetail::make(layers, kDefaultLayerColors);
    if (!detail_) glGenTextures(1, &detail_);
    glBindTexture(GL_TEXTURE_2D, detail_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, d.picture.width, d.picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 d.picture.pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // One level of the pyramid a pixel: the ground fills most of the screen, and a blend between two levels
    // doubles what each of its pixels reads.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    detailOf_ = sig;
    detailRepeat_ = 1.0f / d.tileSize;
    for (int k = 0; k < kMaxLayers; ++k) detailColors_[k] = d.colors[static_cast<size_t>(k)];
}

void TerrainRenderer::draw(const TerrainDraw& t, const Scene& scene) {
    if (!t.patches) return;
    sync(*t.patches);
    if (t.visible.empty()) return;
    glUseProgram(program_);
    glUniform3fv(uOrigin_, 1, glm::value_ptr(t.origin));
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(scene.viewProj));
    glUniform3fv(uLightDir_, 1, glm::value_ptr(scene.light.direction));
    glUniform3fv(uLightColor_, 1, glm::value_ptr(scene.light.color));
    glUniform3fv(uAmbient_, 1, glm::value_ptr(scene.light.ambient));
    glUniform3fv(uEye_, 1, glm::value_ptr(scene.eye));
    glUniform3fv(uFogColor_, 1, glm::value_ptr(scene.fog));
    glUniform1f(uFogDensity_, scene.fogDensity);
    shadowU_.set(scene.shadowOn, scene.shadowMat, scene.shadowTexel);
    const int layers = std::clamp(t.patches->data().alphamapLayers(), 1, kMaxLayers);
    glUniform1i(uLayers_, layers);
    syncDetail(t.layers);
    glm::vec4 colors[kMaxLayers];
    for (int k = 0; k < kMaxLayers; ++k) colors[k] = glm::vec4(detailColors_[k], 1.0f);
    glUniform4fv(uLayerColor_, kMaxLayers, glm::value_ptr(colors[0]));
    glUniform1f(uDetailRepeat_, detailRepeat_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, detail_);
    glUniform1i(uDetail_, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, splat_);
    glUniform1i(uSplat_, 0);
    const auto& shapes = t.patches->shapes();
    for (const TerrainPatchDraw& pd : t.visible) {
        const TerrainPatches::Patch& p = t.patches->patches()[static_cast<size_t>(pd.patch)];
        const TerrainPatches::Shape& s = shapes[static_cast<size_t>(p.shape)];
        glBindVertexArray(patches_[static_cast<size_t>(pd.patch)].vao);
        glDrawElements(
            GL_TRIANGLES, s.count[pd.level], GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<size_t>(s.first[pd.level]) * sizeof(std::uint32_t)));
    }
    glBindVertexArray(0);
}

}  // namespace engine::gl
