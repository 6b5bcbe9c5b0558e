#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The dumper truck's tipper: its body and the hydraulic bar that lifts it follow the tool panel's stick.
/// Raising the body past 20 degrees with a load aboard counts a dump and starts the pouring effect; a sand
/// load then runs out step by step. Only the truck being driven answers the stick, and only while its tool
/// panel is on screen.
class DumperToolWorking : public engine::Component {
    DELVECRAFT_COMPONENT(DumperToolWorking)
public:
    /// the tipping body
    engine::Handle<engine::GameObject> dumperBack;
    /// the hydraulic bar that lifts it
    engine::Handle<engine::GameObject> dumperBackBar;
    /// degrees per second at full deflection
    float dumperBackSpeed = 25.0f;
    float dumperBackBarSpeed = 70.0f;
    /// from a counted dump until the body is lowered below 20 degrees
    bool ActivateParticles = false;
    /// the heap's scale step while it empties
    float fillingSpeedCounter = -0.01f;
    /// progress of the running emptying; 1 between emptyings
    float counter = 1.0f;
    engine::Handle<engine::GameObject> dumperSand;
    engine::Handle<engine::GameObject> dumperParticles;
    engine::Handle<engine::GameObject> DumperStones;

    // Degrees.
    static constexpr float kBodyMax = 55.0f;
    static constexpr float kBarMax = 90.0f;
    /// the body raised this far tips its load
    static constexpr float kDumpAngle = 20.0f;
    /// a dump of stones that leaves tasks undone fails at this angle or more
    static constexpr float kSpillAngle = 30.0f;
    /// What the emptying's steps after its first compare with (the first compares with 0 and goes on).
    static constexpr float kEmptyTarget = 0.3f;

    void update() override;
    void LevelComplete();

    static void reflect(engine::Reflector<DumperToolWorking>& r);

private:
    engine::Routine empty(float target);
};
