#pragma once
#include <vector>

#include "engine/render/camera_view.hpp"
#include "engine/render/draw_list.hpp"

namespace engine {

class GameObject;

/// Something drawn over a camera's picture when that camera is the one on screen (the full-screen map's
/// markers): quads in screen pixels, under the UI. Whatever draws it attaches itself to the camera's
/// object while it is enabled.
class ViewOverlay {
  public:
    virtual ~ViewOverlay() = default;
    virtual void viewOverlay(const CameraView& view, glm::ivec2 screen, std::vector<UIQuad>& out) const = 0;

    static void attach(const GameObject& camera, ViewOverlay* overlay);
    static void detach(const GameObject& camera, const ViewOverlay* overlay);
    static ViewOverlay* of(const GameObject& camera);
};

}  // namespace engine
