/*
 * Turns movement and animator state into joint angles each frame. start finds the joints under the
 * model and notes the model's rest height. update measures ground speed from the change in
 * position, then picks one pose source by the animator's state name: driveCar, the kneeling blend,
 * or walking for anything else. The chosen Pose goes through apply, the one place that writes to
 * the joints. Only the gait and breathing phases, the last position and the rest height carry over
 * between frames.
 */
#include "game/ingame/character_figure.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/ui/animator.hpp"

using engine::GameObject;

namespace {
constexpr float kTwoPi = 6.2831853f;

// Depth-first search that includes the root. The first match in child order wins, so joint names
// should be unique under the model.
GameObject* findDeep(GameObject* root, std::string_view name) {
    if (!root) return nullptr;
    if (root->name == name) return root;
    for (GameObject* c : root->children())
        if (GameObject* f = findDeep(c, name)) return f;
    return nullptr;
}

// Clamps before easing, so callers can pass a window such as (u - 0.6) / 0.4 and get 0 before it
// and 1 after it.
float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
}  // namespace

// A joint that is not found leaves an empty handle, which apply skips, so a partial figure still
// poses the rest.
void CharacterFigure::start() {
    GameObject* m = model.get();
    hips_ = findDeep(m, "Hips");
    legL_ = findDeep(m, "LegL");
    legR_ = findDeep(m, "LegR");
    kneeL_ = findDeep(m, "KneeL");
    kneeR_ = findDeep(m, "KneeR");
    chest_ = findDeep(m, "Chest");
    armL_ = findDeep(m, "ArmL");
    armR_ = findDeep(m, "ArmR");
    if (m) modelY_ = m->transform().localPosition().y;
}

// Blends field by field in the order Pose declares them; a new Pose field has to be added here
// too, or it comes out as 0.
CharacterFigure::Pose CharacterFigure::mix(const Pose& a, const Pose& b, float t) {
    auto l = [t](float x, float y) { return x + (y - x) * t; };
    return {l(a.legL, b.legL),   l(a.legR, b.legR), l(a.kneeL, b.kneeL), l(a.kneeR, b.kneeR),
            l(a.armL, b.armL),   l(a.armR, b.armR), l(a.armLSide, b.armLSide), l(a.armRSide, b.armRSide),
            l(a.chest, b.chest), l(a.drop, b.drop)};
}

CharacterFigure::Pose CharacterFigure::walking(float speed, float dt) {
    Pose p;
    // The phase advances with distance, not time: 1.4 m at a strideLength of 1.4 is one full
    // cycle. The lower bound of 0.1 keeps a zero stride from dividing by zero.
    phase_ = std::fmod(phase_ + speed * dt / std::max(strideLength, 0.1f) * kTwoPi, kTwoPi);
    breath_ = std::fmod(breath_ + dt * 1.6f, kTwoPi);
    // Degrees of swing: 16 at 1 m/s, 32 at 2 m/s, then 6 more for each further m/s, so 44 at 4
    // m/s. At rest it is 0 and the limbs hang straight.
    const float swing = std::min(1.0f, speed / 2.0f) * 32.0f + std::max(0.0f, speed - 2.0f) * 6.0f;
    const float s = std::sin(phase_);
    // Legs swing opposite each other, the knee bending as the leg comes through; arms swing against them.
    p.legL = -swing * s;
    p.legR = swing * s;
    // The max cuts off the negative half of the wave, so a knee bends one way only; the right knee
    // runs half a cycle later.
    p.kneeL = swing * 0.9f * std::max(0.0f, std::sin(phase_ + 1.3f));
    p.kneeR = swing * 0.9f * std::max(0.0f, std::sin(phase_ + 1.3f + 3.14159f));
    p.armL = swing * 0.8f * s;
    p.armR = -swing * 0.8f * s;
    p.armLSide = 6.0f;
    p.armRSide = 6.0f;
    p.chest = speed > 0.1f ? 4.0f : 1.5f * std::sin(breath_);
    return p;
}

