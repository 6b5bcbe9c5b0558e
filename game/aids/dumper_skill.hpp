#pragma once
#include "game/aids/mission_skill.hpp"

/// Tips the dumper truck's body while its tool panel is on screen: the panel's stick pushed up all the way
/// raises the body until it stands at its highest and the load has gone, and keeps it there.
class DumperSkill : public MissionSkill {
public:
    bool drive(Autopilot& pilot) override;
};
