#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// Trails a target from behind: `distance` metres back along the target's heading and `height` metres above
/// it, easing into place, and looks at the target. It moves in late update, after everything else moved.
/// With `avoidWalls`, a wall or the ground (anything solid that stands still) between the target and that
/// place brings the camera in front of it, so nothing still hides what it follows (in a tunnel, say).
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

    /// Where the camera is headed for this frame's target pose (no easing).
    glm::vec3 wantedPosition() const;
    /// Puts the camera at its wanted place at once (after a cut to a new target).
    void snap();

    void onEnable() override;
    void lateUpdate() override;

    static void reflect(Reflector<FollowCamera>& r) {
        r.field("target", &FollowCamera::target)
            .field("distance", &FollowCamera::distance)
            .field("height", &FollowCamera::height)
            .field("heightDamping", &FollowCamera::heightDamping)
            .field("rotationDamping", &FollowCamera::rotationDamping)
            .field("avoidWalls", &FollowCamera::avoidWalls);
    }

private:
    void place(float yaw, float y);
    GameObject* last_ = nullptr;
    bool snapNext_ = true;
    float yaw_ = 0.0f;
    float y_ = 0.0f;
};

}  // namespace engine
