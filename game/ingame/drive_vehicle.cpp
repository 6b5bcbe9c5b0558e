/*
 * Runs the player's way into a car and out again as a state machine stepped in update.
 * onTriggerStay starts it: it offers the button in a door zone and, once GameController::driving
 * is set, copies the car's parts and sets gettingOnCar. From there the animator's clip time moves
 * playerCarStatus on, while the character, as a child of the seat, is moved by small steps each
 * frame. Sit holds until GameController::driving is cleared, and the way out ends back at Idle
 * with the walking parts on. CarComponents is told when the seat is taken or left.
 */
#include "game/ingame/drive_vehicle.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/packages/third_person_character.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/animator.hpp"
#include "game/core/event_manager.hpp"
#include "game/ingame/car_components.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/ingame/sound_manager.hpp"

using engine::GameObject;

namespace {
constexpr const char* kDriveCarState = "Drive Car";

// Lands exactly on the target once it is within one step, so it can't overshoot or jitter around
// it.
glm::vec3 moveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    return len <= maxStep || len == 0.0f ? to : from + d / len * maxStep;
}

/// Degrees between two rotations.
float angleBetween(const glm::quat& a, const glm::quat& b) {
    // The absolute value is needed because q and -q are the same rotation; the cap at 1 stops
    // rounding from handing acos a value it answers with NaN.
    const float d = std::min(1.0f, std::fabs(glm::dot(a, b)));
    return glm::degrees(2.0f * std::acos(d));
}

// Turns by a share of what is left: with 90 degrees to go and 5 allowed, slerp gets 5/90. The last
// step returns the target itself.
glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float angle = angleBetween(from, to);
    if (angle <= maxDegrees || angle == 0.0f) return to;
    return glm::slerp(from, to, maxDegrees / angle);
}

void playSound(void (SoundManager::*fn)()) {
    if (SoundManager* s = SoundManager::instance) (s->*fn)();
}
}  // namespace

const char* playerCarStatusName(PlayerCarStatus s) {
    switch (s) {
        case PlayerCarStatus::Idle: return "Idle";
        case PlayerCarStatus::OpenDoor: return "OpenDoor";
        case PlayerCarStatus::inCar: return "inCar";
        case PlayerCarStatus::RollDoor: return "RollDoor";
        case PlayerCarStatus::Sit: return "Sit";
        case PlayerCarStatus::OutCar: return "OutCar";
        case PlayerCarStatus::CloseDoor: return "CloseDoor";
    }
    // Reached only by a value outside the enum, such as a cast number.
    return "?";
}

void CharacterComponents::reflect(engine::Reflector<CharacterComponents>& r) {
    r.field("rigidBody", &CharacterComponents::rigidBody)
        .field("collider", &CharacterComponents::collider)
        .field("navMeshObstacle", &CharacterComponents::navMeshObstacle)
        .field("thirdPersonCharacter", &CharacterComponents::thirdPersonCharacter)
        .field("thirdPersonUserControl", &CharacterComponents::thirdPersonUserControl);
}

void DriveVehicle::start() { m_Animator = gameObject().getComponent<engine::Animator>(); }

float DriveVehicle::clipTime() const {
    const engine::Animator* a = m_Animator.get();
    // Without an animator every clip counts as played.
    return a ? a->currentState(0).normalizedTime : 1.0f;
}

// The steps share one animator state, so it must restart at 0: otherwise the next step would read
// the finished clip's time and end at once.
void DriveVehicle::nextStep(PlayerCarStatus s, float carStatus) {
    if (engine::Animator* a = m_Animator.get()) {
        a->setFloat("CarStatus", carStatus);
        a->play(kDriveCarState, 0, 0.0f);
    }
    playerCarStatus = s;
}

void DriveVehicle::moveAndTurnTo(GameObject& target, float degreesPerSecond) {
    moveAndTurnTo(target.transform().position(), target.transform().rotation(), degreesPerSecond);
}

// Makes one frame's share of the move, so a step has to call it every frame until the character
// arrives.
void DriveVehicle::moveAndTurnTo(const glm::vec3& position, const glm::quat& rotation,
                                 float degreesPerSecond) {
    const float dt = engine::Time::deltaTime();
    engine::Transform& t = transform();
    t.setPosition(moveTowards(t.position(), position, kMoveSpeed * dt));
    t.setRotation(rotateTowards(t.rotation(), rotation, degreesPerSecond * dt));
}

void DriveVehicle::turnDoorTo(float yDegrees, float degreesPerSecond) {
    GameObject* d = door.get();
    if (!d) return;
    const glm::quat want = engine::Transform::fromEuler({0.0f, yDegrees, 0.0f});
    d->transform().setLocalRotation(
        rotateTowards(d->transform().localRotation(), want, degreesPerSecond * engine::Time::deltaTime()));
}

void DriveVehicle::setDoorZone(bool on) {
    if (CarComponents* c = carComponents.get())
        if (GameObject* zone = c->DoorTrigger.get()) zone->setActive(on);
}

