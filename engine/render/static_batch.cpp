/*
 * Keeps, for every enabled batch, merged copies of its still parts' geometry, one mesh per shared
 * material. Each frame refreshAll() has every batch collect its parts if it has not yet, let go
 * those that no longer match what was recorded, and rebuild the groups this made dirty. The
 * renderer's batchedBy pointer is the shared state: while it is set the render system skips that
 * renderer and draws the group's mesh instead. Parts are collected once per enabling, so one let
 * go rejoins only after the batch is disabled and enabled again.
 */
#include "engine/render/static_batch.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/transform.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_system.hpp"

namespace engine {
namespace {

std::vector<StaticBatch*>& list() {
    static std::vector<StaticBatch*> l;
    return l;
}

/// How far a part may drift against the batch before it counts as moved: a tenth of a millimetre.
constexpr float kStill = 1e-4f;

/// The part's space to the batch object's: the local matrices from the part up to the batch object.
glm::mat4 toBatch(const Transform& part, const Transform& batch) {
    // For a part under a door under the batch this gives door * part. The batch's own matrix stays
    // out, so moving the whole batch changes nothing here.
    glm::mat4 m(1.0f);
    for (const Transform* t = &part; t && t != &batch; t = t->parent())
        m = t->localMatrix() * m;
    return m;
}

bool near(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) > kStill) return false;
    return true;
}

float maxScale(const glm::mat4& m) {
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

/// The renderers a batch at `o` takes: active and enabled, not taken yet, not under another batch.
void findParts(const GameObject& o, const StaticBatch& self, std::vector<MeshRenderer*>& out) {
    if (!o.activeInHierarchy()) return;
    // Checked before any renderer is taken, so an object carrying another enabled batch leaves its
    // own renderers to it as well as its children's.
    for (const auto& c : o.components()) {
        if (auto* b = dynamic_cast<StaticBatch*>(c.get()); b && b != &self && b->enabled()) return;
    }
    // See-through surfaces stay out because the render system sorts them by distance one mesh at a
    // time.
    for (const auto& c : o.components())
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get()))
            if (r->isActiveAndEnabled() && !r->batchedBy && r->mesh && !r->mesh->indices.empty() && r->material &&
                !RenderSystem::seeThrough(*r->material))
                out.push_back(r);
    for (size_t i = 0; i < o.childCount(); ++i)
        findParts(*o.child(i), self, out);
}

}  // namespace

StaticBatch::StaticBatch() = default;
StaticBatch::~StaticBatch() = default;

void StaticBatch::onEnable() {
    list().push_back(this);
}

void StaticBatch::onDisable() {
    std::erase(list(), this);
    releaseAll();
}

const std::vector<StaticBatch*>& StaticBatch::active() {
    return list();
}

void StaticBatch::refreshAll() {
    for (StaticBatch* b : list())
        b->refresh();
}

void StaticBatch::releaseAll() {
    for (Part& p : parts_)
        p.renderer->batchedBy = nullptr;
    parts_.clear();
    groups_.clear();
    dirty_.clear();
    collected_ = false;
}

void StaticBatch::collect() {
    // Set even if nothing is found, so the tree is not walked again every frame.
    collected_ = true;
    std::vector<MeshRenderer*> found;
    findParts(gameObject(), *this, found);
    // Materials shared by two or more parts make a group; a part alone with its material stays as it is.
    std::map<const Material*, int> count;
    for (MeshRenderer* r : found)
        ++count[r->material.get()];
    std::map<const Material*, int> groupOf;
    for (MeshRenderer* r : found) {
        if (count[r->material.get()] < 2) continue;
        // With materials A, B, A, the first A opens group 0, B is skipped and the second A joins
        // group 0.
        auto [it, added] = groupOf.emplace(r->material.get(), static_cast<int>(groups_.size()));
        if (added) groups_.push_back({r->material, std::make_shared<Mesh>(), {}});
        Part p;
        p.renderer = r;
        p.mesh = r->mesh.get();
        p.meshVersion = r->mesh->version();
        p.material = r->material.get();
        // Recorded versions let holds() accept an untouched part without multiplying matrices.
        for (const Transform* t = &r->transform(); t && t != &transform(); t = t->parent())
            p.chain.emplace_back(t, t->version());
        p.toBatch = toBatch(r->transform(), transform());
        p.group = it->second;
        r->batchedBy = this;
        parts_.push_back(std::move(p));
    }
    dirty_.assign(groups_.size(), true);
}

