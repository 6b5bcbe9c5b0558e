#pragma once
#include "engine/core/handle.hpp"
#include "game/aids/mission_skill.hpp"

namespace engine {
class GameObject;
}

/// Drilling through stones that block the way, as a player does it: the drill on before the stones, one
/// stone at a time lined up from a few metres back and rammed until it is gone, backing off to line up
/// the next, and the drill off again once the way is clear (the autopilot then drives on to the map's
/// place beyond). Works the tunnel driller only.
class DrillerSkill : public MissionSkill {
public:
    bool drive(Autopilot& pilot) override;
    void reset() override;

private:
    engine::Handle<engine::GameObject> target_;
    bool ramming_ = false;
    /// real seconds when the ram began
    double rammingSince_ = 0.0;
};
