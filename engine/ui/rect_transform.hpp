#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// An axis-aligned rectangle: x, y of its bottom-left corner, width, height.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(const glm::vec2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

class Canvas;

/// Places a UI element inside its parent's rectangle: anchors (0..1 of the parent), pivot (0..1 of
/// itself), the pivot's offset from the anchors, and the size beyond the anchors' span.
/// Canvas units have their origin at the bottom-left corner of the canvas.
class RectTransform : public Component {
    DELVECRAFT_COMPONENT(RectTransform)
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    /// The rectangle in canvas units, with the local scale of this element and its parents applied
    /// about their pivots (rotation is not applied).
    Rect canvasRect() const;
    /// The rectangle in screen pixels (canvas units times the canvas's scale factor).
    Rect screenRect() const;
    /// Corners in screen pixels: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    void getScreenCorners(glm::vec2 out[4]) const;
    /// Size of the rectangle in canvas units, before scaling.
    glm::vec2 size() const;
    Canvas* canvas() const;

    static void reflect(Reflector<RectTransform>& r);
};

/// The root of a UI tree: a screen-space overlay designed for a reference resolution and scaled to
/// the screen.
class Canvas : public Component {
    DELVECRAFT_COMPONENT(Canvas)
public:
    /// canvas units the layout is designed for
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    /// 0 scales by width, 1 by height, in between mixes them (logarithmically)
    float matchWidthOrHeight = 0.5f;
    /// draw order among canvases; higher is on top
    int sortingOrder = 0;

    /// Screen pixels per canvas unit.
    float scaleFactor() const;
    /// The canvas's own size in canvas units.
    glm::vec2 size() const;
    /// The screen all canvases are drawn to, in pixels (the window, or the reference size headless).
    static glm::vec2 screenSize();
    static void setScreenSize(const glm::vec2& s);
    /// Screen dots per inch.
    static float dpi();
    static void setDpi(float d);

    static void reflect(Reflector<Canvas>& r);

private:
    static inline glm::vec2 screen_{1920.0f, 1080.0f};
    static inline float dpi_ = 160.0f;
};

}  // namespace engine
