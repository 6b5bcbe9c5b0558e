#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.hpp"
#include "game/aids/mission_skill.hpp"
#include "game/aids/player_view.hpp"
#include "game/aids/route_planner.hpp"

namespace engine {
class GameObject;
}

/// Plowing loose stones into the area marked on the ground, one at a time, as a player does it: pick a
/// stone whose way in is clear, come up behind it on the line from the stone towards the area (round the
/// way a stone can be pushed when the area is not in a straight line, out of the tunnel say), push it
/// through with the blade, keeping it in the blade's middle, back off once it is well inside (or when it
/// slips off the blade or sticks), take the next. When no stone lies outside, the autopilot drives on to the
/// map's places (the parking place that comes up). Works the tractor only.
class PlowSkill : public MissionSkill {
public:
    bool drive(Autopilot& pilot) override;
    void reset() override;
    /// Leaves the stone it was after to the others for a while.
    void stuck(Autopilot& pilot) override;

private:
    enum class Phase { GetBehind, TurnRound, LineUp, Push, Back };
    struct Scene;
    void begin(Phase phase, Autopilot& pilot);
    /// One frame of turning round to face a way, in a few goes.
    void turnToward(Autopilot& pilot, const glm::vec2& way, const glm::vec2& at, const std::string& name);
    /// Chooses the next stone to push; nullptr when there is none.
    const PlayerView::Stone* pick(const Scene& scene);
    /// Plans the way a stone goes to the area, with room for the tractor behind it.
    std::vector<glm::vec2> stoneRoute(const Scene& scene, const glm::vec2& stone);
    static RoutePlanner::Profile stoneProfile(const Scene& scene);
    /// The point `lead` metres on along a way from its point nearest `stone`.
    static glm::vec2 leadPoint(const std::vector<glm::vec2>& route, const glm::vec2& stone, float lead);

    Phase phase_ = Phase::GetBehind;
    engine::Handle<engine::GameObject> target_;
    /// real seconds when the phase began
    double phaseSince_ = 0.0;
    /// Lining up: backing along the line to come again, since when.
    bool reversing_ = false;
    /// How the tractor comes up behind the stone: turning to face its way, then backing along a way round
    /// the others; or forwards by a route (and turning round there).
    enum class Approach { Turn, Back, Forward };
    Approach approach_ = Approach::Turn;
    /// Turning round behind the stone: the way it drives now (1 forward, -1 back) and from where.
    float turnLeg_ = 1.0f;
    glm::vec2 legFrom_{0.0f};
    double reversingSince_ = 0.0;
    /// real seconds when the tractor last moved while lining up
    double movingAt_ = 0.0;
    /// Backing off: from where, along which way.
    glm::vec2 backFrom_{0.0f}, backWay_{0.0f};
    /// metres to the side of the stone's line the tractor pushes it from (to its right positive): off the
    /// blade's middle along a wall
    float lane_ = 0.0f;
    /// Pushing: where the stone was when it last moved on, and when; its least distance to the area.
    glm::vec2 pushedFrom_{0.0f};
    float best_ = 1e30f;
    double progressAt_ = 0.0;
    /// The target stone's way to the area, and where and when it was planned.
    RoutePlanner stonePlanner_, tractorPlanner_;
    std::vector<glm::vec2> route_;
    /// Backing up to the place behind a stone: the way, where to, and when it was planned.
    std::vector<glm::vec2> backRoute_;
    glm::vec2 backGoal_{0.0f};
    double backPlannedAt_ = -1e9;
    glm::vec2 plannedFrom_{0.0f};
    double plannedAt_ = -1e9;
    /// Tries per stone: one that will not go is left for the others for a while.
    std::map<const engine::GameObject*, int> tries_;
    /// The stones put in.
    std::set<const engine::GameObject*> done_;
    /// The area the stones went into, by the tractor that took them there: once it leaves the map (enough
    /// are in), the plowing is over, whatever other pad comes up (the tractor's parking place).
    engine::Handle<engine::GameObject> area_, areaTractor_;
    bool areaSeen_ = false;
};
