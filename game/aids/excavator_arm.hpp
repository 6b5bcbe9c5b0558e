#pragma once
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/handle.hpp"

namespace engine {
class GameObject;
}

/// The excavator's arm as a player sees it on screen: where the turntable points, how far the big arm, the
/// small arm and the bucket are tilted, where the bucket's hinge is; and, the other way round, the joints'
/// angles that put the hinge at a point with the bucket tipped by a given angle. Everything is measured off
/// the jointed model itself (its pieces' places and turns), so it follows whatever the model is.
///
/// The arm works in one vertical plane that the turntable turns: the big arm and the small arm tilt in
/// it, and the bucket with them. The bucket's tip is its angle from upright (its hollow open to the sky):
/// positive tips its mouth down, pouring.
class ExcavatorArm {
public:
    struct Joints {
        /// degrees: the turntable's turn from straight ahead (towards the vehicle's right positive)
        float yaw = 0.0f;
        /// degrees: the joints' own tilt, as the arm's controls move them
        float big = 0.0f, small = 0.0f, scoop = 0.0f;
    };

    /// Finds the arm's pieces on the vehicle; false when it has none.
    bool look(const engine::GameObject& excavator);
    bool seen() const { return static_cast<bool>(bucket_); }

    /// The joints as they stand.
    Joints joints() const;
    /// World position of the bucket's hinge, and of the middle of its floor's top.
    glm::vec3 hinge() const;
    glm::vec3 floorMiddle() const;
    /// Degrees the bucket is tipped from upright now.
    float tip() const;
    /// Whether a point (world) lies in the bucket's hollow, with a margin (metres) round it and `above`
    /// metres more on its open side (what sticks out of it, or bounces in it).
    bool inBucket(const glm::vec3& p, float margin = 0.15f, float above = 0.0f) const;

    /// The joints that put the hinge at `hinge` (world) with the bucket tipped `tip` degrees, within the
    /// joints' limits; nothing when it is out of reach.
    std::optional<Joints> reach(const glm::vec3& hinge, float tip) const;
    /// Where the hinge is for some joints (world): the other way round from reach().
    glm::vec3 hingeFor(const Joints& j) const;
    /// The hinge point (world) that puts the middle of the upright bucket's floor over a point on the
    /// ground, sunk `below` metres under it.
    glm::vec3 hingeToScoop(const glm::vec3& ground, float below) const;
    /// Metres from the turntable's axis to a world point, across the ground.
    float radiusOf(const glm::vec3& p) const;
    /// The turntable's yaw that points the arm at a world point.
    float yawTo(const glm::vec3& p) const;
    /// The world point `radius` metres out from the turntable's axis at a yaw, at a world height.
    glm::vec3 around(float yaw, float radius, float height) const;

    // The joints' limits, degrees.
    static constexpr float kBigMax = 55.0f, kSmallMax = 118.0f, kScoopMax = 125.0f;

private:
    /// The vehicle's space: what the turntable stands on.
    glm::vec3 toVehicle(const glm::vec3& world) const;
    glm::vec3 toWorld(const glm::vec3& vehicle) const;

    engine::Handle<engine::GameObject> vehicle_, turntable_, mount_, big_, small_, bucket_;
    // Measured off the model, in metres and degrees.
    /// the turntable's axis in the vehicle's space
    glm::vec3 axis_{0.0f};
    /// the big arm's foot from the axis: forward (radial) and up, in the upper works' frame
    float footOut_ = 0.0f, footUp_ = 0.0f;
    /// the arms' lengths and their directions at angle 0 (big arm on its mount, small arm on the big arm)
    float bigLength_ = 1.0f, bigRest_ = 0.0f, smallLength_ = 1.0f, smallRest_ = 0.0f;
    /// the bucket's own turn when it is upright: joint angles big + small + scoop add up to this
    float upright_ = 180.0f;
    /// the hollow in the bucket's own frame (its hinge at the origin)
    glm::vec3 hollowMin_{0.0f}, hollowMax_{0.0f};
    /// the middle of the floor's top in the bucket's own frame
    glm::vec3 floor_{0.0f};
    /// the way out of the hollow's top in the bucket's own frame (away from its floor)
    glm::vec3 openSide_{0.0f};
};