bool StaticBatch::holds(Part& p) const {
    const MeshRenderer& r = *p.renderer;
    // The pointer comparison comes first, so the recorded mesh is read only while the renderer
    // still holds it.
    if (r.mesh.get() != p.mesh || p.mesh->version() != p.meshVersion || r.material.get() != p.material)
        return false;
    const Transform* t = &r.transform();
    bool written = false;
    for (const auto& [link, version] : p.chain) {
        // Moved to another parent: not ours to draw any more.
        if (t != link) return false;
        written = written || t->version() != version;
        t = t->parent();
    }
    if (t != &transform()) return false;
    if (!written) return true;
    // Written, but perhaps with the same values (a pose set again every frame).
    if (!near(toBatch(r.transform(), transform()), p.toBatch)) return false;
    // Only the versions are renewed; toBatch stays the merged pose, so slow drift adds up.
    // Creeping 0.00004 a frame, a part is let go on the third, at 0.00012.
    for (auto& [link, version] : p.chain)
        version = link->version();
    return true;
}

// Only marks the part with a null renderer, so callers can go on looping over parts_; they must
// erase the marked ones afterwards.
void StaticBatch::letGo(Part& p) {
    p.renderer->batchedBy = nullptr;
    dirty_[static_cast<size_t>(p.group)] = true;
    p.renderer = nullptr;
}

void StaticBatch::release(MeshRenderer* r) {
    for (Part& p : parts_)
        if (p.renderer == r) letGo(p);
    std::erase_if(parts_, [](const Part& p) { return !p.renderer; });
}

void StaticBatch::refresh() {
    if (!collected_) collect();
    // A material can turn see-through while its pointer stays the same, which holds() would not
    // notice.
    for (size_t g = 0; g < groups_.size(); ++g)
        if (groups_[g].material && RenderSystem::seeThrough(*groups_[g].material))
            for (Part& p : parts_)
                if (p.renderer && p.group == static_cast<int>(g)) letGo(p);
    for (Part& p : parts_)
        if (p.renderer && !holds(p)) letGo(p);
    std::erase_if(parts_, [](const Part& p) { return !p.renderer; });
    for (size_t g = 0; g < groups_.size(); ++g)
        if (dirty_[g]) merge(static_cast<int>(g));
}

void StaticBatch::merge(int group) {
    dirty_[static_cast<size_t>(group)] = false;
    Group& g = groups_[static_cast<size_t>(group)];
    int left = 0;
    for (const Part& p : parts_)
        left += p.group == group;
    // One part left draws by itself again.
    if (left < 2)
        for (Part& p : parts_)
            if (p.group == group) {
                p.renderer->batchedBy = nullptr;
                p.renderer = nullptr;
            }
    std::erase_if(parts_, [](const Part& p) { return !p.renderer; });
    // An emptied group keeps its place with an empty mesh, which drawing skips, so the group
    // indices in the other parts stay valid.
    Mesh& m = *g.mesh;
    m.vertices.clear();
    m.indices.clear();
    g.spheres.clear();
    for (const Part& p : parts_) {
        if (p.group != group) continue;
        const Mesh& src = *p.mesh;
        const glm::mat3 linear(p.toBatch);
        // The inverse transpose keeps normals perpendicular under uneven scaling, where the plain
        // matrix would tilt them.
        const glm::mat3 normals = glm::transpose(glm::inverse(linear));
        // A mirroring transform turns the triangles' winding over: put it back.
        const bool mirrored = glm::determinant(linear) < 0.0f;
        // After a first part of 4 vertices, the next part's index 0 becomes 4.
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        for (const MeshVertex& v : src.vertices) {
            MeshVertex o = v;
            o.position = glm::vec3(p.toBatch * glm::vec4(v.position, 1.0f));
            const glm::vec3 n = normals * v.normal;
            const float len = glm::length(n);
            o.normal = len > 0.0f ? n / len : n;
            m.vertices.push_back(o);
        }
        // Triangle 0, 1, 2 is written as 0, 2, 1 when mirrored; one or two leftover indices at the
        // end are dropped.
        for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
            m.indices.push_back(base + src.indices[i]);
            m.indices.push_back(base + src.indices[mirrored ? i + 2 : i + 1]);
            m.indices.push_back(base + src.indices[mirrored ? i + 1 : i + 2]);
        }
        g.spheres.emplace_back(glm::vec3(p.toBatch[3]), src.boundingRadius() * maxScale(p.toBatch));
    }
    m.markChanged();
    ++merges_;
}

}  // namespace engine
