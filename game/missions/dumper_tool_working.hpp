#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The dumper truck's tipper: its body and the hydraulic bar that lifts it follow the tool panel's stick.
/// Raised past 20 degrees with a load aboard, the body tips its load out: the stones slide out as loose
/// stones and the sand runs out step by step onto the ground behind it. At the dump site that is a dump
/// and counts; anywhere short of it the load is lost and the level fails 2 s later. Only the truck being
/// driven answers the stick, and only while its tool panel is on screen.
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
    /// the body's load of stones; its children are the stones shown in the body
    engine::Handle<engine::GameObject> DumperStones;
    /// the gate at the back of the body, hung along its top edge (its local x): it swings open as the body
    /// rises, so that the load slides out under it
    engine::Handle<engine::GameObject> tailgate;

    // Degrees.
    static constexpr float kBodyMax = 55.0f;
    static constexpr float kBarMax = 90.0f;
    /// the body raised this far tips its load
    static constexpr float kDumpAngle = 20.0f;
    /// a dump of stones that leaves tasks undone fails at this angle or more
    static constexpr float kSpillAngle = 30.0f;
    /// What the emptying's steps after its first compare with (the first compares with 0 and goes on).
    static constexpr float kEmptyTarget = 0.3f;
    /// degrees the tailgate swings open for each degree the body rises, and at most
    static constexpr float kTailgateSwing = 2.0f;
    static constexpr float kTailgateOpen = 100.0f;
    /// kilograms: a stone of the load once it has slid out of the body
    static constexpr float kLooseStoneMass = 80.0f;
    /// metres the sand heaped behind the truck rises with each step of the emptying
    static constexpr float kLandedSandStep = 0.006f;

    void update() override;
    void LevelComplete();
    /// The load was tipped out short of the dump site: the level fails.
    void LoadLost();
    /// seconds from a load tipped out short of the dump site to the level's failure
    static constexpr float kLoadLostAfter = 2.0f;

    /// The truck has reached the place where its load goes: a tip counts as a dump from now on.
    void DumpSiteReached() { atDumpSite_ = true; }
    /// The sand that has run out of the body, heaped on the ground behind it; nullptr before any has.
    engine::GameObject* landedSand() const { return landedSand_.get(); }

    static void reflect(engine::Reflector<DumperToolWorking>& r);

private:
    engine::Routine empty(float target);
    /// The body tips its load: the stones shown in it become loose stones that slide out, and the load
    /// no longer counts as aboard.
    void tipOutStones();
    /// One step of the sand landing behind the truck.
    void landSand();
    /// Counts a finished dump of sand.
    void sandDumped();
    bool atDumpSite_ = false;
    engine::Handle<engine::GameObject> landedSand_;
};
