/*
 * Draws the ground with OpenGL: draw() brings the GPU's copies up to date, sorts the visible
 * patches by shader variant and issues one indexed draw for each. Layer textures come first,
 * because their mean colours are baked into the pre-blended picture; patch vertices and alphamap
 * texels follow, as far as the upload plan asks for them. Index buffers are shared between patches
 * of one shape, while each patch has a vertex array and vertex buffer of its own. Pictures can be
 * made ahead on other threads, and are used only if they still match. All GL calls stay on the
 * calling thread.
 */
#include "engine/render/gl_terrain.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <atomic>
#include <future>
#include <thread>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.hpp"
#include "engine/render/frustum.hpp"
#include "engine/render/gl_shaders.hpp"
#include "engine/render/terrain_detail.hpp"

namespace engine::gl {
namespace {

// Packs a normal as three signed ten-bit fields, x lowest, the layout of GL_INT_2_10_10_10_REV;
// the top two bits stay 0. Straight up, (0, 1, 0), gives 511 << 10 = 0x7fc00.
std::uint32_t packNormal(const glm::vec3& n) {
    auto axis = [](float v) {
        // Rounded half away from zero, as lround does, without its call.
        const float s = std::clamp(v, -1.0f, 1.0f) * 511.0f;
        // The cast cuts towards zero, so the half takes the value's sign: -255.5 becomes -256, as
        // 255.5 becomes 256.
        const int q = static_cast<int>(s + (s < 0.0f ? -0.5f : 0.5f));
        // The mask drops the sign bits above the field, which would otherwise overwrite the
        // neighbouring axes: -511 becomes 0x201.
        return static_cast<std::uint32_t>(q) & 0x3ffu;
    };
    return axis(n.x) | axis(n.y) << 10 | axis(n.z) << 20;
}

/// Patch `i`'s vertices as the GPU takes them, made from the heights now.
void groundVertices(const TerrainPatches& t, int i, std::vector<MeshVertex>& scratch, std::vector<GroundVertex>& out) {
    t.vertices(i, scratch);
    out.resize(scratch.size());
    for (size_t k = 0; k < scratch.size(); ++k)
        out[k] = {scratch[k].position, packNormal(scratch[k].normal)};
}

/// The vertices of `n` patches from `due`, into out[0..n): on several threads when there are many (the
/// first frame makes every patch), as each patch reads the heights only.
void groundVertices(const TerrainPatches& t, const int* due, size_t n, std::vector<std::vector<GroundVertex>>& out) {
    // Sized before any helper starts: the workers then write to separate elements and the outer
    // vector never moves under them.
    out.resize(n);
    std::atomic<size_t> next{0};
    auto work = [&] {
        std::vector<MeshVertex> scratch;
        // The atomic increment hands out each index once, so no two workers make the same patch,
        // and out[k] matches due[k] whichever thread made it.
        for (size_t k; (k = next++) < n;)
            groundVertices(t, due[k], scratch, out[k]);
    };
    // Declared after `next`, so destroyed before it: should work() throw below, the futures'
    // destructors still wait for the helpers, which hold references to this frame.
    std::vector<std::future<void>> helpers;
#ifndef __EMSCRIPTEN__
    // One thread for each eight patches or so, at most 8 and at most the cores: 7 patches give 1,
    // so no helper is started, and 64 would give 9 but are held to 8. hardware_concurrency() may
    // return 0, hence the lower bound.
    const size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, n / 8 + 1});
    for (size_t h = 1; h < threads; ++h)
        helpers.push_back(std::async(std::launch::async, work));
#endif
    // The calling thread takes its share too, and get() then waits for the helpers and passes on
    // any exception of theirs.
    work();
    for (auto& h : helpers) h.get();
}

