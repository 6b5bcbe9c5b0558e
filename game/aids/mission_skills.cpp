/*
 * Creates one of each mission skill, owned by the returned vector. The push order is the priority:
 * an earlier skill that takes a frame keeps it from the later ones.
 */
#include "game/aids/mission_skill.hpp"

#include "game/aids/driller_skill.hpp"
#include "game/aids/dumper_skill.hpp"
#include "game/aids/excavator_skill.hpp"
#include "game/aids/plow_skill.hpp"

std::vector<std::unique_ptr<MissionSkill>> makeMissionSkills() {
    std::vector<std::unique_ptr<MissionSkill>> skills;
    skills.push_back(std::make_unique<DrillerSkill>());
    skills.push_back(std::make_unique<PlowSkill>());
    skills.push_back(std::make_unique<ExcavatorSkill>());
    skills.push_back(std::make_unique<DumperSkill>());
    return skills;
}