void DriveVehicle::ComponentsStatus(bool active) {
    if (auto* c = characterComponents.thirdPersonUserControl.get()) c->setEnabled(active);
    if (auto* c = characterComponents.thirdPersonCharacter.get()) c->setEnabled(active);
    if (auto* c = characterComponents.navMeshObstacle.get()) c->setEnabled(active);
    if (auto* c = characterComponents.rigidBody.get()) c->setKinematic(!active);
    if (auto* c = characterComponents.collider.get()) c->setEnabled(active);
}

void DriveVehicle::onTriggerStay(engine::Collider& other) {
    // While the sequence runs the character is on its way in or out: the zone has nothing to offer.
    if (gettingOnCar || !other.gameObject().compareTag("HandleTrigger")) return;
    // The button waits out the lock-out after the last request (after being put out of the car, for one):
    // a tap on it always counts.
    EventManager::GetInTheCarBtnEvent.raise(GameController::takesRequests());
    // The request is read from this flag and not passed in, so a car is entered only while the
    // character is inside its door zone.
    if (!GameController::driving) return;
    engine::Log::write("driving is active");
    CarComponents* car = other.gameObject().getComponentInParent<CarComponents>();
    if (!car) return;
    engine::Log::write("carcomponent is in");
    // The handle and seat must be in place before update runs with gettingOnCar set, since update
    // takes a missing one as a car that has gone.
    carComponents = car;
    handleTrigger = car->handleTrigger.get();
    door = car->door.get();
    sitPoint = car->sitPoint.get();
    gettingOnCar = true;
    EventManager::GetInTheCarBtnEvent.raise(false);
}

void DriveVehicle::onTriggerExit(engine::Collider& other) {
    if (other.gameObject().compareTag("HandleTrigger")) EventManager::GetInTheCarBtnEvent.raise(false);
}

// isSit outlives a disable, so enabling again while seated gives the car its flag back.
void DriveVehicle::onEnable() { tellCarSeated(isSit); }
void DriveVehicle::onDisable() { tellCarSeated(false); }

void DriveVehicle::tellCarSeated(bool seated) {
    if (CarComponents* c = carComponents.get()) c->setSeated(seated);
}

// Example: the car heads along +z and the handle on its +x side faces -x. Then out is +x, dir is
// (0.5, 0, 0.87) and the yaw is 30 degrees; on the other side it is -30. Without a handle the
// result is the car's heading, without a car the character's own.
glm::quat DriveVehicle::wayOn() const {
    const CarComponents* car = carComponents.get();
    const GameObject* handle = handleTrigger.get();
    const glm::vec3 here = transform().forward();
    auto flat = [](glm::vec3 v) {
        v.y = 0.0f;
        return glm::length(v) > 1e-3f ? glm::normalize(v) : glm::vec3(0.0f);
    };
    glm::vec3 dir = flat(here);
    if (car) {
        const glm::vec3 ahead = flat(car->transform().forward());
        // Out from the car's side: against the way the handle faces (it faces the car), square to the car.
        glm::vec3 out = handle ? -flat(handle->transform().forward()) : glm::vec3(0.0f);
        // Drops the part of out that lies along the car, so a handle set at a slant still gives
        // the full 30 degrees.
        out = flat(out - glm::dot(out, ahead) * ahead);
        const float a = glm::radians(kStepAwayDegrees);
        if (glm::length(ahead) > 0.0f) dir = flat(ahead * std::cos(a) + out * std::sin(a));
    }
    if (glm::length(dir) == 0.0f) return transform().rotation();
    return engine::Transform::fromEuler({0.0f, glm::degrees(std::atan2(dir.x, dir.z)), 0.0f});
}