/// The attributes of GroundVertex in the bound vertex array: 0 the position, 1 the normal.
void groundVertexLayout() {
    // The vertex buffer has to be bound before this is called, as glVertexAttribPointer records
    // the buffer bound at that moment.
    const auto stride = static_cast<GLsizei>(sizeof(GroundVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(GroundVertex, position)));
    glEnableVertexAttribArray(1);
    // The packed type must be declared with four components; the shader's vec3 takes the first
    // three. GL_TRUE scales the integers back to -1..1.
    glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(GroundVertex, normal)));
}
// One layer for each channel of an RGBA texel; the shader's uLayerColor array has the same length.
constexpr int kMaxLayers = 4;
/// Layers the terrain does not describe: earth, dug earth, gravel, grass.
const std::array<glm::vec3, kMaxLayers> kDefaultLayerColors = {
    glm::vec3{0.63f, 0.55f, 0.42f}, glm::vec3{0.42f, 0.31f, 0.21f}, glm::vec3{0.55f, 0.55f, 0.52f},
    glm::vec3{0.35f, 0.5f, 0.25f}};
}  // namespace

// Builds one variant of the terrain shader. Both stages get the same defines, as a varying the
// fragment stage reads must be written by the vertex stage.
TerrainRenderer::Program TerrainRenderer::makeProgram(bool es, bool detail, bool shadows) {
    std::string defines;
    if (detail) defines += "#define TERRAIN_DETAIL\n";
    if (shadows) defines += "#define TERRAIN_SHADOWS\n";
    const std::string vs = defines + kTerrainVertex, fs = defines + kTerrainFragment;
    Program p;
    p.id = buildProgram(es, "terrain", vs.c_str(), fs.c_str());
    // A uniform the variant does not have gets location -1. use() and warmUp() tell the variants
    // apart by that, and glUniform calls ignore it.
    auto u = [&p](const char* n) { return glGetUniformLocation(p.id, n); };
    p.uOrigin = u("uOrigin");
    p.uUVScale = u("uUVScale");
    p.uViewProj = u("uViewProj");
    p.uSplat = u("uSplat");
    p.uDetail = u("uDetail");
    p.uDetailRepeat = u("uDetailRepeat");
    p.uLayerColor = u("uLayerColor");
    p.uDetailFade = u("uDetailFade");
    p.uBlend = u("uBlend");
    p.uLightDir = u("uLightDir");
    p.uLightColor = u("uLightColor");
    p.uAmbient = u("uAmbient");
    p.uEye = u("uEye");
    p.uFogColor = u("uFogColor");
    p.uFogDensity = u("uFogDensity");
    p.uShadowMap = u("uShadowMap");
    p.uShadowMat = u("uShadowMat");
    p.uShadowOn = u("uShadowOn");
    return p;
}

TerrainRenderer::TerrainRenderer(bool es) {
    // The first index is the detail, the second the shadows; draw() picks programs in the same
    // order.
    for (int detail = 0; detail < 2; ++detail)
        for (int shadows = 0; shadows < 2; ++shadows)
            programs_[detail][shadows] = makeProgram(es, detail != 0, shadows != 0);
}

TerrainRenderer::~TerrainRenderer() {
    release();
    // Not part of release(): the detail picture belongs to the layers, and outlives a change of
    // terrain data.
    if (detail_) glDeleteTextures(1, &detail_);
    for (auto& row : programs_)
        for (Program& p : row)
            glDeleteProgram(p.id);
}

// Drops whatever was made for one terrain's data. Patches never uploaded still have names of 0,
// which the glDelete calls ignore.
void TerrainRenderer::release() {
    for (GpuPatch& p : patches_) {
        glDeleteBuffers(1, &p.vbo);
        glDeleteVertexArrays(1, &p.vao);
    }
    patches_.clear();
    if (!shapeIbos_.empty()) glDeleteBuffers(static_cast<GLsizei>(shapeIbos_.size()), shapeIbos_.data());
    shapeIbos_.clear();
    if (splat_) glDeleteTextures(1, &splat_);
    if (blend_) glDeleteTextures(1, &blend_);
    splat_ = blend_ = 0;
    uploads_.reset();
}

