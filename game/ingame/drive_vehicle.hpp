#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {
class Animator;
class CapsuleCollider;
class NavMeshObstacle;
class RigidBody;
class ThirdPersonCharacter;
class ThirdPersonUserControl;
}  // namespace engine
class CarComponents;

/// The step of getting in or out that the character is at.
enum class PlayerCarStatus : int { Idle = 0, OpenDoor = 1, inCar = 2, RollDoor = 3, Sit = 4, OutCar = 5, CloseDoor = 6 };
const char* playerCarStatusName(PlayerCarStatus s);

/// The parts of the character that walk it, switched off together while it rides in a car.
struct CharacterComponents {
    engine::Handle<engine::RigidBody> rigidBody;
    engine::Handle<engine::CapsuleCollider> collider;
    engine::Handle<engine::NavMeshObstacle> navMeshObstacle;
    engine::Handle<engine::ThirdPersonCharacter> thirdPersonCharacter;
    engine::Handle<engine::ThirdPersonUserControl> thirdPersonUserControl;

    static void reflect(engine::Reflector<CharacterComponents>& r);
};

/// Gets the player character into a car and out again: walks it to the door handle, opens the door,
/// climbs in, closes the door and sits (the driving controls come on), and, once the player asks to walk,
/// the same in reverse. Driven every frame by the character's animator: each step plays its clip
/// ("CarStatus" 1 to 6 of the "Drive Car" state) and moves on when the clip's normalized time says so.
class DriveVehicle : public engine::Component {
    DELVECRAFT_COMPONENT(DriveVehicle)
public:
    CharacterComponents characterComponents;
    PlayerCarStatus playerCarStatus = PlayerCarStatus::Idle;
    /// the sequence is running
    bool gettingOnCar = false;
    /// the character counts as seated: the driving controls are on
    bool isSit = false;
    engine::Handle<CarComponents> carComponents;
    engine::Handle<engine::GameObject> handleTrigger, door, sitPoint;

    /// units per second of the straight moves
    static constexpr float kMoveSpeed = 3.0f;
    /// degrees out from the car's heading that the character turns to as he steps out
    static constexpr float kStepAwayDegrees = 30.0f;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    /// Walking parts on (true) or off, in this order: user control, character controller, navigation
    /// obstacle, the body (kinematic while off), the collider.
    void ComponentsStatus(bool active);
    engine::Animator* animator() const { return m_Animator.get(); }

    static void reflect(engine::Reflector<DriveVehicle>& r);

private:
    /// The animator's normalized time of layer 0's state.
    float clipTime() const;
    /// A step ends: the next clip starts from its beginning.
    void nextStep(PlayerCarStatus s, float carStatus);
    void moveAndTurnTo(engine::GameObject& target, float degreesPerSecond);
    void moveAndTurnTo(const glm::vec3& position, const glm::quat& rotation, float degreesPerSecond);
    /// Tells the car whether the character sits in it (it shows the get-out button only then).
    void tellCarSeated(bool seated);
    /// Upright, facing ahead along the car and a little out from its side: the way on once out.
    glm::quat wayOn() const;
    void turnDoorTo(float yDegrees, float degreesPerSecond);
    void setDoorZone(bool on);

    engine::Handle<engine::Animator> m_Animator;
    bool sitAnnounced_ = false;
};
