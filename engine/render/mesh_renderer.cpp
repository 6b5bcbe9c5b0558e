#include "engine/render/mesh_renderer.hpp"

#include <algorithm>

#include "engine/render/static_batch.hpp"

namespace engine {
namespace {
// Kept by the lifecycle hooks: onDisable() always runs before a renderer is freed.
std::vector<MeshRenderer*>& list() {
    static std::vector<MeshRenderer*> l;
    return l;
}
}  // namespace

void MeshRenderer::onEnable() {
    list().push_back(this);
}
void MeshRenderer::onDisable() {
    std::erase(list(), this);
    if (batchedBy) batchedBy->release(this);
}
const std::vector<MeshRenderer*>& MeshRenderer::active() {
    return list();
}

}  // namespace engine
