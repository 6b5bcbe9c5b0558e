#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The excavator's arm, worked from the tool panel's two sticks: the turntable turns without limit, the
/// big arm, the small arm and the scoop tilt within their limits, each from one axis read past half
/// deflection. It also tells whether the scoop is up (holding its load). Only the excavator being driven
/// answers the sticks, and only while its tool panel is on screen: the keys and a pad's sticks that work the
/// same axes drive the vehicle the rest of the time.
class ExcavatorToolsWorking : public engine::Component {
    DELVECRAFT_COMPONENT(ExcavatorToolsWorking)
public:
    engine::Handle<engine::GameObject> bigArm;
    engine::Handle<engine::GameObject> smallArm;
    engine::Handle<engine::GameObject> scoopTool;
    /// the turntable
    engine::Handle<engine::GameObject> baseRotate;
    /// degrees per second at full deflection
    float bigArmSpeed = 25.0f;
    float smallArmSpeed = 25.0f;
    float baseArmSpeed = 25.0f;
    float scoopToolSpeed = 25.0f;

    /// The scoop's local angle about z is within 0 to 80 degrees: it holds what it took.
    static inline bool isShovelUp = false;

    // The joints' limits, degrees.
    static constexpr float kBigArmMax = 55.0f;
    static constexpr float kSmallArmMax = 118.0f;
    static constexpr float kScoopMax = 125.0f;
    static constexpr float kScoopUpMax = 80.0f;

    void update() override;

    /// The stick's value moves a joint only from half deflection on.
    static bool beyondDeadZone(float v) { return (v >= 0.5f && v <= 1.0f) || (v >= -1.0f && v <= -0.5f); }

    static void reflect(engine::Reflector<ExcavatorToolsWorking>& r);
};
