#pragma once
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// A view into the scene: where it stands and looks is its object's transform.
class Camera : public Component {
    DELVECRAFT_COMPONENT(Camera)
public:
    /// vertical, degrees
    float fieldOfView = 60.0f;
    /// metres
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    /// half the view's height in metres, for orthographic cameras
    float orthographicSize = 5.0f;
    /// cameras with a higher depth draw on top
    int depth = 0;
    /// The colour at the horizon (and of the distance haze), and of the whole screen without a sky.
    Color background{0.45f, 0.6f, 0.8f, 1.0f};
    /// The sky overhead: with an alpha above 0 the screen shows a sky that runs from `background` at the
    /// horizon up to this colour, with the sun where the scene's light comes from.
    Color skyTop{0.0f, 0.0f, 0.0f, 0.0f};
    /// metres ahead of the camera within which the scene's light casts shadows; 0 none
    float shadowDistance = 0.0f;

    /// The first active and enabled camera tagged "MainCamera", or nullptr.
    static Camera* main();
    /// Every active and enabled camera, in the order they became so (the renderer draws them by depth).
    static const std::vector<Camera*>& enabledCameras();

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflector<Camera>& r) {
        r.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClip", &Camera::nearClip)
            .field("farClip", &Camera::farClip)
            .field("orthographic", &Camera::orthographic)
            .field("orthographicSize", &Camera::orthographicSize)
            .field("depth", &Camera::depth)
            .field("background", &Camera::background)
            .field("skyTop", &Camera::skyTop)
            .field("shadowDistance", &Camera::shadowDistance);
    }
};

/// Turns a transform to look at a point (forward is +z, up is +y).
void lookAt(Transform& t, const glm::vec3& point);

}  // namespace engine