// Turns `n` texels of `stride` interleaved weights into the two RGBA pictures. Layers past the
// fourth are left out before the sum is made. Weights 0.5 and 1 sum to 1.5 and become 1/3 and 2/3,
// stored as 85 and 170. It also runs on a worker thread, so it touches nothing but its arguments.
void TerrainRenderer::blendTexels(const float* weights, size_t n, int stride, const glm::vec3* colors,
                                  std::uint8_t* splat, std::uint8_t* blend) {
    const int layers = std::min(stride, kMaxLayers);
    for (size_t i = 0; i < n; ++i) {
        // Made to sum to 1 here, so the shader need not: ground painted with no layer at all shows the first.
        float wk[kMaxLayers] = {0.0f, 0.0f, 0.0f, 0.0f};
        float sum = 0.0f;
        for (int k = 0; k < layers; ++k)
            sum += wk[k] = std::clamp(weights[i * static_cast<size_t>(stride) + k], 0.0f, 1.0f);
        // Below the threshold the other weights keep their tiny values, but at no more than 0.001
        // they round to 0 in the bytes.
        if (sum > 0.001f)
            for (float& v : wk) v /= sum;
        else
            wk[0] = 1.0f;
        glm::vec3 c(0.0f);
        for (int k = 0; k < kMaxLayers; ++k) {
            splat[i * 4 + k] = static_cast<std::uint8_t>(wk[k] * 255.0f + 0.5f);
            c += wk[k] * colors[k];
        }
        // The fourth byte is not written: callers fill the blend picture with 255 beforehand.
        for (int j = 0; j < 3; ++j)
            blend[i * 4 + j] = static_cast<std::uint8_t>(std::clamp(c[j], 0.0f, 1.0f) * 255.0f + 0.5f);
    }
}

// Starts the layers' detail picture and the whole alphamap's pictures on other threads, and
// returns them with what identifies their sources. Under Emscripten the result is empty, its
// futures invalid, and the first draw makes both itself.
TerrainRenderer::Ahead TerrainRenderer::makeAhead(const TerrainData& d, const std::vector<TerrainLayer>& layers) {
    Ahead ahead_;
#ifndef __EMSCRIPTEN__
    // The textures are looked up here: their cache belongs to this thread. The alphamap is copied, as a
    // brush or a level's set-up may write it before the first draw.
    const TerrainDetail::Textures textures = TerrainDetail::texturesOf(layers);
    // syncDetail() compares this with the signature of the layers it is given, and takes the
    // picture only if they are equal.
    ahead_.detailOf = TerrainDetail::signature(layers);
    // Layers and textures are captured by value, as the job may outlast this call and its
    // arguments.
    ahead_.detail = std::async(std::launch::async, [layers, textures] {
        return TerrainDetail::make(layers, kDefaultLayerColors, textures);
    });
    // uploadAlpha() checks the id and the version again: a terrain painted after this point makes
    // the pictures out of date.
    ahead_.dataId = d.id();
    ahead_.alphaVersion = d.alphamapVersion();
    // Worked out here and not taken from the detail job, so that the alphamap's job can start
    // without waiting for it.
    ahead_.colors = TerrainDetail::colorsOf(layers, kDefaultLayerColors, textures);
    const int w = d.alphamapWidth(), h = d.alphamapHeight(), stride = d.alphamapLayers();
    // The captures' initialisers run on this thread, before the job starts, so the worker reads
    // its own copy of the weights and never the terrain.
    ahead_.alpha = std::async(std::launch::async,
                              [weights = d.getAlphamaps(0, 0, w, h), n = static_cast<size_t>(w) * h, stride,
                               colors = ahead_.colors] {
                                  AlphaPictures p;
                                  p.splat.assign(n * 4, 0);
                                  p.blend.assign(n * 4, 255);
                                  blendTexels(weights.data(), n, stride, colors.data(), p.splat.data(),
                                              p.blend.data());
                                  return p;
                              });
#else
    (void)d, (void)layers;
#endif
    return ahead_;
}

