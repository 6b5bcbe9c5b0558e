/*
 * Draws a whole frame with OpenGL: the pictures the UI shows, the shadows' depth picture, the
 * scene passes, then the UI over them. GPU copies of meshes, pictures and the font are made when
 * first drawn and kept; meshes left idle are freed. The steps share one GL state, so later ones
 * rely on what earlier ones put back. A second Renderer builds the first on a worker thread,
 * passing the GL context there and back, and waits for it when a call needs it.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <future>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/render/font.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/render/gl_shaders.hpp"
#include "engine/render/gl_terrain.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sky.hpp"
#include "engine/render/surface.hpp"

namespace engine {
namespace {

/// A vertex of the UI and of particles: position, texture coordinate, colour.
template <class P>
struct TintVertex {
    // makeStream() works out the attribute offsets on the understanding that these three are plain
    // floats, in this order and with no gaps. A change here needs the same change there.
    P pos;
    glm::vec2 uv;
    glm::vec4 color;
};
using UIVertex = TintVertex<glm::vec2>;
using ParticleVertex = TintVertex<glm::vec3>;

/// Meshes not drawn for this many frames give their GPU copy back.
constexpr long long kMeshIdleFrames = 600;
/// Fog per metre: far ground fades into the sky.
constexpr float kFogDensity = 0.0012f;

// The GPU copy of one mesh. gpuMesh() compares `version` with the mesh's own to see whether the
// buffers are stale, and evictIdleMeshes() compares `lastUsed`, a frame number, with the current
// frame.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::uint64_t version = 0;
    long long lastUsed = 0;
};

// Uniform locations of the lit program. The constructor fills them by position from a braced list,
// so the order of the members and the order of the names there must agree.
struct LitUniforms {
    GLint model, viewProj, normalMat, uvTransform, tex, color, lightDir, lightColor, ambient, unlit, eye,
        fogColor, fogDensity;
};

glm::vec4 toVec(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Draws with GL objects it owns and deletes in its destructor, so the context must be current on
// the thread that builds, uses or destroys it.
class GLRenderer final : public Renderer {
  public:
    /// `white` is the plain picture, looked up by the caller: the pictures' cache belongs to its thread.
    GLRenderer(Surface& surface, const std::shared_ptr<const RgbaImage>& white)
        : surface_(surface), es_(surface.isGLES()) {
        const int version = epoxy_gl_version();
        // A version reads as major * 10 + minor: desktop OpenGL 3.2 gives 32, which is below 33,
        // and the message splits it again into 32 / 10 = 3 and 32 % 10 = 2.
        if (es_ ? version < 30 : version < 33)
            throw std::runtime_error("the graphics driver offers OpenGL " + std::string(es_ ? "ES " : "") +
                                     std::to_string(version / 10) + "." + std::to_string(version % 10) +
                                     "; the game needs " + (es_ ? "ES 3.0" : "3.3"));
        lit_ = gl::buildProgram(es_, "lit", gl::kLitVertex, gl::kLitFragment);
        depth_ = gl::buildProgram(es_, "depth", gl::kDepthVertex, gl::kDepthFragment);
        sky_ = gl::buildProgram(es_, "sky", gl::kSkyVertex, gl::kSkyFragment);
        litShadowU_ = gl::ShadowUniforms::of(lit_);
        particle_ = gl::buildProgram(es_, "particle", gl::kParticleVertex, gl::kTintFragment);
        ui_ = gl::buildProgram(es_, "ui", gl::kUIVertex, gl::kUIFragment);
        uiCoverage_ = glGetUniformLocation(ui_, "uCoverage");
        auto u = [this](const char* n) { return glGetUniformLocation(lit_, n); };
        litU_ = {u("uModel"), u("uViewProj"), u("uNormalMat"),  u("uUVTransform"), u("uTex"),
                 u("uColor"), u("uLightDir"), u("uLightColor"), u("uAmbient"),     u("uUnlit"),
                 u("uEye"),   u("uFogColor"), u("uFogDensity")};
        makeStream(uiVao_, uiVbo_, 2);
        makeSky();
        makeShadowTarget(kInitialShadowSize);
        makeStream(particleVao_, particleVbo_, 3);
        // This is what texture(), fontTexture() and uiTexture() fall back to, so it must exist
        // before anything is drawn.
        white_ = upload(*white, false);
        terrain_ = std::make_unique<gl::TerrainRenderer>(es_);
        // The driver owns these strings; they are copied once, so that describe() needs no GL
        // call.
        describe_ = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + " / " +
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    }

    ~GLRenderer() override {
        terrain_.reset();
        for (Target& t : targets_)
            dropTarget(t);
        for (auto& [id, m] : meshes_)
            release(m);
        // A name without a picture is never put in this map, so white_ is not among its textures
        // and is deleted just once, below.
        for (auto& [name, t] : textures_)
            glDeleteTextures(1, &t);
        glDeleteTextures(1, &white_);
        if (fontTex_) glDeleteTextures(1, &fontTex_);
        glDeleteBuffers(1, &uiVbo_);
        glDeleteVertexArrays(1, &uiVao_);
        glDeleteBuffers(1, &particleVbo_);
        glDeleteVertexArrays(1, &particleVao_);
        dropCaptureTarget();
        glDeleteProgram(lit_);
        glDeleteProgram(depth_);
        glDeleteProgram(sky_);
        glDeleteBuffers(1, &skyVbo_);
        glDeleteVertexArrays(1, &skyVao_);
        dropShadowTarget();
        glDeleteProgram(particle_);
        glDeleteProgram(ui_);
    }

    glm::ivec2 screenSize() const override { return surface_.pixelSize(); }
    std::string describe() const override { return describe_; }
    void present() override { surface_.present(); }
    void prepareTerrain(const TerrainData& data, const std::vector<TerrainLayer>& layers) override {
        terrain_->prepare(gl::TerrainRenderer::makeAhead(data, layers));
    }
    // Takes terrain work done before this renderer existed. RendererAhead calls it even when no
    // terrain was announced, with a default-constructed `ahead`.
    void prepareTerrain(gl::TerrainRenderer::Ahead ahead) { terrain_->prepare(std::move(ahead)); }

    // The UI's pictures come before the UI that samples them. They and the shadows bind
    // framebuffers of their own, so the window's or the capture's is bound only once they are
    // done.
    void draw(const FrameDraw& frame) override {
        ++frame_;
        // A size of 0 × 0 becomes 1 × 1, so the viewport and a capture's storage are never empty.
        const glm::ivec2 size = glm::max(frame.size, glm::ivec2(1));
        drawTargets(frame.targets);
        // The shadows' depth picture first, with its own framebuffer bound (one pass at most has shadows).
        shadowReady_ = false;
        for (const ScenePass& pass : frame.passes)
            if (pass.shadow) drawShadow(*pass.shadow);
        if (frame.capture)
            useCaptureTarget(size);
        else
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.x, size.y);
        // glClear obeys the depth mask: with depth writing off, the old depths would stay and hide
        // the new frame.
        glDepthMask(GL_TRUE);
        // This colour is seen only in a frame without scene passes, since drawPass() clears again
        // with its camera's background.
        glClearColor(frame.background.r, frame.background.g, frame.background.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const ScenePass& pass : frame.passes)
            drawPass(pass);
        drawUI(frame.ui, size);
        if (frame.capture) finishCapture(size);
        // By now the meshes drawn in this frame carry its number, so none of them can look idle.
        evictIdleMeshes();
    }

    /// Draws nothing in each of the states the first frame draws in (each program into each kind of
    /// framebuffer, with its kinds of texture bound, blending or not): the software driver makes the code
    /// for a state on the first draw in it, so that this, done on a worker thread while the scene loads,
    /// takes that wait out of the first frame. What it draws are points where all three corners meet. It
    /// ends early once `stop` is set (the renderer is wanted).
    void warmUp(const std::atomic<bool>& stop) {
        GLuint vao = 0, vbo = 0, ibo = 0;
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glBindVertexArray(vao);
        const MeshVertex verts[3] = {};
        const std::uint32_t idx[3] = {0, 1, 2};
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof verts, verts, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof idx, idx, GL_STATIC_DRAW);
        gl::meshVertexLayout();
        glBindVertexArray(0);
        // A repeating picture beside the clamped white one: the wrap is part of the state.
        const RgbaImage tile(2, 2);
        const GLuint repeat = upload(tile, true);
        // A picture the UI shows (the map): one level, clamped; and text's coverage, one channel.
        Target t = makeTarget({4, 4});
        // An empty level fails the size check in coverageTexture(), which then makes the storage
        // and sends no bytes. From a side of 4 the three levels are 4, 2 and 1 pixels square.
        const std::vector<std::uint8_t> none;
        const std::vector<std::uint8_t>* textLevels[Font::kAtlasMipLevels + 1];
        for (auto& l : textLevels) l = &none;
        const GLuint text = coverageTexture(4, textLevels, Font::kAtlasMipLevels + 1);
        const UIVertex uiVerts[3] = {};
        // Goes through the states of drawPass() in its order: opaque, terrain, sky, then blended.
        // When a state changes there it has to change here too, or the first frame meets one that
        // was not made ahead.
        auto scene = [&](GLuint fbo) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            glUseProgram(lit_);
            glUniform1i(litU_.tex, 0);
            // A sampler uniform starts at 0. Left so, the shadow sampler would name the unit where
            // the colour picture is bound rather than the one with the depth picture.
            if (litShadowU_.map >= 0) glUniform1i(litShadowU_.map, gl::kShadowUnit);
            glBindVertexArray(vao);
            for (GLuint tex : {white_, repeat}) {
                glBindTexture(GL_TEXTURE_2D, tex);
                // `stop` is asked before the draws, where the waiting happens. The state calls
                // around them still run, so the lambda leaves the same state behind whether or not
                // it was cut short.
                if (!stop) glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
            }
            glDepthFunc(GL_LESS);
            if (!stop) terrain_->warmUp(stop);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glUseProgram(sky_);
            glBindVertexArray(vao);
            if (!stop) glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
            glEnable(GL_CULL_FACE);
            glUseProgram(lit_);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            for (GLuint tex : {white_, repeat}) {
                glBindTexture(GL_TEXTURE_2D, tex);
                if (!stop) glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
            }
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            glDisable(GL_CULL_FACE);
            glDisable(GL_DEPTH_TEST);
        };
        // The UI over the window first, on each kind of picture it shows: every scene has one.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(ui_);
        glUniform1i(glGetUniformLocation(ui_, "uTex"), 0);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof uiVerts, uiVerts, GL_STREAM_DRAW);
        for (GLuint tex : {white_, repeat, t.color, text}) {
            glBindTexture(GL_TEXTURE_2D, tex);
            // Only the one-channel text picture is drawn with the flag on, as drawUI() does with
            // the font's atlas.
            glUniform1i(uiCoverage_, tex == text ? 1 : 0);
            if (!stop) glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glUniform1i(uiCoverage_, 0);
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        // The shadows' depth picture, then the scene into a picture the UI shows and into the window.
        if (!stop) {
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
            shadowState();
            glBindVertexArray(vao);
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
            // Left on, the offset would also shift the depths of the scenes drawn next.
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_DEPTH_TEST);
        }
        if (!stop) scene(t.fbo);
        if (!stop) scene(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // `stop` only skips draws and never returns early, so the temporary objects are deleted on
        // the short path as well.
        dropTarget(t);
        glDeleteTextures(1, &repeat);
        glDeleteTextures(1, &text);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteVertexArrays(1, &vao);
    }

    // Hands a captured frame over once: the pixels are moved out and the flag cleared. Another
    // call before the next capture returns false and leaves `out` as it was.
    bool readCapture(RgbaImage& out) override {
        if (!hasCapture_) return false;
        out = std::move(capture_);
        hasCapture_ = false;
        return true;
    }

  private:
    // ------------------------------------------------------------------ resources

    void makeStream(GLuint& vao, GLuint& vbo, int posComponents) {
        // Makes a vertex array for TintVertex data whose buffer is filled anew at each draw. With
        // two position components the uv starts at byte 8, the colour at 16 and the stride is 32;
        // with three they are 12, 20 and 36.
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const GLsizei stride = posComponents == 2 ? static_cast<GLsizei>(sizeof(UIVertex))
                                                  : static_cast<GLsizei>(sizeof(ParticleVertex));
        const size_t uvAt = sizeof(float) * static_cast<size_t>(posComponents);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, posComponents, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(uvAt));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(uvAt + 2 * sizeof(float)));
        glBindVertexArray(0);
    }

    /// A texture with its mip levels down to 1 × 1, or to `maxLevel`. The levels are made here and sent
    /// rather than left to glGenerateMipmap: a software driver compiles code for that on first use, which
    /// costs the first frame far more than the arithmetic.
    GLuint upload(const RgbaImage& img, bool repeat, int maxLevel = 1000) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img.pixels.data());
        int level = 0;
        RgbaImage smaller;
        for (const RgbaImage* from = &img; (from->width > 1 || from->height > 1) && level < maxLevel;
             from = &smaller) {
            // From the second round on `from` points at `smaller` itself. The assignment takes
            // place after the call returns, so the level being read is whole while the next one is
            // made.
            smaller = nextMipLevel(*from);
            ++level;
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, smaller.width, smaller.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, smaller.pixels.data());
        }
        // Tells GL where the chain ends. When `maxLevel` stops it before 1 × 1 the texture would
        // otherwise be incomplete under the mipmapping filter below, and would sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return t;
    }

    GLuint texture(const std::string& name) {
        if (name.empty()) return white_;
        auto it = textures_.find(name);
        if (it != textures_.end()) return it->second;
        // A name with no picture is drawn white and not remembered in textures_, so it is looked
        // up again at each draw and shows once the picture exists. warned_ keeps the log to one
        // line a name.
        GLuint t = white_;
        if (auto img = ProceduralTextures::get(name)) {
            t = upload(*img, ProceduralTextures::tiles(name));
            textures_.emplace(name, t);
        } else if (warned_.insert(name).second) {
            Log::write("no texture named '" + name + "': drawn as a plain colour");
        }
        return t;
    }

    GLuint fontTexture() {
        const Font* f = Font::defaultFont();
        // With no font ever uploaded fontTex_ stays 0, and drawUI() then treats the text's quads
        // as plain pictures.
        if (!f) return white_;
        if (!fontTex_) fontTex_ = uploadFont(*f);
        return fontTex_;
    }

    /// The font's atlas as its one-channel coverage, each mip level as the font keeps it: a quarter of the
    /// bytes of a picture, made and sent with no copy.
    GLuint uploadFont(const Font& f) {
        // Pointers to the font's own vectors, one a level. GL copies the bytes during the upload,
        // so they need to last only until the call returns.
        const std::vector<std::uint8_t>* levels[Font::kAtlasMipLevels + 1];
        for (int level = 0; level <= Font::kAtlasMipLevels; ++level) levels[level] = &f.coverage(level);
        return coverageTexture(Font::atlasSide(0), levels, Font::kAtlasMipLevels + 1);
    }

    /// A one-channel texture of `count` mip levels from `side` pixels square, sampled as the font's
    /// atlas is; a level missing its bytes is left undefined.
    static GLuint coverageTexture(int side, const std::vector<std::uint8_t>* const* levels, int count) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // Rows of one-byte pixels lie end to end. Under GL's default alignment of 4 a level 2
        // pixels wide would be read as if each row took 4 bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int level = 0; level < count; ++level, side = std::max(1, side / 2)) {
            const std::vector<std::uint8_t>& px = *levels[level];
            // GL reads side × side bytes from the pointer it is given. A vector of another size is
            // therefore swapped for null, which makes the level without reading anything.
            const bool whole = px.size() == static_cast<size_t>(side) * static_cast<size_t>(side);
            glTexImage2D(GL_TEXTURE_2D, level, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE,
                         whole ? px.data() : nullptr);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, count - 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return t;
    }

    GpuMesh& gpuMesh(const Mesh& m) {
        // Looks the mesh up by id and uploads it when it is new or its version has changed. A new
        // id gets an empty entry here, whose vao of 0 forces the upload. The returned reference
        // holds until the entry is erased, which happens in evictIdleMeshes() at the end of a
        // frame.
        GpuMesh& g = meshes_[m.id()];
        g.lastUsed = frame_;
        if (g.vao && g.version == m.version()) return g;
        // A changed mesh keeps its three objects and only has their contents replaced.
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)),
                     m.vertices.data(), GL_STATIC_DRAW);
        // The bound vertex array records this binding, which is why a draw needs to bind only
        // g.vao.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)), m.indices.data(),
                     GL_STATIC_DRAW);
        gl::meshVertexLayout();
        // Unbound at once, so that an index buffer bound later cannot end up in this mesh's array.
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(m.indices.size());
        g.version = m.version();
        return g;
    }

    // Leaves the deleted names in `g`, so the entry must not be used again: the callers erase it
    // or are destroying the renderer.
    static void release(GpuMesh& g) {
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
        glDeleteVertexArrays(1, &g.vao);
    }

    void evictIdleMeshes() {
        // The cache is searched on every 120th frame, so a mesh may stay a little past its limit.
        // One last drawn in frame 100 has been idle 500 frames at frame 600 and stays; at frame
        // 720 it has been idle 620 and goes. Drawn again later, it is simply uploaded anew.
        if (frame_ % 120 != 0) return;
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            if (frame_ - it->second.lastUsed > kMeshIdleFrames) {
                release(it->second);
                it = meshes_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // ------------------------------------------------------------------ screenshots

    void useCaptureTarget(glm::ivec2 size) {
        // The target is kept between captures and made again only when the frame's size differs.
        // Its attachments are renderbuffers, not textures, as it is only read back and copied,
        // never sampled.
        if (captureFbo_ && captureSize_ != size) dropCaptureTarget();
        if (!captureFbo_) {
            captureSize_ = size;
            glGenFramebuffers(1, &captureFbo_);
            glGenRenderbuffers(1, &captureColor_);
            glGenRenderbuffers(1, &captureDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, captureColor_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
            glBindRenderbuffer(GL_RENDERBUFFER, captureDepth_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
            glBindFramebuffer(GL_FRAMEBUFFER, captureFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, captureColor_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      captureDepth_);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                throw std::runtime_error("cannot make a framebuffer to read the frame back");
        }
        glBindFramebuffer(GL_FRAMEBUFFER, captureFbo_);
    }

    void dropCaptureTarget() {
        if (!captureFbo_) return;
        glDeleteFramebuffers(1, &captureFbo_);
        glDeleteRenderbuffers(1, &captureColor_);
        glDeleteRenderbuffers(1, &captureDepth_);
        // useCaptureTarget() takes a zero framebuffer as the sign that it has to make a new
        // target.
        captureFbo_ = captureColor_ = captureDepth_ = 0;
    }

    // The frame was drawn off screen (a hidden window's own buffer may hold nothing): read it, then copy it
    // to the window so it shows as usual.
    void finishCapture(glm::ivec2 size) {
        RgbaImage img(size.x, size.y);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
        // Top row first, opaque, as picture files hold them.
        capture_ = RgbaImage(size.x, size.y);
        const size_t row = static_cast<size_t>(size.x) * 4;
        // GL gives the bottom row first. For a height of 4, output row 0 is read from row 3 and
        // output row 3 from row 0.
        for (int y = 0; y < size.y; ++y)
            std::memcpy(&capture_.pixels[static_cast<size_t>(y) * row],
                        &img.pixels[static_cast<size_t>(size.y - 1 - y) * row], row);
        // Each pixel is four bytes with alpha last, so the alphas sit at 3, 7, 11 and so on.
        for (size_t i = 3; i < capture_.pixels.size(); i += 4)
            capture_.pixels[i] = 255;
        hasCapture_ = true;
        // The copy needs different framebuffers for reading and drawing, so they are bound apart
        // here and together again afterwards. Both rectangles have the same size, so the nearest
        // filter takes each pixel as it is.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, captureFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // ------------------------------------------------------------------ pictures the UI shows

    /// A framebuffer whose colour is a texture the UI samples; a kept one remembers which picture it holds.
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        glm::ivec2 size{0};
        // A `key` of 0 marks a picture without a lasting identity, which any other unkeyed pass
        // may take over. `version` is the one last drawn here.
        std::uint64_t key = 0, version = 0;
        // Whether the contents may be reused without drawing; drawTargets() leaves it false for a
        // picture it does not vouch for.
        bool drawn = false;
    };

    bool holdsPicture(std::uint64_t key, std::uint64_t version, glm::ivec2 size) const override {
        // The key alone is not enough: a picture of another version or size, or one not marked as
        // drawn, must be drawn again before it can be shown.
        for (const Target& t : targets_)
            if (t.key == key && t.fbo && t.drawn && t.version == version && t.size == size) return true;
        return false;
    }

    static void dropTarget(Target& t) {
        if (!t.fbo) return;
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
        // Clearing the names makes a second call do nothing, and clears `drawn` so that a target
        // made here later is not taken for a finished picture.
        t = Target{};
    }

    void drawTargets(const std::vector<TargetPass>& passes) {
        // A kept picture stays with its key; the others take the places in order.
        std::vector<Target> old = std::move(targets_);
        // uiTexture() uses a quad's target number as an index into this vector, so the places must
        // follow the order of the passes.
        targets_.assign(passes.size(), Target{});
        for (size_t i = 0; i < passes.size(); ++i) {
            // A keyed pass looks for the old target with its key; an unkeyed one takes the first
            // old target whose key is 0.
            auto it = std::find_if(old.begin(), old.end(), [&](const Target& o) {
                return o.fbo && (passes[i].key ? o.key == passes[i].key : o.key == 0);
            });
            // The swap leaves an empty Target behind in `old`. Its fbo of 0 keeps later searches
            // from matching it and the clean-up below from deleting what was just taken over.
            if (it != old.end()) std::swap(targets_[i], *it);
        }
        for (Target& o : old)
            dropTarget(o);
        for (size_t i = 0; i < passes.size(); ++i) {
            Target& t = targets_[i];
            const glm::ivec2 size = glm::max(passes[i].size, glm::ivec2(1));
            // GL storage here has a fixed size, so another size means a new target, and with it a
            // new drawing even for a kept picture.
            if (t.fbo && t.size != size) dropTarget(t);
            t.key = passes[i].key;
            if (!t.fbo) {
                // makeTarget() returns a Target with key 0, so the key has to be carried across
                // the assignment.
                const std::uint64_t key = t.key;
                t = makeTarget(size);
                t.key = key;
            }
            if (passes[i].kept && t.drawn && t.version == passes[i].version) continue;
            glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
            glViewport(0, 0, size.x, size.y);
            drawPass(passes[i].pass);
            // Suppose a kept pass asks for version 3 and the target holds version 2. It is drawn
            // here and noted as 3 but not marked drawn, so holdsPicture() denies it until a pass
            // that is not kept has drawn it.
            t.version = passes[i].version;
            // A picture gathered as kept that this renderer did not hold shows nothing true: draw it next time.
            t.drawn = !passes[i].kept;
        }
    }

    /// A new framebuffer for a picture the UI shows, `size` pixels.
    static Target makeTarget(glm::ivec2 size) {
        Target t;
        t.size = size;
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.color);
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The texture has a single level. GL's default filter expects mip levels and would leave
        // it incomplete, so a plain linear one is set.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("cannot make a framebuffer for a picture the UI shows");
        return t;
    }

    // ------------------------------------------------------------------ sky and shadows

    void makeSky() {
        // One triangle larger than the screen covers it: the slanted side from (3, -1) to (-1, 3)
        // passes through (1, 1), the far corner of the visible square. The parts outside are
        // clipped.
        const float tri[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
        glGenVertexArrays(1, &skyVao_);
        glGenBuffers(1, &skyVbo_);
        glBindVertexArray(skyVao_);
        glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindVertexArray(0);
    }

    void drawSky(const ScenePass& pass, const glm::mat4& viewProj) {
        const CameraView& cam = pass.camera;
        glUseProgram(sky_);
        const glm::mat4 inv = glm::inverse(viewProj);
        glUniformMatrix4fv(glGetUniformLocation(sky_, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
        glUniform3fv(glGetUniformLocation(sky_, "uEye"), 1, glm::value_ptr(cam.position));
        glUniform3f(glGetUniformLocation(sky_, "uHorizon"), cam.background.r, cam.background.g, cam.background.b);
        glUniform3f(glGetUniformLocation(sky_, "uZenith"), cam.skyTop.r, cam.skyTop.g, cam.skyTop.b);
        // The light's direction is the way its rays travel, so the sun lies the opposite way. It
        // must not be zero, as normalising divides by its length.
        const glm::vec3 toSun = -glm::normalize(pass.light.direction);
        glUniform3fv(glGetUniformLocation(sky_, "uToSun"), 1, glm::value_ptr(toSun));
        glUniform3fv(glGetUniformLocation(sky_, "uSunColor"), 1, glm::value_ptr(pass.light.color));
        // Only where nothing nearer was drawn: the depth there is still the cleared 1.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(skyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        // The transparent meshes that come next count on culling, and the sky is the step that
        // turned it off.
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
    }

    /// pixels on a side until a pass asks for another size
    static constexpr int kInitialShadowSize = 1024;

    void makeShadowTarget(int size) {
        // Makes the depth picture and its framebuffer and leaves the window's framebuffer bound.
        // drawShadow() binds its own again after calling this.
        shadowSize_ = size;
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        // Sixteen bits hold the light's depth to a few millimetres over its box, finer than the shadows'
        // bias, in half the memory a 24-bit picture takes (and half what drawing and reading it moves).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A lookup now returns the outcome of comparing a given depth with the stored one (less or
        // equal passes) rather than the depth itself. With linear filtering a driver may blend the
        // outcomes of neighbouring pixels, which softens the shadows' edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // There is no colour attachment, so colour drawing and reading are both turned off;
        // desktop GL may otherwise call the framebuffer incomplete.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("cannot make a framebuffer for the shadows");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // It stays bound to its unit: the programs that take shadows always have a depth picture to name.
        glActiveTexture(GL_TEXTURE0 + gl::kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        // upload(), drawMesh() and others bind textures without choosing a unit. With the shadows'
        // unit still active they would replace the depth picture there.
        glActiveTexture(GL_TEXTURE0);
    }

    void dropShadowTarget() {
        if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
        if (shadowTex_) glDeleteTextures(1, &shadowTex_);
        shadowFbo_ = shadowTex_ = 0;
    }

    /// How the casters go into the depth picture: depth tested, both faces (thin parts, a fence or a blade,
    /// cast from either side), pushed back a little against the surfaces they fall on.
    void shadowState() {
        // warmUp() and drawShadow() both use this, so the state made ahead is the one drawn with.
        // The caller turns the polygon offset and the depth test off again when done.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The push is 1.5 times the triangle's depth slope plus 2 of the smallest steps the depth
        // format resolves, so surfaces steep to the light are moved further than those facing it.
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(depth_);
    }

    void drawShadow(const ShadowDraw& sd) {
        const int size = std::max(sd.size, 16);
        // The picture is made again only when the size differs: a first request for 2048 replaces
        // the initial 1024, and later ones for 2048 reuse it.
        if (size != shadowSize_) {
            dropShadowTarget();
            makeShadowTarget(size);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, size, size);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        shadowState();
        const GLint model = glGetUniformLocation(depth_, "uModel");
        glUniformMatrix4fv(glGetUniformLocation(depth_, "uLightViewProj"), 1, GL_FALSE,
                           glm::value_ptr(sd.lightViewProj));
        for (const MeshDraw& d : sd.casters) {
            // Casters share the mesh cache with the visible scene, so a mesh that only casts a
            // shadow is uploaded here and counts as used too.
            GpuMesh& g = gpuMesh(*d.mesh);
            glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(d.model));
            glBindVertexArray(g.vao);
            glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_DEPTH_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // From the light's clip space to the picture's 0..1 box.
        const glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
        // The matrices apply from right to left: the light's projection, then a halving, then a
        // shift by a half. A coordinate of -1 becomes -0.5 + 0.5 = 0, and 1 becomes 0.5 + 0.5 = 1.
        // All three axes are treated so, which puts the depth in 0..1 as well.
        shadowMat_ = bias * sd.lightViewProj;
        lightViewProj_ = sd.lightViewProj;
        // The width of one pixel in the picture's 0..1 coordinates: for 1024 pixels, about
        // 0.00098.
        shadowTexel_ = 1.0f / static_cast<float>(size);
        // drawPass() takes shadows only once this is set, so the matrices and the texel size above
        // are in place before it reads them.
        shadowReady_ = true;
    }

    // ------------------------------------------------------------------ the scene

    void drawPass(const ScenePass& pass) {
        // Draws one scene into whatever framebuffer is bound, clearing it first; the caller has
        // chosen that framebuffer and its viewport. Depth test and culling are off again at the
        // end.
        const CameraView& cam = pass.camera;
        glClearColor(cam.background.r, cam.background.g, cam.background.b, 1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The eye space is mirrored in z (see viewFromPose), so outward-wound triangles show clockwise.
        glFrontFace(GL_CW);
        const glm::mat4 viewProj = cam.proj * cam.view;
        const glm::vec3 fog(cam.background.r, cam.background.g, cam.background.b);
        // Both must hold: the pass asks for shadows, and there is a depth picture with its matrix
        // to take them from.
        const bool shadows = pass.shadow && shadowReady_;
        // Opaque meshes first, near to far, then the terrain: the ground's costly pixels under a vehicle or a
        // wall fail the depth test before they are shaded.
        glUseProgram(lit_);
        glUniformMatrix4fv(litU_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(litU_.lightDir, 1, glm::value_ptr(pass.light.direction));
        glUniform3fv(litU_.lightColor, 1, glm::value_ptr(pass.light.color));
        glUniform3fv(litU_.ambient, 1, glm::value_ptr(pass.light.ambient));
        glUniform3fv(litU_.eye, 1, glm::value_ptr(cam.position));
        glUniform3fv(litU_.fogColor, 1, glm::value_ptr(fog));
        glUniform1f(litU_.fogDensity, kFogDensity * cam.fog);
        glUniform1i(litU_.tex, 0);
        litShadowU_.set(shadows, shadowMat_, shadowTexel_);
        glActiveTexture(GL_TEXTURE0);

        glDisable(GL_BLEND);
        for (const MeshDraw& d : pass.opaque)
            drawMesh(d);
        if (pass.terrain) {
            gl::TerrainRenderer::Scene scene{viewProj,     pass.light, cam.position, fog, kFogDensity * cam.fog,
                                             shadows,      shadowMat_, shadowTexel_, lightViewProj_};
            // Strictly nearer only: where a mesh lies on the ground at the same depth the mesh stays, as it
            // would drawn after the ground.
            glDepthFunc(GL_LESS);
            terrain_->draw(*pass.terrain, scene);
            glDepthFunc(GL_LEQUAL);
            // drawMesh() binds its picture to the active unit, and uTex reads unit 0, so that unit
            // is made active again after the terrain.
            glActiveTexture(GL_TEXTURE0);
        }
        // After everything opaque, so that only pixels still empty are shaded, and before the
        // transparent meshes, so that the sky shows through them.
        if (cam.sky) drawSky(pass, viewProj);
        // The uniforms sent above are kept by the program itself, so switching back to it is
        // enough.
        glUseProgram(lit_);
        if (!pass.transparent.empty()) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Transparent surfaces are still hidden by nearer opaque ones but leave no depth of
            // their own, so one does not cut out another drawn after it. They are drawn in the
            // order the pass gives them.
            glDepthMask(GL_FALSE);
            for (const MeshDraw& d : pass.transparent)
                drawMesh(d);
            glDepthMask(GL_TRUE);
        }
        glBindVertexArray(0);
        if (!pass.particles.empty()) drawParticles(pass, viewProj);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }

    void drawMesh(const MeshDraw& d) {
        // Needs lit_ in use and texture unit 0 active, as drawPass() leaves them. gpuMesh() may
        // bind and unbind vertex arrays while uploading, so the mesh's own is bound after it, just
        // before the draw.
        const Material& m = *d.material;
        GpuMesh& g = gpuMesh(*d.mesh);
        // The inverse transpose keeps normals at right angles to their surface when the scale is
        // uneven: a model stretched to 2 along x has its normals' x multiplied by 1/2. The matrix
        // must have an inverse, so no axis may be scaled to zero.
        const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(d.model)));
        glUniformMatrix4fv(litU_.model, 1, GL_FALSE, glm::value_ptr(d.model));
        glUniformMatrix3fv(litU_.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
        // One vector carries both: the scale in x and y, the offset in z and w.
        const glm::vec4 uv(m.mainTextureScale, m.mainTextureOffset);
        glUniform4fv(litU_.uvTransform, 1, glm::value_ptr(uv));
        const glm::vec4 color = toVec(m.color);
        glUniform4fv(litU_.color, 1, glm::value_ptr(color));
        glUniform1f(litU_.unlit, m.unlit ? 1.0f : 0.0f);
        glBindTexture(GL_TEXTURE_2D, texture(m.texture));
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    }

    void drawParticles(const ScenePass& pass, const glm::mat4& viewProj) {
        const glm::mat4& v = pass.camera.view;
        // The camera's right and up in world space: the view matrix's first two rows.
        const glm::vec3 right(v[0][0], v[1][0], v[2][0]);
        // glm indexes the column first, so the fixed second index walks along a row. For a view
        // matrix without scaling these rows are unit vectors.
        const glm::vec3 up(v[0][1], v[1][1], v[2][1]);
        particleVerts_.clear();
        for (const ParticleSystem* ps : pass.particles)
            for (const ParticleSystem::Particle& p : ps->particles()) {
                // Runs from 0 at birth to 1 at the end of life and drives both colour and size: an
                // age of 1.5 in a life of 6 gives 0.25. The life must not be zero.
                const float t = p.age / p.life;
                const glm::vec4 c = toVec(ps->colorAt(t));
                // The corners lie this far from the centre each way, so a size of 2 gives a quad 2
                // wide and 2 high.
                const float h = ps->sizeAt(t) * 0.5f;
                const glm::vec3 a = p.position + (-right - up) * h, b = p.position + (-right + up) * h;
                const glm::vec3 cc = p.position + (right + up) * h, d = p.position + (right - up) * h;
                // Two triangles share the diagonal from a to cc. The corners are built from the
                // camera's own axes in world space, so the quad faces the camera with no model
                // matrix.
                particleVerts_.insert(particleVerts_.end(), {{a, {0, 0}, c},
                                                             {b, {0, 1}, c},
                                                             {cc, {1, 1}, c},
                                                             {a, {0, 0}, c},
                                                             {cc, {1, 1}, c},
                                                             {d, {1, 0}, c}});
            }
        if (particleVerts_.empty()) return;
        glUseProgram(particle_);
        glUniformMatrix4fv(glGetUniformLocation(particle_, "uViewProj"), 1, GL_FALSE,
                           glm::value_ptr(viewProj));
        glUniform1i(glGetUniformLocation(particle_, "uTex"), 0);
        glBindTexture(GL_TEXTURE_2D, texture("particle"));
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Particles are hidden by nearer parts of the scene but do not hide one another, so their
        // order cannot punch holes in the cloud.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(particleVao_);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        // The whole store is replaced at each draw. Its size may change freely, and the driver
        // need not wait for a draw still reading the last contents.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVerts_.size() * sizeof(ParticleVertex)),
                     particleVerts_.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts_.size()));
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
    }

    // ------------------------------------------------------------------ the UI

    GLuint uiTexture(const UIQuad& q) {
        switch (q.texture) {
            case UITextureKind::Font:
                return fontTexture();
            case UITextureKind::Sprite:
                return texture(q.sprite);
            case UITextureKind::Target:
                // The number is a place in targets_ as drawTargets() filled it for this frame; a
                // negative or too large one shows plain white.
                return q.target >= 0 && static_cast<size_t>(q.target) < targets_.size()
                           ? targets_[static_cast<size_t>(q.target)].color
                           : white_;
            case UITextureKind::White:
                break;
        }
        return white_;
    }

    void drawUI(const std::vector<UIQuad>& quads, glm::ivec2 size) {
        // Turns the quads into one vertex buffer and a list of runs, then draws the runs over what
        // the framebuffer holds. Depth plays no part, so a later quad covers an earlier one.
        if (quads.empty()) return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(ui_);
        glUniform2f(glGetUniformLocation(ui_, "uScreen"), static_cast<float>(size.x),
                    static_cast<float>(size.y));
        glUniform1i(glGetUniformLocation(ui_, "uTex"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        // Clearing keeps the memory, so after the first frames the vertices are gathered without
        // new allocations.
        uiVerts_.clear();
        // Everything goes up in one buffer; consecutive quads on the same texture draw in one call, so the
        // draw order stays as given.
        std::vector<std::pair<GLuint, GLsizei>> runs;
        for (const UIQuad& q : quads) {
            const GLuint t = uiTexture(q);
            const glm::vec4 c = toVec(q.color);
            // The corners go around the quad: (min, min), (min, max), (max, max), (max, min). They
            // pair with corners 0 to 3, and the two triangles below use 0-1-2 and 0-2-3.
            glm::vec2 uv0 = q.uvMin, uv1 = {q.uvMin.x, q.uvMax.y}, uv2 = q.uvMax, uv3 = {q.uvMax.x, q.uvMin.y};
            // Some quads bring a coordinate for each corner, which a minimum and a maximum cannot
            // express, as for a rotated picture.
            if (q.cornerUVs) uv0 = q.uvs[0], uv1 = q.uvs[1], uv2 = q.uvs[2], uv3 = q.uvs[3];
            uiVerts_.insert(uiVerts_.end(), {{q.corners[0], uv0, c},
                                             {q.corners[1], uv1, c},
                                             {q.corners[2], uv2, c},
                                             {q.corners[0], uv0, c},
                                             {q.corners[2], uv2, c},
                                             {q.corners[3], uv3, c}});
            // Quads on textures A, A, B, A give three runs of 12, 6 and 6 vertices. The last A is
            // not joined to the first run, as it would then be drawn beneath B.
            if (runs.empty() || runs.back().first != t) runs.emplace_back(t, 0);
            runs.back().second += 6;
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts_.size() * sizeof(UIVertex)),
                     uiVerts_.data(), GL_STREAM_DRAW);
        GLint first = 0;
        bool coverage = false;
        glUniform1i(uiCoverage_, 0);
        for (const auto& [tex, count] : runs) {
            glBindTexture(GL_TEXTURE_2D, tex);
            // The test for zero matters when no font was uploaded: a target without a texture
            // would otherwise pass for text.
            const bool text = fontTex_ && tex == fontTex_;
            // The flag is sent only when it differs from the last run's, starting from the 0 set
            // before the loop.
            if (text != coverage) glUniform1i(uiCoverage_, (coverage = text) ? 1 : 0);
            glDrawArrays(GL_TRIANGLES, first, count);
            // Runs lie one after another in the buffer, so each begins where the last one ended.
            first += count;
        }
        glBindVertexArray(0);
        glDisable(GL_BLEND);
    }

    // Held by reference, so the surface must outlive the renderer.
    Surface& surface_;
    bool es_;
    std::string describe_;
    GLuint lit_ = 0, particle_ = 0, ui_ = 0, depth_ = 0, sky_ = 0;
    GLint uiCoverage_ = -1;
    LitUniforms litU_{};
    gl::ShadowUniforms litShadowU_{};
    GLuint skyVao_ = 0, skyVbo_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    bool shadowReady_ = false;
    glm::mat4 shadowMat_{1.0f}, lightViewProj_{1.0f};
    float shadowTexel_ = 0.0f;
    GLuint uiVao_ = 0, uiVbo_ = 0, particleVao_ = 0, particleVbo_ = 0;
    std::vector<UIVertex> uiVerts_;
    std::vector<ParticleVertex> particleVerts_;
    GLuint white_ = 0, fontTex_ = 0;
    std::map<std::string, GLuint> textures_;
    std::set<std::string> warned_;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unique_ptr<gl::TerrainRenderer> terrain_;
    std::vector<Target> targets_;
    GLuint captureFbo_ = 0, captureColor_ = 0, captureDepth_ = 0;
    glm::ivec2 captureSize_{0};
    RgbaImage capture_;
    bool hasCapture_ = false;
    // Counts calls to draw(); it dates the meshes' use and times the search for idle ones.
    long long frame_ = 0;
};

}  // namespace

// Builds on the calling thread, which must have the context current, and throws when the context
// is too old or a shader does not build.
std::unique_ptr<Renderer> makeGLRenderer(Surface& surface) {
    return std::make_unique<GLRenderer>(surface, ProceduralTextures::get("white"));
}

namespace {
/// Stands for a GLRenderer being built on a worker thread: every call waits for it first.
class RendererAhead final : public Renderer {
  public:
    explicit RendererAhead(Surface& surface) : surface_(surface), stop_(std::make_shared<std::atomic<bool>>(false)) {
        // A context can be current on one thread at a time, so this thread lets go before the
        // worker takes it.
        surface_.setCurrent(false);
        // The white picture is looked up in the capture list, which runs on the calling thread,
        // not on the worker. The stop flag is shared by copying its pointer, while the surface is
        // only referred to and must last until the build ends.
        building_ = std::async(std::launch::async, [&surface, stop = stop_, white = ProceduralTextures::get("white")] {
            surface.setCurrent(true);
            try {
                auto r = std::make_unique<GLRenderer>(surface, white);
                r->warmUp(*stop);
                // Everything queued is handed to the driver before the context changes thread.
                glFlush();
                surface.setCurrent(false);
                return r;
            } catch (...) {
                // The context is let go on failure as well, or real() could not take it back on
                // its own thread.
                surface.setCurrent(false);
                throw;
            }
        });
    }
    ~RendererAhead() override {
        // Its GL objects go on this thread, with the context back.
        if (building_.valid()) {
            // A destructor must not let an exception out, so a failed build is dropped here. After
            // a good one renderer_ is destroyed as a member just after this body, with the context
            // current on this thread.
            try {
                real();
            } catch (...) {
            }
        }
    }

    // Answered by the surface itself, so asking for the size does not wait for the build.
    glm::ivec2 screenSize() const override { return surface_.pixelSize(); }
    void draw(const FrameDraw& frame) override { real().draw(frame); }
    bool readCapture(RgbaImage& out) override { return real().readCapture(out); }
    void present() override { real().present(); }
    std::string describe() const override { return real().describe(); }
    bool holdsPicture(std::uint64_t key, std::uint64_t version, glm::ivec2 size) const override {
        // GLRenderer declares its override in its private part, so the call goes through the
        // public one of the base class.
        return static_cast<const Renderer&>(real()).holdsPicture(key, version, size);
    }
    void prepareTerrain(const TerrainData& data, const std::vector<TerrainLayer>& layers) override {
        // Work for the CPU alone: it need not wait for the programs.
        if (renderer_) renderer_->prepareTerrain(data, layers);
        else terrain_ = gl::TerrainRenderer::makeAhead(data, layers);
    }

  private:
    // Gives the finished renderer; the first call ends the build, takes the context back and hands
    // over the waiting terrain. It blocks until the worker is done and throws when the build
    // failed.
    GLRenderer& real() const {
        if (!renderer_) {
            if (!building_.valid()) throw std::runtime_error("the renderer could not be built");
            // Moved out before anything can throw. After a failed build building_ is no longer
            // valid, so later calls get the message above instead of asking the same future twice.
            auto built = std::move(building_);
            // What the driver has not made ahead by now it makes as the frame needs it.
            *stop_ = true;
            built.wait();
            // After the worker has let go and before get() may throw, so this thread has the
            // context back in either case.
            surface_.setCurrent(true);
            // The worker's error, if it had one, comes out here.
            renderer_ = built.get();
            // Whatever terrain was announced during the build is passed on here. From now on
            // prepareTerrain() goes straight to the renderer.
            renderer_->prepareTerrain(std::move(terrain_));
        }
        return *renderer_;
    }

    Surface& surface_;
    // Mutable, as are the next two, because const calls such as describe() may be the ones that
    // finish the build.
    mutable std::future<std::unique_ptr<GLRenderer>> building_;
    mutable std::unique_ptr<GLRenderer> renderer_;
    mutable gl::TerrainRenderer::Ahead terrain_;
    // Set by real() and read by the worker's warmUp(); being atomic, it needs no lock.
    std::shared_ptr<std::atomic<bool>> stop_;
};
}  // namespace

std::unique_ptr<Renderer> makeGLRendererAhead(Surface& surface) {
#ifdef __EMSCRIPTEN__
    // Built at once on this thread, so errors come out here rather than at the first call that
    // needs the renderer.
    return makeGLRenderer(surface);
#else
    return std::make_unique<RendererAhead>(surface);
#endif
}

}  // namespace engine
