#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// Circles a look-at point at a distance; the player turns it by dragging on the screen where there is no
/// UI element. Angles in degrees: yaw about the vertical, pitch above the horizon. With `avoidWalls` it comes
/// in front of anything solid between the point and its place (the ground when it looks from low down, a
/// wall, a vehicle), keeping `wallRadius` metres from it.
class OrbitCamera : public Component {
    DELVECRAFT_COMPONENT(OrbitCamera)
public:
    Handle<GameObject> TargetLookAt;
    /// metres from the look-at point
    float distance = 10.0f;
    /// degrees per pixel dragged
    float xSpeed = 0.25f;
    float ySpeed = 0.25f;
    /// pitch limits, degrees
    float yMinLimit = -10.0f;
    float yMaxLimit = 80.0f;
    bool avoidWalls = false;
    /// metres kept between the camera and anything solid
    float wallRadius = 0.3f;

    /// Turns by a drag of `pixels` (right turns the camera to the right, up raises it).
    void orbit(const glm::vec2& pixels);
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

    static void reflect(Reflector<OrbitCamera>& r) {
        r.field("TargetLookAt", &OrbitCamera::TargetLookAt)
            .field("distance", &OrbitCamera::distance)
            .field("xSpeed", &OrbitCamera::xSpeed)
            .field("ySpeed", &OrbitCamera::ySpeed)
            .field("yMinLimit", &OrbitCamera::yMinLimit)
            .field("yMaxLimit", &OrbitCamera::yMaxLimit)
            .field("avoidWalls", &OrbitCamera::avoidWalls)
            .field("wallRadius", &OrbitCamera::wallRadius);
    }

private:
    void dragged(glm::vec2 position, glm::vec2 delta);
    float yaw_ = 0.0f;
    float pitch_ = 20.0f;
    /// metres out from the look-at point it stood last frame, while walls pull it in
    float kept_ = -1.0f;
};

}  // namespace engine
