#pragma once
#include <vector>

#include "engine/render/camera_view.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class GameObject;

/// A UI element that shows a view of the scene drawn for it each frame (a map): the view goes over the
/// element's image, inset by a frame of the image's colour, and the element's own quads (markers) over
/// the view. Whatever draws it attaches itself to the element while it is enabled.
class UIView {
  public:
    virtual ~UIView() = default;
    /// The camera for this frame, for the picture's rectangle in screen pixels; false draws no view.
    virtual bool uiCamera(const Rect& picture, CameraView& out) const = 0;
    /// Quads drawn over the view, in screen pixels (kept to the picture's rectangle by whoever makes them).
    virtual void uiOverlay(const Rect& picture, std::vector<UIQuad>& out) const = 0;

    /// Share of the element's smaller side left as a frame around the picture, each side.
    static constexpr float kFrame = 0.03f;
    /// The picture's rectangle inside an element's rectangle.
    static Rect pictureRect(const Rect& element);

    static void attach(const GameObject& element, UIView* view);
    static void detach(const GameObject& element, const UIView* view);
    /// The view attached to an element, or nullptr.
    static UIView* of(const GameObject& element);
};

}  // namespace engine
