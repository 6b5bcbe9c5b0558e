#include "game/aids/mission_skill.hpp"

std::vector<std::unique_ptr<MissionSkill>> makeMissionSkills() {
    std::vector<std::unique_ptr<MissionSkill>> skills;
    return skills;
}
