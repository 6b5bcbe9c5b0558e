#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/color.hpp"

namespace engine {

class Camera;

/// What the renderer needs of a camera: where it looks from and how it projects, as matrices.
/// The view matrix maps world space to OpenGL's eye space (x right, y up, looking down -z).
struct CameraView {
    glm::mat4 view{1.0f};
    glm::mat4 proj{1.0f};
    /// world position, metres
    glm::vec3 position{0.0f};
    Color background{0.45f, 0.6f, 0.8f, 1.0f};
    /// Whether a sky is drawn behind the scene, from `background` at the horizon up to `skyTop`.
    bool sky = false;
    Color skyTop{0.0f, 0.0f, 0.0f, 0.0f};
    /// metres ahead within which the light casts shadows; 0 none
    float shadowDistance = 0.0f;
    /// higher draws on top
    int depth = 0;
    /// How much the distance fog shows: 1 as far views need, 0 none (a map seen from high above).
    float fog = 1.0f;
    /// The camera component it came from, if any (for what draws over its picture); this frame only.
    const Camera* camera = nullptr;
};

/// The view of a camera component for a screen of this width / height.
CameraView cameraViewOf(const Camera& camera, float aspect);
/// A view from a world pose: the object's forward (+z) is where it looks.
glm::mat4 viewFromPose(const glm::vec3& position, const glm::quat& rotation);

/// Where the renderer gets this frame's cameras, lowest depth first. The default walks the active
/// Camera components; a game or a test can put its own in place.
using CameraSource = std::function<std::vector<CameraView>(float aspect)>;
std::vector<CameraView> activeCameraViews(float aspect);

}  // namespace engine
