#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

class RigidBody;

/// Trails a target from behind: `distance` metres back along the target's heading and `height` metres above
/// it, easing into place, and looks at the target. It moves in late update, after everything else moved.
/// With `avoidWalls` it never ends inside anything solid: a sphere of `wallRadius` swept from the middle of
/// what the target rides on out to that place stops it in front of what it meets (a wall, the ground, a
/// rock, another vehicle), and where that leaves less than `nearest` metres (a rock at the target's back),
/// the view rises over the obstacle instead, looking down on the target, or else swings round to a side
/// with room.
class FollowCamera : public Component {
    DELVECRAFT_COMPONENT(FollowCamera)
public:
    Handle<GameObject> target;
    /// metres behind the target
    float distance = 10.0f;
    /// metres above the target
    float height = 5.0f;
    /// how fast the height eases in, per second (0: at once)
    float heightDamping = 2.0f;
    /// how fast the heading eases in, per second (0: at once)
    float rotationDamping = 3.0f;
    bool avoidWalls = false;
    /// metres kept between the camera and anything solid (the near plane stays clear of walls)
    float wallRadius = 0.3f;
    /// metres: the least room the view keeps from what it follows before it rises over what is in the way
    float nearest = 1.5f;

    /// Where the camera is headed for this frame's target pose (no easing, no walls).
    glm::vec3 wantedPosition() const;
    /// Puts the camera at its wanted place at once (after a cut to a new target).
    void snap();
    /// degrees the view is raised over its wanted angle to see past something in the way (0: not raised)
    float lift() const { return lift_; }
    /// degrees the view is swung round the target from behind it, for want of room there (0: behind it)
    float swing() const { return swing_; }

    void onEnable() override;
    void lateUpdate() override;

    static void reflect(Reflector<FollowCamera>& r) {
        r.field("target", &FollowCamera::target)
            .field("distance", &FollowCamera::distance)
            .field("height", &FollowCamera::height)
            .field("heightDamping", &FollowCamera::heightDamping)
            .field("rotationDamping", &FollowCamera::rotationDamping)
            .field("avoidWalls", &FollowCamera::avoidWalls)
            .field("wallRadius", &FollowCamera::wallRadius)
            .field("nearest", &FollowCamera::nearest);
    }

private:
    void place(float yaw, float y, bool cut);
    GameObject* last_ = nullptr;
    bool snapNext_ = true;
    float yaw_ = 0.0f;
    float y_ = 0.0f;
    float lift_ = 0.0f;
    float swing_ = 0.0f;
    /// metres out from the pivot the camera stood last frame, while walls pull it in
    float kept_ = -1.0f;
};

/// How far a ray from `origin` along the unit `dir` runs before it is out of every box collider of `body`'s
/// object and the objects under it (0 when it meets none): where a camera looking from inside a vehicle is
/// clear of the vehicle's own shape.
float exitDistance(const GameObject& body, const glm::vec3& origin, const glm::vec3& dir);

}  // namespace engine
