#pragma once
#include <vector>

#include "engine/render/camera_view.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class GameObject;

/// What a UI view's picture is drawn from: the camera, the picture's size in pixels, and which part of it
/// the element's picture rectangle shows (its corners' texture coordinates: bottom-left, top-left,
/// top-right, bottom-right; the whole picture unless the view says otherwise). A view that keeps its
/// picture across frames gives it a key and bumps the version whenever it must be drawn again.
struct UIPicture {
    CameraView camera;
    glm::ivec2 size{0};
    glm::vec2 uvs[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    std::uint64_t key = 0, version = 0;
    /// Screen pixels the picture's height stands for, for what is too small to show (a picture drawn at less
    /// than the screen's resolution keeps what the screen would show); 0: its own height.
    float pixelsHigh = 0.0f;
};

/// A UI element that shows a view of the scene drawn for it (a map): the view goes over the element's
/// image, inset by a frame of the image's colour, and the element's own quads (markers) over the view.
/// Whatever draws it attaches itself to the element while it is enabled.
class UIView {
  public:
    virtual ~UIView() = default;
    /// The camera for this frame, for the picture's rectangle in screen pixels; false draws no view.
    virtual bool uiCamera(const Rect& picture, CameraView& out) const = 0;
    /// The picture for this frame. By default the camera's view drawn afresh every frame at the rectangle's
    /// size; a view may keep a larger picture and show part of it (a map that turns and slides over it).
    virtual bool uiPicture(const Rect& picture, UIPicture& out) const;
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