// Fills a rectangle of both pictures, in alphamap texels. With `whole` the textures' storage is
// made anew, so the rectangle must then be the entire map. The colours come from detailColors_,
// which syncDetail() must have set.
void TerrainRenderer::uploadAlpha(const TerrainData& d, int x, int z, int w, int h, bool whole) {
    if (whole && ahead_.alpha.valid()) {
        // Made ahead from the same weights and colours: sent as they are.
        const AlphaPictures p = ahead_.alpha.get();
        // get() has emptied the future, so pictures made ahead are tried once, matching or not.
        // The colours are compared as well as the weights' version, as they are baked into the
        // blend picture.
        const bool same = ahead_.dataId == d.id() && ahead_.alphaVersion == d.alphamapVersion() &&
                          std::equal(ahead_.colors.begin(), ahead_.colors.end(), detailColors_) && x == 0 &&
                          z == 0 && w == d.alphamapWidth() && h == d.alphamapHeight();
        if (same) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            for (GLuint tex : {splat_, blend_}) {
                glBindTexture(GL_TEXTURE_2D, tex);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             (tex == splat_ ? p.splat : p.blend).data());
            }
            return;
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage only; the strips below fill it.
    if (whole)
        for (GLuint tex : {splat_, blend_}) {
            glBindTexture(GL_TEXTURE_2D, tex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
    // A few rows at a time: the whole map's weights as floats would be four times the two pictures.
    const int stripRows = std::max(1, 32768 / std::max(1, w));
    std::vector<float> weights;
    // A strip holds about 32768 texels: a map 512 wide goes up 64 rows at a time, and one wider
    // than 32768 a single row at a time.
    for (int z0 = z; z0 < z + h; z0 += stripRows) {
        const int rows = std::min(stripRows, z + h - z0);
        d.getAlphamaps(x, z0, w, rows, weights);
        const size_t n = static_cast<size_t>(w) * rows;
        scratch_.assign(n * 4, 0);
        blendScratch_.assign(n * 4, 255);
        blendTexels(weights.data(), n, d.alphamapLayers(), detailColors_, scratch_.data(), blendScratch_.data());
        for (GLuint tex : {splat_, blend_}) {
            const std::uint8_t* px = tex == splat_ ? scratch_.data() : blendScratch_.data();
            glBindTexture(GL_TEXTURE_2D, tex);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, z0, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, px);
        }
    }
}

// Brings buffers and pictures up to date with the terrain. It expects syncDetail() to have run and
// no vertex array to be bound.
void TerrainRenderer::sync(const TerrainPatches& t) {
    const TerrainData& d = t.data();
    // Other terrain data may have other patches, shapes and sizes, so everything is made again
    // instead of patched.
    if (d.id() != dataId_) {
        release();
        dataId_ = d.id();
        patches_.resize(t.patches().size());
        // One index buffer for each shape, shared by the patches that have it.
        shapeIbos_.resize(t.shapes().size());
        glGenBuffers(static_cast<GLsizei>(shapeIbos_.size()), shapeIbos_.data());
        for (size_t i = 0; i < shapeIbos_.size(); ++i) {
            const auto& idx = t.shapes()[i].indices;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shapeIbos_[i]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                         idx.data(), GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        for (GLuint* tex : {&splat_, &blend_}) {
            glGenTextures(1, tex);
            glBindTexture(GL_TEXTURE_2D, *tex);
            // These pictures have a single level, so the filter must not ask for mipmaps, or the
            // textures would be incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // Without the clamp, filtering at the border would mix in texels from the opposite
            // edge.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        if (d.alphamapLayers() > kMaxLayers && !warnedLayers_) {
            warnedLayers_ = true;
            Log::write("terrain: " + std::to_string(d.alphamapLayers()) + " alphamap layers; the first " +
                       std::to_string(kMaxLayers) + " are drawn");
        }
    }
    const TerrainUploads::Plan plan = uploads_.plan(t);
    // Made from the heights for the upload, a batch at a time (the batch's vertices are all that is held
    // besides the buffers, which are the only copy kept).
    constexpr size_t kBatch = 64;
    std::vector<std::vector<GroundVertex>> made;
    // 150 patches go up as batches of 64, 64 and 22.
    for (size_t b0 = 0; b0 < plan.patches.size(); b0 += kBatch) {
        const size_t n = std::min(kBatch, plan.patches.size() - b0);
        groundVertices(t, plan.patches.data() + b0, n, made);
        for (size_t k = 0; k < n; ++k) {
            const int i = plan.patches[b0 + k];
            const TerrainPatches::Patch& p = t.patches()[static_cast<size_t>(i)];
            GpuPatch& g = patches_[static_cast<size_t>(i)];
            // First upload of this patch. The vertex array records the attribute layout and the
            // index buffer, so draw() need only bind it.
            if (!g.vao) {
                glGenVertexArrays(1, &g.vao);
                glGenBuffers(1, &g.vbo);
                glBindVertexArray(g.vao);
                glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
                groundVertexLayout();
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shapeIbos_[static_cast<size_t>(p.shape)]);
                // Unbound before anything else, as a later index buffer binding would be recorded
                // in this patch's array.
                glBindVertexArray(0);
            }
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(made[k].size() * sizeof(GroundVertex)),
                         made[k].data(), GL_STATIC_DRAW);
            ++patchUploads_;
        }
    }
    // New layer colours spoil the blend picture even where no weight has changed. A whole upload
    // covers the changed blocks too, so they are not looked at then.
    if (plan.wholeAlphamap || blendStale_) {
        uploadAlpha(d, 0, 0, d.alphamapWidth(), d.alphamapHeight(), true);
        blendStale_ = false;
    } else if (!plan.alphaBlocks.empty()) {
        // A brush stroke's blocks lie together: they go up as the one rectangle around them.
        glm::ivec2 lo = plan.alphaBlocks.front(), hi = lo;
        for (const glm::ivec2& blk : plan.alphaBlocks) {
            lo = glm::min(lo, blk);
            hi = glm::max(hi, blk);
        }
        const int b = TerrainData::kChangeBlock;
        // From blocks to texels; a block's y counts along z. Blocks (1, 2) and (3, 2) give x from
        // b to 4b and z from 2b to 3b, cut off at the map's edge, where the last block may be
        // partial.
        const int x = lo.x * b, z = lo.y * b;
        uploadAlpha(d, x, z, std::min((hi.x + 1) * b, d.alphamapWidth()) - x,
                    std::min((hi.y + 1) * b, d.alphamapHeight()) - z, false);
        alphaBlockUploads_ += static_cast<long long>(plan.alphaBlocks.size());
    }
}

