#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/physics/rigid_body.hpp"

/// Moves its vehicle's centre of mass (lower keeps a truck on its wheels in a turn).
class CentreOfMass : public engine::Component {
    DELVECRAFT_COMPONENT(CentreOfMass)
public:
    /// metres, in the vehicle's local space
    glm::vec3 com{0.0f};
    engine::Handle<engine::RigidBody> rb;

    void start() override {
        rb = gameObject().getComponent<engine::RigidBody>();
        if (engine::RigidBody* body = rb.get()) body->setCenterOfMass(com);
    }
    static void reflect(engine::Reflector<CentreOfMass>& r) { r.field("com", &CentreOfMass::com); }
};
