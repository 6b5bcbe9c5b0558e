#pragma once
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

class StaticBatch;

/// Draws a mesh at its object's place with a material, while it is active and enabled.
class MeshRenderer : public Component {
    DELVECRAFT_COMPONENT(MeshRenderer)
  public:
    std::shared_ptr<Mesh> mesh;
    /// nullptr draws the mesh plain white
    std::shared_ptr<Material> material;
    /// Set while a StaticBatch draws this renderer's mesh as part of a merged one (it is then not drawn on
    /// its own).
    StaticBatch* batchedBy = nullptr;

    void onEnable() override;
    void onDisable() override;
    /// The renderers that are active and enabled now, in the order they became so.
    static const std::vector<MeshRenderer*>& active();

    static void reflect(Reflector<MeshRenderer>& r) {
        r.field("mesh", &MeshRenderer::mesh).required();
        r.field("material", &MeshRenderer::material);
    }
};

}  // namespace engine
