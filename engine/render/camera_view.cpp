#include "engine/render/camera_view.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/camera.hpp"

namespace engine {

glm::mat4 viewFromPose(const glm::vec3& position, const glm::quat& rotation) {
    // The scene's objects look along +z; OpenGL's eye looks along -z, so the eye space is mirrored in z
    // (which turns the triangles' winding over: the renderer takes clockwise as front-facing).
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

CameraView cameraViewOf(const Camera& cam, float aspect) {
    CameraView v;
    const Transform& t = cam.transform();
    v.position = t.position();
    v.view = viewFromPose(v.position, glm::normalize(t.rotation()));
    const float nearClip = std::max(cam.nearClip, 1e-3f);
    const float farClip = std::max(cam.farClip, nearClip * 1.01f);
    if (cam.orthographic) {
        const float h = std::max(cam.orthographicSize, 1e-3f);
        v.proj = glm::ortho(-h * aspect, h * aspect, -h, h, nearClip, farClip);
    } else {
        v.proj = glm::perspective(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)), aspect, nearClip,
                                  farClip);
    }
    v.background = cam.background;
    v.sky = !cam.orthographic && cam.skyTop.a > 0.0f;
    v.skyTop = cam.skyTop;
    v.shadowDistance = cam.orthographic ? 0.0f : std::max(cam.shadowDistance, 0.0f);
    v.depth = cam.depth;
    // Distance fog is for views towards the horizon; a camera that looks straight along its rays from
    // far above (a map) sees none.
    v.fog = cam.orthographic ? 0.0f : 1.0f;
    v.camera = &cam;
    return v;
}

std::vector<CameraView> activeCameraViews(float aspect) {
    std::vector<CameraView> out;
    for (Camera* c : Camera::enabledCameras())
        out.push_back(cameraViewOf(*c, aspect));
    std::stable_sort(out.begin(), out.end(),
                     [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
    return out;
}

}  // namespace engine
