/*
 * Supplies the default picture size for UI views and keeps the table that links an element to its
 * view. The table holds plain pointers and owns neither side, so a view must be detached before it
 * is destroyed, or of() would return a dangling pointer.
 */
#include "engine/render/ui_view.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {
namespace {
std::map<const GameObject*, UIView*>& views() {
    static std::map<const GameObject*, UIView*> m;
    return m;
}
}  // namespace

Rect UIView::pictureRect(const Rect& e) {
    const float f = std::min(e.width, e.height) * kFrame;
    // A 200 by 100 element loses 3 on each side, leaving 194 by 94.
    return {e.x + f, e.y + f, std::max(0.0f, e.width - 2 * f), std::max(0.0f, e.height - 2 * f)};
}

bool UIView::uiPicture(const Rect& picture, UIPicture& out) const {
    if (!uiCamera(picture, out.camera)) return false;
    // Rounded to whole pixels, with at least 1 each way so that a thin rectangle never asks for an
    // empty picture.
    out.size = glm::max(glm::ivec2(static_cast<int>(std::lround(picture.width)),
                                   static_cast<int>(std::lround(picture.height))),
                        glm::ivec2(1));
    return true;
}

void UIView::attach(const GameObject& element, UIView* view) { views()[&element] = view; }

void UIView::detach(const GameObject& element, const UIView* view) {
    auto it = views().find(&element);
    // Erases only the caller's own entry: if another view has attached since, it stays.
    if (it != views().end() && it->second == view) views().erase(it);
}

UIView* UIView::of(const GameObject& element) {
    auto it = views().find(&element);
    return it == views().end() ? nullptr : it->second;
}

}  // namespace engine