// Makes and uploads the layers' detail picture if their signature has changed. Returns true when
// it did, which tells draw() that the blend picture needs its colours redone.
bool TerrainRenderer::syncDetail(const std::vector<TerrainLayer>& layers) {
    const std::string sig = TerrainDetail::signature(layers);
    if (detail_ && sig == detailOf_) return false;
    TerrainDetail d;
    // If the job is still running, get() waits for it instead of starting the same work again.
    if (ahead_.detail.valid() && ahead_.detailOf == sig) d = ahead_.detail.get();
    else d = TerrainDetail::make(layers, kDefaultLayerColors);
    // Whatever was made ahead is for these layers only.
    if (ahead_.detail.valid()) ahead_.detail.wait();
    ahead_.detail = {};
    if (!detail_) glGenTextures(1, &detail_);
    glBindTexture(GL_TEXTURE_2D, detail_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, d.picture.width, d.picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 d.picture.pixels.data());
    // The smaller levels made here, as the driver's glGenerateMipmap makes them: the software driver
    // compiles code for it on first use, a long wait in the first frame.
    int level = 0;
    RgbaImage smaller;
    // After the first pass `smaller` is both source and target; the new level is complete before
    // it replaces the old one. A 4x4 picture adds 2x2 and 1x1, so `level` ends at 2.
    for (const RgbaImage* from = &d.picture; from->width > 1 || from->height > 1; from = &smaller) {
        smaller = nextMipLevelBlended(*from);
        glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, smaller.width, smaller.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     smaller.pixels.data());
    }
    // Names the last level uploaded, so that the pyramid counts as complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
    // One level of the pyramid a pixel: the ground fills most of the screen, and a blend between two levels
    // doubles what each of its pixels reads.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The detail coordinates come from world positions and run far past 1, so the picture has to
    // repeat.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    detailOf_ = sig;
    // From metres a repeat to repeats a metre: a tile of 4 m gives 0.25.
    detailRepeat_ = 1.0f / d.tileSize;
    for (int k = 0; k < kMaxLayers; ++k) detailColors_[k] = d.colors[static_cast<size_t>(k)];
    return true;
}

