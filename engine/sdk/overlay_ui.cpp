/*
 * Builds overlay UI in code, without scene files. A canvas from makeRoot comes first, in the
 * persistent scene, and panels, screens, labels and buttons are then hung below it, each
 * positioned by placeRect. The canvas's reference resolution equals the screen size, so positions
 * and sizes are pixels, which callers get from dp().
 */
#include "engine/sdk/overlay_ui.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/data/reflect.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine::sdk::overlay {
namespace {
RectTransform* placeRect(GameObject* o, const Place& p) {
    auto* rt = o->addComponent<RectTransform>();
    if (p.fill) {
        rt->anchorMin = {0.0f, 0.0f};
        rt->anchorMax = {1.0f, 1.0f};
        rt->pivot = {0.5f, 0.5f};
        rt->anchoredPosition = {0.0f, 0.0f};
        rt->sizeDelta = {0.0f, 0.0f};
    } else {
        // Anchor and pivot coincide, so the offset runs between matching points: anchor (1, 1)
        // with offset (-8, -8) puts the top right corner 8 pixels inside the parent's.
        rt->anchorMin = rt->anchorMax = rt->pivot = p.anchor;
        rt->anchoredPosition = p.offset;
        rt->sizeDelta = p.size;
    }
    return rt;
}
}  // namespace

// Gives whole pixels; in the default rounding mode halves go to the even number, so 15 units at
// 240 dpi are 22.5 and become 22.
float dp(float units) {
    return static_cast<float>(std::nearbyint(units * Canvas::dpi() / 160.0));
}

GameObject* makeRoot(const std::string& name, int sortingOrder) {
    GameObject* root = Engine::get().persistentScene().createObject(name);
    auto* c = root->addComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    root->addComponent<RectTransform>();
    fitToScreen(root);
    return root;
}

// Call again before reusing a kept canvas, as the size is read only here.
void fitToScreen(GameObject* root) {
    if (!root) return;
    if (auto* c = root->getComponent<Canvas>()) c->referenceResolution = Canvas::screenSize();
}

GameObject* panel(GameObject* parent, const std::string& name, const Place& place, Color color,
                  bool blocksTouches) {
    GameObject* o = parent->createChild(name);
    placeRect(o, place);
    auto* img = o->addComponent<Image>();
    img->color = color;
    img->raycastTarget = blocksTouches;
    return o;
}

GameObject* screen(GameObject* parent, const std::string& name, Color color) {
    Place all;
    all.fill = true;
    GameObject* o = panel(parent, name, all, color);
    o->addComponent<InputCover>();
    return o;
}

Text* label(GameObject* parent, const std::string& name, const Place& place, const std::string& text,
            float fontSize, Color color) {
    GameObject* o = parent->createChild(name);
    placeRect(o, place);
    auto* t = o->addComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

Button* button(GameObject* parent, const std::string& name, const Place& place, const std::string& caption,
               Component* target, std::string_view op, Color color) {
    GameObject* o = panel(parent, name, place, color);
    auto* b = o->addComponent<Button>();
    Place all;
    all.fill = true;
    // The caption never drops below 14 pixels: at 80 dpi 18 units would be only 9.
    label(o, "Label", all, caption, std::max(14.0f, dp(18.0f)));
    // A null target, an unregistered type or an unknown operation gives a button that does nothing
    // when clicked, with no error. If several operations match, the first is bound.
    if (const TypeInfo* info = target ? ComponentRegistry::get().find(target->typeName()) : nullptr) {
        auto ops = info->findOps(op);
        if (!ops.empty()) {
            OpBinding call;
            call.target = Handle<Component>(target);
            call.op = ops.front();
            b->onClick.push_back(std::move(call));
        }
    }
    return b;
}

}  // namespace engine::sdk::overlay
