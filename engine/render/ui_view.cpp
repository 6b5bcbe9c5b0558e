#include "engine/render/ui_view.hpp"

#include <algorithm>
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
    return {e.x + f, e.y + f, std::max(0.0f, e.width - 2 * f), std::max(0.0f, e.height - 2 * f)};
}

void UIView::attach(const GameObject& element, UIView* view) { views()[&element] = view; }

void UIView::detach(const GameObject& element, const UIView* view) {
    auto it = views().find(&element);
    if (it != views().end() && it->second == view) views().erase(it);
}

UIView* UIView::of(const GameObject& element) {
    auto it = views().find(&element);
    return it == views().end() ? nullptr : it->second;
}

}  // namespace engine
