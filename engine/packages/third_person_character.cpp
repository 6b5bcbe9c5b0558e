#include "engine/packages/third_person_character.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"

namespace engine {
namespace {
constexpr float kPi = 3.14159265358979f;

glm::vec3 moveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    return len <= maxStep || len == 0.0f ? to : from + d / len * maxStep;
}

/// Radius, height and centre of the capsule on the object, or a person's size when it has none.
void capsuleOf(const GameObject& o, float& radius, float& height, glm::vec3& centre) {
    radius = 0.35f;
    height = 1.8f;
    centre = {0.0f, 0.9f, 0.0f};
    if (auto* c = o.getComponent<CapsuleCollider>()) {
        radius = c->radius();
        height = std::max(c->height(), 2.0f * c->radius());
        centre = c->center();
    }
}
}  // namespace

void ThirdPersonCharacter::move(const glm::vec3& worldMove) {
    glm::vec3 m(worldMove.x, 0.0f, worldMove.z);
    const float len = glm::length(m);
    move_ = len > 1.0f ? m / len : m;
}

void ThirdPersonCharacter::onDisable() {
    move_ = glm::vec3(0.0f);
    speed_ = 0.0f;
}

void ThirdPersonCharacter::fixedUpdate() {
    auto* rb = gameObject().getComponent<RigidBody>();
    if (!rb || rb->isKinematic) return;
    const float dt = Time::fixedDeltaTime();
    float radius, height;
    glm::vec3 centre;
    capsuleOf(gameObject(), radius, height, centre);
    const glm::vec3 pos = transform().position();
    const glm::vec3 bottom = pos + centre - glm::vec3(0.0f, height * 0.5f - radius, 0.0f);  // lower sphere's centre

    // Standing on something? A ray down from inside the capsule's lower sphere.
    RaycastHit ground;
    grounded_ = Physics::raycast(bottom, glm::vec3(0, -1, 0), ground, radius + groundTolerance) &&
                ground.rigidbody != rb;
    slope_ = grounded_ ? glm::degrees(std::acos(std::clamp(ground.normal.y, -1.0f, 1.0f))) : 0.0f;

    const float stick = glm::length(move_);
    const float speed = stick >= runFrom ? runSpeed : walkSpeed * std::min(1.0f, stick / 0.75f);
    glm::vec3 wanted = stick > 1e-4f ? move_ / stick * speed : glm::vec3(0.0f);

    // Walls, vehicles and stones in the way stop the step into them (it does not shove them).
    glm::vec3 blockers[2];
    int blocked = 0;
    if (glm::length(wanted) > 0.0f) {
        const glm::vec3 dir = glm::normalize(wanted);
        for (float h : {0.35f, 1.2f}) {
            RaycastHit block;
            const glm::vec3 from = pos + glm::vec3(0.0f, std::min(h, height - 0.1f), 0.0f);
            if (Physics::raycast(from, dir, block, radius + 0.15f) && block.rigidbody != rb &&
                block.normal.y < std::cos(glm::radians(maxSlope))) {
                glm::vec3 n(block.normal.x, 0.0f, block.normal.z);
                if (glm::length(n) > 1e-4f) {
                    n = glm::normalize(n);
                    const float into = glm::dot(wanted, n);
                    if (into < 0.0f) wanted -= n * into;
                    blockers[blocked++] = n;
                }
            }
        }
    }

    glm::vec3 v = rb->velocity();
    if (grounded_) {
        // Too steep to climb: no walking up it.
        if (slope_ > maxSlope) {
            glm::vec3 downhill(ground.normal.x, 0.0f, ground.normal.z);
            if (glm::length(downhill) > 1e-4f) {
                downhill = glm::normalize(downhill);
                const float up = -glm::dot(wanted, downhill);
                if (up > 0.0f) wanted += downhill * up;
            }
        }
        const glm::vec3 horizontal = moveTowards(glm::vec3(v.x, 0.0f, v.z), wanted, acceleration * dt);
        v.x = horizontal.x;
        v.z = horizontal.z;
        // Follow the ground down a slope instead of stepping off into the air. Still above it (dropping
        // onto it, stepping off a kerb) it keeps falling as fast as it falls: held to the slow follow, it
        // would float down the last of the tolerance.
        if (slope_ <= maxSlope && v.y <= 0.5f) {
            const float ny = std::max(ground.normal.y, 0.2f);
            const float along = -(ground.normal.x * v.x + ground.normal.z * v.z) / ny;
            const float gap = ground.distance - radius / ny;
            v.y = gap > 0.05f ? std::min(v.y, along - 0.1f) : along - 0.1f;
        }
    } else {
        // A little say in the air.
        const glm::vec3 horizontal = moveTowards(glm::vec3(v.x, 0.0f, v.z), wanted, 2.0f * dt);
        v.x = horizontal.x;
        v.z = horizontal.z;
    }
    // What it walks into stops it at once: at a run it would take longer to slow down than the look
    // ahead gives it, and it would shove a stone or a crate on the way.
    for (int i = 0; i < blocked; ++i) {
        const float into = v.x * blockers[i].x + v.z * blockers[i].z;
        if (into < 0.0f) {
            v.x -= blockers[i].x * into;
            v.z -= blockers[i].z * into;
        }
    }
    rb->setVelocity(v);
    speed_ = std::sqrt(v.x * v.x + v.z * v.z);

    // Face where it goes.
    float spin = 0.0f;
    if (stick > 0.05f) {
        const glm::vec3 f = transform().forward();
        const float have = std::atan2(f.x, f.z), want = std::atan2(move_.x, move_.z);
        float d = want - have;
        while (d > kPi) d -= 2.0f * kPi;
        while (d < -kPi) d += 2.0f * kPi;
        const float maxTurn = glm::radians(turnSpeed);
        spin = std::clamp(d / dt, -maxTurn, maxTurn);
    }
    rb->setAngularVelocity({0.0f, spin, 0.0f});
}

void ThirdPersonUserControl::update() {
    auto* character = gameObject().getComponent<ThirdPersonCharacter>();
    if (!character) return;
    const float h = Input::getAxis(horizontalAxis), v = Input::getAxis(verticalAxis);
    const bool pushed = h * h + v * v > 0.02f;
    // The view's "up" is taken when the stick is pushed and kept while it stays pushed: the camera swinging
    // round behind the character would otherwise turn "right" with it, and the character would spin.
    if (!pushed || !held_) {
        forward_ = glm::vec3(0.0f, 0.0f, 1.0f);
        if (const Camera* cam = Camera::main()) {
            const glm::vec3 f = cam->transform().forward();
            const glm::vec3 flat(f.x, 0.0f, f.z);
            if (glm::length(flat) > 1e-3f) forward_ = glm::normalize(flat);
        }
    }
    held_ = pushed;
    const glm::vec3 right(forward_.z, 0.0f, -forward_.x);
    character->move(forward_ * v + right * h);
}

void ThirdPersonUserControl::onDisable() {
    held_ = false;
    if (auto* character = gameObject().getComponent<ThirdPersonCharacter>()) character->move(glm::vec3(0.0f));
}

namespace {
std::vector<NavMeshObstacle*>& obstacles() {
    static std::vector<NavMeshObstacle*> list;
    return list;
}
}  // namespace

void NavMeshObstacle::onEnable() { obstacles().push_back(this); }
void NavMeshObstacle::onDisable() { std::erase(obstacles(), this); }
NavMeshObstacle::~NavMeshObstacle() { std::erase(obstacles(), this); }
const std::vector<NavMeshObstacle*>& NavMeshObstacle::enabledObstacles() { return obstacles(); }

}  // namespace engine
