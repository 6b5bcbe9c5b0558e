#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

struct Material;
class Mesh;
class MeshRenderer;
class Transform;

/// Draws the meshes under its object that keep still relative to it as one mesh per material: a wall of
/// forty panels, a row of cones or a vehicle's body parts cost one draw each instead of one per part. The
/// parts are taken when the frame is first drawn (the renderers active and enabled under the object then,
/// opaque, two or more to a material); what a part's renderer or transform does afterwards is checked
/// every frame, and a part that moves against the object, changes its mesh or material, or is switched
/// off is let go and draws by itself again (a wheel that turns, a door that opens), the rest merged anew.
/// The object itself may move: the merged meshes are in its space. A StaticBatch further down takes its
/// own part of the tree.
class StaticBatch : public Component {
    DELVECRAFT_COMPONENT(StaticBatch)
  public:
    /// The parts of one material merged, in the batch object's space.
    struct Group {
        std::shared_ptr<Material> material;
        std::shared_ptr<Mesh> mesh;
        /// the parts' bounding spheres in the batch object's space (centre, radius)
        std::vector<std::pair<glm::vec3, float>> spheres;
    };

    StaticBatch();
    ~StaticBatch() override;

    void onEnable() override;
    void onDisable() override;

    /// The batches active now.
    static const std::vector<StaticBatch*>& active();
    /// Brings every active batch up to date with its parts; the renderer calls it once a frame, before it
    /// gathers what to draw.
    static void refreshAll();

    void refresh();
    const std::vector<Group>& groups() const { return groups_; }
    /// Renderers merged now.
    int partCount() const { return static_cast<int>(parts_.size()); }
    /// Times the merged meshes were made (a measure of churn).
    long long merges() const { return merges_; }
    /// A merged renderer going away (switched off, destroyed): it is let go before the next frame.
    void release(MeshRenderer* r);

    static void reflect(Reflector<StaticBatch>&) {}

  private:
    struct Part {
        MeshRenderer* renderer = nullptr;
        const Mesh* mesh = nullptr;
        std::uint64_t meshVersion = 0;
        const Material* material = nullptr;
        /// the transforms from the part up to (not including) the batch object, and their versions
        std::vector<std::pair<const Transform*, unsigned long long>> chain;
        /// the part's space to the batch object's
        glm::mat4 toBatch{1.0f};
        int group = 0;
    };

    void collect();
    /// Whether the part still sits where it was merged, as it was; false lets it go.
    bool holds(Part& p) const;
    void letGo(Part& p);
    void merge(int group);
    void releaseAll();

    std::vector<Part> parts_;
    std::vector<Group> groups_;
    std::vector<bool> dirty_;
    bool collected_ = false;
    long long merges_ = 0;
};

}  // namespace engine