// Draws once with each program, so that work a driver puts off until the first draw is done here.
// `stop` is looked at before each draw; setting it skips the remaining draws, but the clean-up
// still runs.
void TerrainRenderer::warmUp(const std::atomic<bool>& stop) const {
    // Stand-ins with the same formats, sizes of the same kind and the same sampling as the real pictures.
    GLuint tex[3] = {0, 0, 0};
    glGenTextures(3, tex);
    const std::uint8_t px[16] = {};
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, tex[unit]);
        const bool detail = unit == 1;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // The mipmapped filter needs a full pyramid, and for 2x2 that is one more level of 1x1.
        if (detail) glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, detail ? 1 : 1000);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, detail ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const GLint wrap = detail ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    // A triangle in the ground's vertex layout, which the driver's vertex code depends on too.
    GLuint vao = 0, buffers[2] = {0, 0};
    glGenVertexArrays(1, &vao);
    glGenBuffers(2, buffers);
    glBindVertexArray(vao);
    // Three equal vertices make a triangle with no area, so no pixel is touched.
    const GroundVertex vertices[3] = {};
    const std::uint32_t indices[3] = {0, 1, 2};
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    groundVertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    for (const auto& row : programs_)
        for (const Program& p : row) {
            glUseProgram(p.id);
            // Sampler uniforms start at unit 0, and samplers of different types may not share a
            // unit in a draw: the shadow sampler has to move away from the plain ones.
            if (p.uShadowMap >= 0) glUniform1i(p.uShadowMap, kShadowUnit);
            if (p.uSplat >= 0) glUniform1i(p.uSplat, 0);
            if (p.uDetail >= 0) glUniform1i(p.uDetail, 1);
            if (p.uBlend >= 0) glUniform1i(p.uBlend, 2);
            if (!stop) glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
        }
    glBindVertexArray(0);
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vao);
    glActiveTexture(GL_TEXTURE0);
    // Deleting the textures also unbinds them. What units 0 to 2 held before is not restored;
    // draw() binds its own.
    glDeleteTextures(3, tex);
}

// Makes `p` current and sets its uniforms for this terrain and scene. The texture units named here
// are those draw() binds: 0 the weights, 1 the detail, 2 the blend.
void TerrainRenderer::use(const Program& p, const TerrainDraw& t, const Scene& scene) const {
    glUseProgram(p.id);
    glUniform3fv(p.uOrigin, 1, glm::value_ptr(t.origin));
    if (t.patches) {
        const glm::vec3 size = t.patches->data().size();
        // A terrain 500 m wide gives 0.002, so a vertex at x = 250 reads the alphamap at 0.5. The
        // lower bound keeps a size of 0 from dividing.
        glUniform2f(p.uUVScale, 1.0f / std::max(size.x, 1e-6f), 1.0f / std::max(size.z, 1e-6f));
    }
    glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, glm::value_ptr(scene.viewProj));
    glUniform3fv(p.uLightDir, 1, glm::value_ptr(scene.light.direction));
    glUniform3fv(p.uLightColor, 1, glm::value_ptr(scene.light.color));
    glUniform3fv(p.uAmbient, 1, glm::value_ptr(scene.light.ambient));
    glUniform3fv(p.uEye, 1, glm::value_ptr(scene.eye));
    glUniform3fv(p.uFogColor, 1, glm::value_ptr(scene.fog));
    glUniform1f(p.uFogDensity, scene.fogDensity);
    if (p.uShadowMap >= 0) {
        glUniform1i(p.uShadowMap, kShadowUnit);
        glUniform1f(p.uShadowOn, scene.shadowOn ? 1.0f : 0.0f);
        glUniformMatrix4fv(p.uShadowMat, 1, GL_FALSE, glm::value_ptr(scene.shadowMat));
    }
    if (p.uSplat >= 0) {
        glm::vec4 colors[kMaxLayers];
        for (int k = 0; k < kMaxLayers; ++k) colors[k] = glm::vec4(detailColors_[k], 1.0f);
        glUniform4fv(p.uLayerColor, kMaxLayers, glm::value_ptr(colors[0]));
        glUniform1f(p.uDetailRepeat, detailRepeat_);
        // The relief is gone exactly at kDetailDistance, where draw() changes to the plain
        // program, so the change does not show. With a distance of 100 and a fade of 20 this sends
        // (80, 0.05), and a vertex 90 m away is half faded.
        glUniform2f(p.uDetailFade, kDetailDistance - kDetailFade, 1.0f / kDetailFade);
        glUniform1i(p.uDetail, 1);
        glUniform1i(p.uSplat, 0);
    }
    if (p.uBlend >= 0) glUniform1i(p.uBlend, 2);
}