// Maps the animator's step number and clip progress to a pose. Negative leg and arm angles reach
// forward. A step outside 1 to 6 gives the standing pose.
CharacterFigure::Pose CharacterFigure::driveCar(float status, float t) const {
    Pose standing;
    standing.armLSide = standing.armRSide = 6.0f;
    Pose seated;
    seated.legL = seated.legR = -88.0f;
    seated.kneeL = seated.kneeR = 85.0f;
    seated.armL = seated.armR = -55.0f;  // hands on the wheel
    seated.armLSide = seated.armRSide = 4.0f;
    seated.drop = sitDrop;
    const int step = static_cast<int>(std::lround(status));
    const float u = std::clamp(t, 0.0f, 1.0f);
    switch (step) {
        case 1: {  // reach for the handle with the right hand and pull the door open
            Pose p = standing;
            // Reaches -70 degrees by half the clip, holds until 0.6, then eases back to -45.
            // DriveVehicle starts turning the door at the same 0.6.
            p.armR = -70.0f * smooth(u / 0.5f) + 25.0f * smooth((u - 0.6f) / 0.4f);
            p.chest = 6.0f * smooth(u / 0.5f);
            return p;
        }
        case 2: {  // climb in: one leg first, then down into the seat
            // The blend runs from 0.2 to 0.9 of the clip, while the extra left leg lift peaks at
            // 0.25 and is gone by 0.5.
            Pose p = mix(standing, seated, smooth((u - 0.2f) / 0.7f));
            p.legL -= 25.0f * std::sin(3.14159f * std::clamp(u / 0.5f, 0.0f, 1.0f));
            return p;
        }
        case 3: {  // reach out and pull the door shut
            Pose p = seated;
            p.armL = -60.0f;
            p.armLSide = 40.0f * std::sin(3.14159f * u);
            return p;
        }
        case 4:
            return seated;
        case 5: {  // push the door and climb out
            // The left arm's blended values are replaced below, so the hand stays on the door
            // while the body is already rising.
            Pose p = mix(seated, standing, smooth((u - 0.25f) / 0.6f));
            p.armL = -60.0f * (1.0f - smooth((u - 0.3f) / 0.5f));
            p.armLSide = 35.0f * (1.0f - smooth(u / 0.6f));
            return p;
        }
        case 6: {  // swing the door shut behind
            Pose p = standing;
            p.armR = -45.0f * std::sin(3.14159f * std::clamp(u / 0.6f, 0.0f, 1.0f));
            return p;
        }
        default:
            return standing;
    }
}

void CharacterFigure::update() {
    const float dt = engine::Time::deltaTime();
    const glm::vec3 pos = transform().position();
    float speed = 0.0f;
    if (hasLast_ && dt > 0.0f) {
        const glm::vec3 d = pos - lastPos_;
        // Height is ignored, and the cap of 8 m/s keeps a sudden jump in position from throwing
        // the limbs about. The first frame has no earlier position and counts as standing.
        speed = std::min(8.0f, std::sqrt(d.x * d.x + d.z * d.z) / dt);
    }
    lastPos_ = pos;
    hasLast_ = true;

    Pose p;
    auto* a = gameObject().getComponent<engine::Animator>();
    const engine::Animator::StateInfo state = a ? a->currentState(0) : engine::Animator::StateInfo{};
    if (state.name == "Drive Car") {
        p = driveCar(a->getFloat("CarStatus"), state.normalizedTime);
    } else if (state.name == "BombFit") {
        // Down on one knee, both hands at the rocks.
        const float u = smooth(state.normalizedTime / 0.3f);
        Pose kneel;
        kneel.legL = -80.0f;
        kneel.kneeL = 85.0f;
        kneel.legR = 10.0f;
        kneel.kneeR = 95.0f;
        kneel.armL = kneel.armR = -75.0f;
        kneel.chest = 20.0f;
        kneel.drop = 0.45f;
        p = mix(Pose{}, kneel, u);
    } else {
        p = walking(speed, dt);
    }
    apply(p);
}

// The side angle is negated for the left arm, so equal positive values mirror the two arms.
void CharacterFigure::apply(const Pose& p) {
    auto turn = [](engine::Handle<GameObject>& j, float x, float z) {
        if (GameObject* o = j.get()) o->transform().setLocalEulerAngles({x, 0.0f, z});
    };
    turn(legL_, p.legL, 0.0f);
    turn(legR_, p.legR, 0.0f);
    turn(kneeL_, p.kneeL, 0.0f);
    turn(kneeR_, p.kneeR, 0.0f);
    turn(armL_, p.armL, -p.armLSide);
    turn(armR_, p.armR, p.armRSide);
    turn(chest_, p.chest, 0.0f);
    if (GameObject* m = model.get()) {
        glm::vec3 lp = m->transform().localPosition();
        // Measured from the height stored in start, not from the current one, so the drop does not
        // add up frame after frame.
        lp.y = modelY_ - p.drop;
        m->transform().setLocalPosition(lp);
    }
}

void CharacterFigure::reflect(engine::Reflector<CharacterFigure>& r) {
    r.field("model", &CharacterFigure::model)
        .field("strideLength", &CharacterFigure::strideLength)
        .field("sitDrop", &CharacterFigure::sitDrop);
}
