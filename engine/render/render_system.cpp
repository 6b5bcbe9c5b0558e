#include "engine/render/render_system.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <string>

#include "engine/core/log.hpp"
#include "engine/render/font.hpp"
#include "engine/render/frustum.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/procedural_textures.hpp"
#include "engine/render/static_batch.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "engine/render/view_overlay.hpp"

namespace engine {
namespace {

const Material& plainMaterial() {
    static const Material m;
    return m;
}

bool textureHasAlpha(const std::string& name) {
    if (name.empty()) return false;
    auto img = ProceduralTextures::get(name);
    if (!img) return false;
    for (size_t i = 3; i < img->pixels.size(); i += 4)
        if (img->pixels[i] < 255) return true;
    return false;
}

float maxScale(const glm::mat4& m) {
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

/// Every mesh there is to draw, with its material and its place: the renderers drawn on their own, then
/// the static batches' merged meshes.
template <class F>
void eachMesh(F&& f) {
    for (MeshRenderer* mr : MeshRenderer::active())
        if (mr->mesh && !mr->mesh->indices.empty() && !mr->batchedBy)
            f(mr->mesh.get(), mr->material.get(), mr->transform().localToWorld());
    for (StaticBatch* b : StaticBatch::active()) {
        if (b->groups().empty()) continue;
        const glm::mat4 model = b->transform().localToWorld();
        for (const StaticBatch::Group& g : b->groups())
            if (!g.mesh->indices.empty()) f(g.mesh.get(), g.material.get(), model);
    }
}

}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<Renderer> renderer)
    : renderer_(std::move(renderer)), cameras_(activeCameraViews) {}
RenderSystem::~RenderSystem() = default;

void RenderSystem::setCameraSource(CameraSource source) {
    cameras_ = source ? std::move(source) : CameraSource(activeCameraViews);
}

std::optional<RgbaImage> RenderSystem::takeCapture() {
    auto c = std::move(capture_);
    capture_.reset();
    return c;
}

bool RenderSystem::seeThrough(const Material& m) {
    if (m.color.a < 0.999f) return true;
    // Whether a texture has see-through parts is fixed once it is made.
    static std::map<std::string, bool> known;
    auto it = known.find(m.texture);
    if (it == known.end()) it = known.emplace(m.texture, textureHasAlpha(m.texture)).first;
    return it->second;
}

LightInfo RenderSystem::sceneLight() {
    LightInfo l;
    if (const Light* light = Light::main()) {
        l.direction = light->direction();
        l.color = glm::vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
        l.ambient = {light->ambient.r, light->ambient.g, light->ambient.b};
    } else {
        // A sun high in the south-west when the scene has no light of its own.
        l.direction = glm::normalize(glm::vec3(0.35f, -0.8f, 0.45f));
        l.color = glm::vec3(1.0f, 0.97f, 0.9f);
    }
    return l;
}

ShadowDraw RenderSystem::shadowFor(const CameraView& v, const LightInfo& light, int size) {
    ShadowDraw sd;
    sd.size = size;
    // The camera's forward: the eye looks down its -z, which the view matrix's third row gives in world space.
    const glm::vec3 forward = -glm::vec3(v.view[0][2], v.view[1][2], v.view[2][2]);
    const float half = v.shadowDistance * 0.5f;
    glm::vec3 centre = v.position + forward * (half * 0.9f);
    const glm::vec3 dir = glm::normalize(light.direction);
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Far enough back along the light that hills and roofs around the box still cast into it.
    const float back = 300.0f;
    glm::mat4 lightView = glm::lookAt(centre - dir * back, centre, up);
    // Snap the centre to the picture's texels in the light's plane.
    const float texel = 2.0f * half / static_cast<float>(size);
    glm::vec4 c = lightView * glm::vec4(centre, 1.0f);
    const glm::vec2 snapped = glm::floor(glm::vec2(c) / texel) * texel;
    lightView = glm::translate(glm::mat4(1.0f), glm::vec3(glm::vec2(c) - snapped, 0.0f)) * lightView;
    const glm::mat4 proj = glm::ortho(-half, half, -half, half, 1.0f, back + half * 2.0f);
    sd.lightViewProj = proj * lightView;
    return sd;
}

TerrainPatches* TerrainCache::current() {
    lastRebuilt_ = 0;
    const Terrain* t = Terrain::activeTerrain();
    const std::shared_ptr<TerrainData>& data = t ? t->terrainData() : nullptr;
    if (!data) {
        patches_.reset();
        return nullptr;
    }
    if (!patches_ || patches_->dataPtr() != data) {
        patches_ = std::make_unique<TerrainPatches>(data);
        return patches_.get();
    }
    lastRebuilt_ = patches_->refresh();
    return patches_.get();
}

ScenePass RenderSystem::gatherPass(const CameraView& v, const LightInfo& light, float screenHeight,
                                   TerrainPatches* terrain) {
    ScenePass pass;
    pass.camera = v;
    pass.light = light;
    if (terrain) {
        const Terrain* t = Terrain::activeTerrain();
        TerrainDraw td;
        td.patches = terrain;
        td.origin = t ? t->transform().position() : glm::vec3(0.0f);
        td.visible = terrain->select(v, screenHeight, td.origin, kTerrainPixelError);
        if (t) td.layers = t->layers;
        pass.terrain = std::move(td);
    }
    const Frustum frustum(v.proj * v.view);
    // Pixels a metre spans at unit distance (perspective) or anywhere (orthographic): what is smaller on
    // screen than kSmallestPixels across is left out (a handle far off, a lamp seen from a map's height).
    const bool ortho = std::abs(v.proj[2][3]) < 1e-6f;
    const float perMetre = 0.5f * screenHeight * std::abs(v.proj[1][1]);
    auto see = [&](const Mesh* mesh, const Material* material, const glm::mat4& model) {
        MeshDraw d;
        d.mesh = mesh;
        d.material = material ? material : &plainMaterial();
        d.model = model;
        const glm::vec3 centre(d.model[3]);
        const float radius = d.mesh->boundingRadius() * maxScale(d.model);
        if (!frustum.sees(centre, radius)) return;
        const glm::vec3 off = centre - v.position;
        d.distance2 = glm::dot(off, off);
        const float across = 2.0f * radius * perMetre / (ortho ? 1.0f : std::max(std::sqrt(d.distance2), 1e-3f));
        if (across < kSmallestPixels) return;
        (seeThrough(*d.material) ? pass.transparent : pass.opaque).push_back(d);
    };
    eachMesh(see);
    std::sort(pass.transparent.begin(), pass.transparent.end(),
              [](const MeshDraw& a, const MeshDraw& b) { return a.distance2 > b.distance2; });
    std::sort(pass.opaque.begin(), pass.opaque.end(),
              [](const MeshDraw& a, const MeshDraw& b) { return a.distance2 < b.distance2; });
    for (ParticleSystem* p : ParticleSystem::active())
        if (!p->particles().empty()) pass.particles.push_back(p);
    if (v.shadowDistance > 0.0f) {
        ShadowDraw sd = shadowFor(v, light);
        const Frustum box(sd.lightViewProj);
        // Texels of the depth picture a metre spans: casters under a couple of texels across cast nothing
        // that shows (a lamp, a mirror, a door handle).
        const float perTexel = static_cast<float>(sd.size) / std::max(v.shadowDistance, 1.0f);
        auto cast = [&](const Mesh* mesh, const Material* material, const glm::mat4& model) {
            const Material* m = material ? material : &plainMaterial();
            if (m->unlit || seeThrough(*m)) return;
            MeshDraw d;
            d.mesh = mesh;
            d.material = m;
            d.model = model;
            const float radius = d.mesh->boundingRadius() * maxScale(d.model);
            if (2.0f * radius * perTexel < kSmallestTexels) return;
            if (box.sees(glm::vec3(d.model[3]), radius)) sd.casters.push_back(d);
        };
        eachMesh(cast);
        pass.shadow = std::move(sd);
    }
    return pass;
}

FrameDraw RenderSystem::gather(glm::ivec2 size, const CameraSource& cameras, TerrainCache* terrain,
                               const Renderer* kept) {
    FrameDraw f;
    f.size = size;
    const float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
    std::vector<CameraView> views = cameras ? cameras(aspect) : std::vector<CameraView>{};
    // Every camera clears the whole screen, so only the one on top shows.
    if (views.size() > 1) views.erase(views.begin(), views.end() - 1);
    const LightInfo light = sceneLight();
    // Parts merged last frame that moved since draw by themselves from this frame on.
    StaticBatch::refreshAll();
    TerrainPatches* patches = terrain ? terrain->current() : nullptr;
    for (const CameraView& v : views)
        f.passes.push_back(gatherPass(v, light, static_cast<float>(size.y), patches));
    // What draws over the camera on screen (a map's markers) goes under the UI.
    if (!views.empty() && views.back().camera)
        if (const ViewOverlay* o = ViewOverlay::of(views.back().camera->gameObject()))
            o->viewOverlay(views.back(), size, f.ui);
    std::vector<UIQuad> ui = buildUIQuads(Font::defaultFont(), [&](const UIPicture& p) {
        TargetPass t;
        t.size = p.size;
        t.key = p.key;
        t.version = p.version;
        // A picture the renderer still holds as it is needs nothing gathered.
        t.kept = p.key != 0 && kept && kept->holdsPicture(p.key, p.version, p.size);
        const float high = p.pixelsHigh > 0.0f ? p.pixelsHigh : static_cast<float>(p.size.y);
        if (!t.kept) t.pass = gatherPass(p.camera, light, high, patches);
        f.targets.push_back(std::move(t));
        return static_cast<int>(f.targets.size()) - 1;
    });
    f.ui.insert(f.ui.end(), std::make_move_iterator(ui.begin()), std::make_move_iterator(ui.end()));
    return f;
}

void RenderSystem::sceneLoaded() {
    // The terrain's pictures are made while the scene's first frame runs up to its drawing.
    const Terrain* t = Terrain::activeTerrain();
    if (t && t->terrainData()) renderer_->prepareTerrain(*t->terrainData(), t->layers);
}

void RenderSystem::endFrame() {
    const float dt = Time::deltaTime();
    // Copy: an effect may not change the list, but keep the walk safe all the same.
    const std::vector<ParticleSystem*> effects = ParticleSystem::active();
    for (ParticleSystem* p : effects)
        p->simulate(dt);
    if (!drawing_ && !captureNext_) return;

    FrameDraw f = gather(renderer_->screenSize(), cameras_, &terrain_, renderer_.get());
    f.capture = captureNext_;
    renderer_->draw(f);
    if (captureNext_) {
        captureNext_ = false;
        RgbaImage img;
        if (renderer_->readCapture(img)) capture_ = std::move(img);
    }
    renderer_->present();
    if (!described_) {
        described_ = true;
        Log::write("graphics: " + renderer_->describe());
    }
}

}  // namespace engine