// Without patches it does nothing. With them, changes are uploaded even if no patch is visible.
void TerrainRenderer::draw(const TerrainDraw& t, const Scene& scene) {
    if (!t.patches) return;
    // Uploads bind index buffers: no mesh's vertex array may be bound to take them.
    glBindVertexArray(0);
    // The layers first: the pre-blended colour is made from their colours.
    if (syncDetail(t.layers)) blendStale_ = true;
    sync(*t.patches);
    if (t.visible.empty()) return;
    // Each patch to its program: the layers' textures within reach of the eye, the shadows inside their box.
    const Frustum box(scene.lightViewProj);
    // clear() keeps the lists' memory, so later frames seldom allocate.
    for (auto& row : byProgram_)
        for (auto& list : row)
            list.clear();
    for (const TerrainPatchDraw& pd : t.visible) {
        const TerrainPatches::Patch& p = t.patches->patches()[static_cast<size_t>(pd.patch)];
        const glm::vec3 lo = p.min + t.origin, hi = p.max + t.origin;
        // The point of the patch's box closest to the eye; an eye inside the box gives distance 0.
        // For a box from x = 0 to 32 and an eye at x = 40, level with it on the other axes, that
        // is x = 32, 8 m away.
        const glm::vec3 nearest = glm::clamp(scene.eye, lo, hi);
        // Measured to the nearest point, so a patch given the plain program lies wholly beyond the
        // fade.
        const bool detail = glm::distance(nearest, scene.eye) < kDetailDistance;
        // A patch partly in the box gets the shadow program too; its shader treats pixels outside
        // the box as lit.
        const bool shadows = scene.shadowOn && box.sees(lo, hi);
        byProgram_[detail ? 1 : 0][shadows ? 1 : 0].push_back(pd);
    }
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, blend_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, detail_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, splat_);
    const auto& shapes = t.patches->shapes();
    // Near first: what is nearer hides more of what follows.
    for (int detail = 1; detail >= 0; --detail)
        for (int shadows = 0; shadows < 2; ++shadows) {
            const std::vector<TerrainPatchDraw>& list = byProgram_[detail][shadows];
            // Skips the program change and its uniforms when no patch uses this variant.
            if (list.empty()) continue;
            use(programs_[detail][shadows], t, scene);
            for (const TerrainPatchDraw& pd : list) {
                const TerrainPatches::Patch& p = t.patches->patches()[static_cast<size_t>(pd.patch)];
                const TerrainPatches::Shape& s = shapes[static_cast<size_t>(p.shape)];
                glBindVertexArray(patches_[static_cast<size_t>(pd.patch)].vao);
                // A shape's index buffer holds its levels of detail, each a range given by `first`
                // and `count`. GL wants the start in bytes: index 600 is byte 2400.
                glDrawElements(GL_TRIANGLES, s.count[pd.level], GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(static_cast<size_t>(s.first[pd.level]) *
                                                             sizeof(std::uint32_t)));
            }
        }
    // Leaves no patch's array bound, so index buffers bound afterwards cannot be recorded in it.
    glBindVertexArray(0);
}

}  // namespace engine::gl
