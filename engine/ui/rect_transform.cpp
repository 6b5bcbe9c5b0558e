/*
 * Works out where UI rectangles lie, from anchors to screen pixels. size and canvasRect climb the
 * parents recursively up to the Canvas, whose size is the static screen size divided by its scale
 * factor; screenRect multiplies by that factor again. Nothing is cached, so a changed anchor,
 * scale or screen size shows in the next call.
 */
#include "engine/ui/rect_transform.hpp"

#include <cmath>

#include "engine/core/input_tap.hpp"

namespace engine {

void RectTransform::reflect(Reflector<RectTransform>& r) {
    r.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

void Canvas::reflect(Reflector<Canvas>& r) {
    r.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
}

glm::vec2 Canvas::screenSize() { return screen_; }
void Canvas::setScreenSize(const glm::vec2& s) {
    const InputTap::Call tap;
    // The comparison needs the old value, so it comes before the assignment; setting the same size
    // again reports nothing.
    if (tap && s != screen_) tap->screen(s, dpi_);
    screen_ = s;
}
float Canvas::dpi() { return dpi_; }
void Canvas::setDpi(float d) {
    const InputTap::Call tap;
    if (tap && d != dpi_) tap->screen(screen_, d);
    dpi_ = d;
}

float Canvas::scaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    // Mixing the logarithms makes doubling one side and halving the other cancel out at 0.5. A
    // 3840x1080 screen with a 1920x1080 reference gives lw 1 and lh 0, so the scale is 2^0.5,
    // about 1.41.
    const float lw = std::log2(screen_.x / referenceResolution.x);
    const float lh = std::log2(screen_.y / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * matchWidthOrHeight);
}

glm::vec2 Canvas::size() const { return screen_ / scaleFactor(); }

Canvas* RectTransform::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

glm::vec2 RectTransform::size() const {
    // The parent's span between the anchors, plus our own delta.
    GameObject* p = gameObject().parent();
    glm::vec2 parentSize{0.0f};
    // An element that carries the Canvas itself fills the canvas, whatever its anchors say.
    if (auto* c = gameObject().getComponent<Canvas>()) return c->size();
    if (p) {
        if (auto* prt = p->getComponent<RectTransform>()) parentSize = prt->size();
        else if (auto* pc = p->getComponent<Canvas>()) parentSize = pc->size();
    }
    // With both anchors at one point the span is zero and sizeDelta is the whole size. Anchors 0
    // to 1 in a parent 400 wide with a delta of -20 give 380.
    return (anchorMax - anchorMin) * parentSize + sizeDelta;
}

Rect RectTransform::canvasRect() const {
    if (auto* c = gameObject().getComponent<Canvas>()) {
        glm::vec2 s = c->size();
        return {0, 0, s.x, s.y};
    }
    GameObject* p = gameObject().parent();
    Rect parent{0, 0, 0, 0};
    if (p) {
        if (auto* prt = p->getComponent<RectTransform>()) parent = prt->canvasRect();
        else if (auto* pc = p->getComponent<Canvas>()) parent = {0, 0, pc->size().x, pc->size().y};
    }
    // The parent's rect already carries its scale; our own unscaled layout lives in its unscaled frame.
    glm::vec2 parentUnscaled{0.0f};
    if (p) {
        if (auto* prt = p->getComponent<RectTransform>()) parentUnscaled = prt->size();
        else if (auto* pc = p->getComponent<Canvas>()) parentUnscaled = pc->size();
    }
    // The scale gathered from the parents: a parent laid out 200 wide but drawn 100 wide gives
    // 0.5, so an offset of 40 moves this element by 20. A parent without area gives 1, which
    // avoids dividing by zero.
    const glm::vec2 k = parentUnscaled.x > 0 && parentUnscaled.y > 0
                            ? glm::vec2(parent.width / parentUnscaled.x, parent.height / parentUnscaled.y)
                            : glm::vec2(1.0f);
    const glm::vec2 aMin = parent.min() + anchorMin * glm::vec2(parent.width, parent.height);
    const glm::vec2 aMax = parent.min() + anchorMax * glm::vec2(parent.width, parent.height);
    const glm::vec2 pivotPos = aMin + (aMax - aMin) * pivot + anchoredPosition * k;
    const glm::vec3 ls = transform().localScale();
    const glm::vec2 sz = size() * k * glm::vec2(ls.x, ls.y);
    // The pivot point stays put while the scale changes the size around it.
    const glm::vec2 mn = pivotPos - pivot * sz;
    return {mn.x, mn.y, sz.x, sz.y};
}

Rect RectTransform::screenRect() const {
    const Canvas* c = canvas();
    const float s = c ? c->scaleFactor() : 1.0f;
    Rect r = canvasRect();
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

void RectTransform::getScreenCorners(glm::vec2 out[4]) const {
    const Rect r = screenRect();
    out[0] = {r.x, r.y};
    out[1] = {r.x, r.y + r.height};
    out[2] = {r.x + r.width, r.y + r.height};
    out[3] = {r.x + r.width, r.y};
}

}  // namespace engine
