#pragma once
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
    Color background{0.45f, 0.6f, 0.8f, 1.0f};

    /// The first active and enabled camera tagged "MainCamera", or nullptr.
    static Camera* main();

    static void reflect(Reflector<Camera>& r) {
        r.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClip", &Camera::nearClip)
            .field("farClip", &Camera::farClip)
            .field("orthographic", &Camera::orthographic)
            .field("orthographicSize", &Camera::orthographicSize)
            .field("depth", &Camera::depth)
            .field("background", &Camera::background);
    }
};

/// Turns a transform to look at a point (forward is +z, up is +y).
void lookAt(Transform& t, const glm::vec3& point);

}  // namespace engine
