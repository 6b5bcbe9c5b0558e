#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.hpp"
#include "game/aids/excavator_arm.hpp"
#include "game/aids/mission_skill.hpp"

namespace engine {
class GameObject;
class Joystick;
}  // namespace engine

/// Works the excavator's arm while its tool panel is on screen: it loads the loose stones it can reach into
/// the dumper truck beside it, one at a time (sink the bucket into the ground just short of a stone, slide
/// it under the stone, lift, swing over the truck's body, tip the bucket until the stone falls out); when
/// no stone is left within reach it digs sand and pours it into the truck instead. The arm is steered
/// through the panel's two sticks only: each frame the four axes are pushed towards the joint angles that
/// put the bucket where it is to go next.
class ExcavatorSkill : public MissionSkill {
public:
    bool drive(Autopilot& pilot) override;
    void reset() override;
    /// Near enough both the nearest stone it cannot reach and the truck's body.
    bool placeToWork(Autopilot& pilot, glm::vec2& at) override;

    /// What it is doing now, for the state dump: "reach stone", "lift stone", "carry stone", "tip bucket",
    /// "dig sand", "carry sand", "pour sand".
    const std::string& phase() const { return phase_; }

private:
    struct Waypoint {
        glm::vec3 hinge;
        /// degrees the bucket is tipped from upright
        float tip;
        std::string phase;
    };
    enum class Task { None, Stone, Sand };

    /// Plans the next load: a stone if one can be reached, else a scoop of sand.
    bool plan(Autopilot& pilot);
    /// side: where the bucket goes into the ground, 0 short of the stone, 1 beyond it, 2 beside it.
    void planStone(Autopilot& pilot, const glm::vec3& stone, int side);
    /// Where on the truck's floor to drop the next stone (world).
    glm::vec3 freeSlot(Autopilot& pilot, float carryHinge) const;
    /// Where the bucket's hinge is held to pour a stone onto a place (its mouth falls short of the hinge).
    glm::vec3 pourFrom(const glm::vec3& slot, float carryHinge) const;
    bool planSand(Autopilot& pilot);
    /// The waypoints from where the bucket is to `to`, in steps of at most `step` metres (a straight way
    /// for the bucket, not the arc its joints would swing it through).
    void addLine(const glm::vec3& from, const glm::vec3& to, float tip, const std::string& phase, float step);
    /// The hinge raised to `height` where the arm points now, at a reach it can hold up there.
    glm::vec3 raised(float height) const;
    /// A stone lies in the bucket.
    bool holdingStone(Autopilot& pilot) const;
    /// Whether the plan's way down to a stone keeps clear of the others.
    bool clearOf(const std::vector<glm::vec3>& stones, const glm::vec3& target) const;
    /// Whether the arm can reach every waypoint of the plan.
    bool reachable() const;
    /// Pushes the sticks towards the joints of a waypoint; true once they are there.
    bool steerTo(Autopilot& pilot, const ExcavatorArm::Joints& goal, float tolerance, bool gently);
    void letGo(Autopilot& pilot);

    /// Where the truck's body is (its floor's middle, its top), when it is in sight.
    bool seeTruck(Autopilot& pilot);
    bool inTruck(const glm::vec3& p) const;
    /// The height (world) the bucket's floor keeps to while it carries something over the site.
    float carryFloor() const;
    float groundAt(const glm::vec3& p) const;

    ExcavatorArm arm_;
    engine::Handle<engine::GameObject> armOf_;
    engine::Handle<engine::GameObject> truckBody_;
    glm::vec3 truckFloor_{0.0f};
    float truckTop_ = 0.0f;

    Task task_ = Task::None;
    std::vector<Waypoint> path_;
    size_t at_ = 0;
    /// the stone being loaded, where it lay
    glm::vec3 stone_{0.0f};
    std::string phase_;
    double waypointSince_ = 0.0;
    double tipSince_ = -1.0;
    /// the bucket has been tipped over the truck in this load
    bool tipped_ = false;
    int sandScoops_ = 0;
    /// rounds of trying the stones given up on again
    int retries_ = 0;
    double retriedAt_ = -1e9;
    /// stones given up on, where they lay: not tried again until they move
    std::vector<glm::vec3> skipped_;
};
