#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

class RigidBody;
class CapsuleCollider;

/// Walks a person over the ground: the capsule on its object's rigid body is given the velocity the
/// requested move asks for, along the ground it stands on, up and down slopes a person can climb; it turns
/// to face where it goes, falls when there is no ground under it, and stops against what it walks into
/// rather than shoving it. The body's rotation should be frozen about x and z (it stays upright) and free
/// about y (it turns by its angular velocity).
class ThirdPersonCharacter : public Component {
    DELVECRAFT_COMPONENT(ThirdPersonCharacter)
public:
    /// metres per second at a stick pushed most of the way
    float walkSpeed = 2.0f;
    /// metres per second with the stick pushed fully
    float runSpeed = 3.8f;
    /// stick deflection (0..1) from which it runs
    float runFrom = 0.95f;
    /// metres per second squared of speeding up and slowing down on the ground
    float acceleration = 12.0f;
    /// degrees per second it turns towards where it goes
    float turnSpeed = 540.0f;
    /// degrees: steeper ground cannot be walked up
    float maxSlope = 40.0f;
    /// metres below the capsule's bottom that still count as standing on the ground
    float groundTolerance = 0.3f;

    /// The move wanted from now on, in world space along the ground: length 0 (stand) to 1 (full stick).
    void move(const glm::vec3& worldMove);
    const glm::vec3& requestedMove() const { return move_; }
    bool isGrounded() const { return grounded_; }
    /// Horizontal speed, metres per second.
    float speed() const { return speed_; }
    /// The slope of the ground under it, degrees (0 when in the air).
    float groundSlope() const { return slope_; }

    void onDisable() override;
    void fixedUpdate() override;

    static void reflect(Reflector<ThirdPersonCharacter>& r) {
        r.field("walkSpeed", &ThirdPersonCharacter::walkSpeed)
            .field("runSpeed", &ThirdPersonCharacter::runSpeed)
            .field("runFrom", &ThirdPersonCharacter::runFrom)
            .field("acceleration", &ThirdPersonCharacter::acceleration)
            .field("turnSpeed", &ThirdPersonCharacter::turnSpeed)
            .field("maxSlope", &ThirdPersonCharacter::maxSlope)
            .field("groundTolerance", &ThirdPersonCharacter::groundTolerance);
    }

private:
    glm::vec3 move_{0.0f};
    bool grounded_ = false;
    float speed_ = 0.0f;
    float slope_ = 0.0f;
};

/// The player's hands on the character: reads two input axes (the on-screen joystick, the keyboard, a
/// pad's stick) and asks the character on the same object to walk that way, relative to where the camera
/// looked when the stick was pushed: up on the stick walks away from the camera.
class ThirdPersonUserControl : public Component {
    DELVECRAFT_COMPONENT(ThirdPersonUserControl)
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    void update() override;
    void onDisable() override;

    static void reflect(Reflector<ThirdPersonUserControl>& r) {
        r.field("horizontalAxis", &ThirdPersonUserControl::horizontalAxis)
            .field("verticalAxis", &ThirdPersonUserControl::verticalAxis);
    }

private:
    bool held_ = false;
    glm::vec3 forward_{0.0f, 0.0f, 1.0f};
};

/// Marks something others should walk or plan around while it is enabled (the player on foot); a
/// cylinder of `radius` and `height` metres standing on its object's origin.
class NavMeshObstacle : public Component {
    DELVECRAFT_COMPONENT(NavMeshObstacle)
public:
    float radius = 0.5f;
    float height = 2.0f;

    void onEnable() override;
    void onDisable() override;
    ~NavMeshObstacle() override;
    /// The obstacles enabled now, in the order they were enabled.
    static const std::vector<NavMeshObstacle*>& enabledObstacles();

    static void reflect(Reflector<NavMeshObstacle>& r) {
        r.field("radius", &NavMeshObstacle::radius).field("height", &NavMeshObstacle::height);
    }
};

}  // namespace engine
