#include "game/missions/excavatorchain.hpp"

#include "engine/physics/rigid_body.hpp"

void Excavatorchain::update() {
    if (!chainMaterial) return;
    const auto* rb = gameObject().getComponent<engine::RigidBody>();
    // metres per second, set (not added) as the offset
    chainMaterial->mainTextureOffset = {0.0f, rb ? rb->speed() : 0.0f};
}
