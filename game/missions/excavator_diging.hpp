#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/physics/physics_world.hpp"

/// The excavator's bucket: finds out whether it is below the ground (a ray straight up meets the terrain),
/// publishes that dig point for the terrain brushes, shows sand in the bucket when it takes a scoop, pours
/// it when the scoop is tipped open, and counts a load when the pour lands in the dumper truck's body. In
/// the ground its solid walls turn into triggers, so the bucket sinks in instead of resting on it.
///
/// The bucket's children, in order: 0 the pouring effect, 1 the group of its box colliders, 2 the sand.
class ExcavatorDiging : public engine::Component {
    DELVECRAFT_COMPONENT(ExcavatorDiging)
public:
    /// The last result of the dig-point ray.
    engine::RaycastHit hit;
    /// world coordinates: where the upward ray from the bucket met the terrain
    static inline glm::vec3 hitPoint{0.0f};
    /// The bucket is below the terrain's surface this frame.
    static inline bool isdigg = false;

    engine::Handle<engine::GameObject> particles;
    engine::Handle<engine::GameObject> toolColliders;
    engine::Handle<engine::GameObject> sand;
    /// A pour has been counted and the bucket is not yet empty.
    bool fillingSand = false;

    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    void StopParticles();
    void LevelComplete();

    static void resetClassState() {
        hitPoint = glm::vec3(0.0f);
        isdigg = false;
    }

    static void reflect(engine::Reflector<ExcavatorDiging>& r);

private:
    void setToolCollidersTrigger(bool trigger);
};