void DriveVehicle::update() {
    if (!gettingOnCar) return;
    GameObject* handle = handleTrigger.get();
    GameObject* seat = sitPoint.get();
    if (!handle || !seat) {
        // The car went away under the character (its stage ended): stand where it is.
        gettingOnCar = false;
        if (gameObject().parent()) gameObject().setParent(nullptr, true);
        ComponentsStatus(true);
        playerCarStatus = PlayerCarStatus::Idle;
        return;
    }
    // Read once per frame, before any step restarts the clip, so at most one step is passed in a
    // frame.
    const float t = clipTime();
    switch (playerCarStatus) {
        case PlayerCarStatus::Idle: {
            // As a child of the seat from the first step on, the character is carried along if the
            // car moves.
            if (gameObject().parent() != seat) gameObject().setParent(seat, true);
            ComponentsStatus(false);
            moveAndTurnTo(*handle, 250.0f);
            // Equal as far as floats carry through the seat's transform.
            const bool there = glm::length(transform().position() - handle->transform().position()) < 1e-3f &&
                               std::fabs(glm::dot(transform().rotation(), handle->transform().rotation())) > 1.0f - 1e-6f;
            // Place and facing must both be reached: from 1.5 m away and turned by 180 degrees,
            // the walk takes 0.5 s and the turn 0.72 s, so the door waits for the turn.
            if (there) {
                if (engine::Animator* a = m_Animator.get()) {
                    a->setFloat("CarStatus", 1.0f);
                    a->setBool("DriveCar", true);
                    a->play(kDriveCarState, 0, 0.0f);
                }
                playSound(&SoundManager::OpenDoorSound);
                playerCarStatus = PlayerCarStatus::OpenDoor;
            }
            break;
        }
        case PlayerCarStatus::OpenDoor:
            // The door turns only between 0.6 and 1 of the clip. Its 45 degrees take 0.15 s at
            // this speed, so a clip much shorter than 0.4 s would leave it partly open.
            if (t >= 1.0f) nextStep(PlayerCarStatus::inCar, 2.0f);
            else if (t > 0.6f) turnDoorTo(45.0f, 300.0f);
            break;
        case PlayerCarStatus::inCar:
            if (CarComponents* c = carComponents.get()) c->driving = false;
            if (t >= 1.0f) {
                nextStep(PlayerCarStatus::RollDoor, 3.0f);
            } else if (t > 0.3f) {
                moveAndTurnTo(*seat, 250.0f);
            } else {
                const float dt = engine::Time::deltaTime();
                // Identity in local space is the seat's own facing, so the character turns in
                // place first and moves onto the seat after 0.3.
                transform().setLocalRotation(rotateTowards(transform().localRotation(), glm::quat(1, 0, 0, 0), 500.0f * dt));
            }
            break;
        case PlayerCarStatus::RollDoor:
            if (t >= 1.0f) {
                nextStep(PlayerCarStatus::Sit, 4.0f);
                // Arms the one-time block of Sit again; without this a second ride would not
                // switch the driving controls on.
                sitAnnounced_ = false;
                playSound(&SoundManager::CloseDoorSound);
            } else if (t > 0.5f) {
                turnDoorTo(0.0f, 250.0f);
            }
            break;
        case PlayerCarStatus::Sit:
            // Runs on the first frame of Sit, without waiting for the clip. The door zone goes off
            // so that it offers nothing while the character is inside.
            if (!sitAnnounced_) {
                sitAnnounced_ = true;
                EventManager::SwitchTpsAndVehicleControlsEvent.raise(true);
                isSit = true;
                tellCarSeated(true);
                setDoorZone(false);
            }
            // A request to walk made during the climb in has no effect until here, when the
            // sitting clip has also played out.
            if (t >= 1.0f && !GameController::driving) {
                nextStep(PlayerCarStatus::OutCar, 5.0f);
                playSound(&SoundManager::OpenDoorSound);
            }
            break;
        case PlayerCarStatus::OutCar:
            // He steps out to the handle turning the way on, not back to face the door: the camera comes
            // round behind him as he goes, and "up" then walks him on and away from the car.
            if (t >= 1.0f) nextStep(PlayerCarStatus::CloseDoor, 6.0f);
            else if (t > 0.3f) moveAndTurnTo(handle->transform().position(), wayOn(), 250.0f);
            else if (t > 0.1f) turnDoorTo(45.0f, 250.0f);
            // isSit makes this happen once, on the first frame of the step, so the walking camera
            // and controls are asked for before the character leaves the seat.
            if (isSit) {
                EventManager::SwitchTpsAndVehicleControlsEvent.raise(false);
                isSit = false;
                tellCarSeated(false);
            }
            // The zone can come back while the character is still beside the door: onTriggerStay
            // ignores it as long as gettingOnCar is set.
            setDoorZone(true);
            break;
        case PlayerCarStatus::CloseDoor:
            // The walking parts return at half of the clip, after the door has had from 0.2 to 0.5
            // to close. The character leaves the seat first, so its body isn't simulated as a
            // child of the car.
            if (t > 0.5f) {
                gettingOnCar = false;
                gameObject().setParent(nullptr, true);
                ComponentsStatus(true);
                playSound(&SoundManager::CloseDoorSound);
                // Upright, facing the way it turned to at the handle.
                const glm::vec3 f = transform().forward();
                // Keeps only the yaw, dropping any tilt taken over from a car on a slope: a
                // forward of (1, 0, 0) gives 90 degrees.
                transform().setRotation(engine::Transform::fromEuler({0.0f, glm::degrees(std::atan2(f.x, f.z)), 0.0f}));
                playerCarStatus = PlayerCarStatus::Idle;
            } else if (t > 0.2f) {
                turnDoorTo(0.0f, 250.0f);
                if (engine::Animator* a = m_Animator.get()) a->setBool("DriveCar", false);
            }
            break;
    }
}

// The car's handles are left out because onTriggerStay fills them anew for each car.
void DriveVehicle::reflect(engine::Reflector<DriveVehicle>& r) {
    r.field("characterComponents", &DriveVehicle::characterComponents);
    r.op("ComponentsStatus", &DriveVehicle::ComponentsStatus);
}
