#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {
class AnimationPlayer;
class AudioSource;
}  // namespace engine

/// The tunnel driller's mission: the drill switched on and off from the HUD (its head turning and pushing,
/// its sound idling, biting harder against stone), the stones that block the tunnel crushed where the
/// running drill touches them and gone 5 s later, leaving their rubble and a task on the bar; the tunnel's
/// objective point, the tunnel camera and work lights inside it, the parking place at the end, and water.
class TunnelDrillerWorking : public engine::Component {
    DELVECRAFT_COMPONENT(TunnelDrillerWorking)
public:
    /// the drill head: it carries the drill's sound; its child 0 the clip that turns and pushes it
    engine::Handle<engine::GameObject> drillerTool;
    /// true while the drill runs
    bool isDrillStart = false;
    /// its child 0 is shown only while the driller is inside the tunnel
    engine::Handle<engine::GameObject> DrillerPlower;

    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onCollisionExit(const engine::Collision& collision) override;

    /// The HUD's driller buttons (through the hub): the drill on or off.
    void DrillSound(bool isActive);

    static void reflect(engine::Reflector<TunnelDrillerWorking>& r);

private:
    engine::AudioSource* drillAudio() const;
    engine::AnimationPlayer* drillClip() const;
    /// Volume and pitch of the drill's sound: 0.5 idling, 1 biting stone.
    void drillLoudness(float level);
    /// A crushed stone's last 5 s: then its rubble stays in the level and the stone goes.
    engine::Routine disappear(engine::Handle<engine::GameObject> stone);
};
