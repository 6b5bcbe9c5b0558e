/*
 * Turns pointer events at screen points into calls on UI handlers. A press is tested against the
 * elements from the topmost down, goes to the nearest Button or PointerEventRelay at or above the
 * one hit, and is remembered under its pointer id. Drags and the release then go to that same
 * handler, wherever the pointer has moved. Drags whose press touched no UI are raised through
 * screenDrag instead.
 */
#include "engine/ui/event_system.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/input_tap.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/pointer_event_relay.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {
namespace {
// What a pointer pressed, kept until its release. Handles are asked again at each event, as the
// objects may be gone by then.
struct Press {
    Handle<GameObject> target;
    Handle<Button> button;
    Handle<PointerEventRelay> relay;
    bool onUi = false;
    glm::vec2 last{0.0f};
};
// Keyed by pointer id, so several fingers can press different elements at once.
std::map<int, Press>& presses() {
    static std::map<int, Press> p;
    return p;
}

// A parent comes before its children and siblings keep their order, so later entries lie on top.
// An inactive object hides its whole subtree.
void collect(GameObject& o, std::vector<RectTransform*>& out) {
    if (!o.activeSelf()) return;
    if (auto* rt = o.getComponent<RectTransform>()) out.push_back(rt);
    for (GameObject* c : o.children()) collect(*c, out);
}

/// The canvases in o's active tree that lie in no other canvas, in the tree's order (a canvas nested in
/// another belongs to the outer one's walk).
void outerCanvases(GameObject& o, std::vector<Canvas*>& out) {
    if (!o.activeSelf()) return;
    if (auto* c = o.getComponent<Canvas>()) {
        out.push_back(c);
        // Stopping here keeps a nested canvas from being listed twice, as collect walks into it
        // from the outer one.
        return;
    }
    for (GameObject* ch : o.children()) outerCanvases(*ch, out);
}

// Elements with none of these, such as plain text, let the pointer through to what lies below.
bool hittable(const RectTransform& rt) {
    const GameObject& o = rt.gameObject();
    if (auto* img = o.getComponent<Image>(); img && img->isActiveAndEnabled() && img->raycastTarget) return true;
    if (auto* b = o.getComponent<Button>(); b && b->isActiveAndEnabled()) return true;
    if (auto* r = o.getComponent<PointerEventRelay>(); r && r->isActiveAndEnabled()) return true;
    return false;
}

void pointerData(PointerEventData& d, int id, const glm::vec2& p) {
    d.pointerId = id;
    d.position = p;
}
}  // namespace

std::vector<RectTransform*> UIEventSystem::drawOrder() {
    std::vector<std::pair<int, std::vector<RectTransform*>>> canvases;
    Engine& e = Engine::get();
    for (Scene* s : {&e.activeScene(), &e.persistentScene()}) {
        for (GameObject* r : s->roots()) {
            std::vector<Canvas*> cs;
            outerCanvases(*r, cs);
            for (Canvas* c : cs) {
                std::vector<RectTransform*> list;
                collect(c->gameObject(), list);
                canvases.emplace_back(c->sortingOrder, std::move(list));
            }
        }
    }
    // Must be stable: canvases of equal order stay as found, the persistent scene's after the
    // active one's. Orders 0, 5, 0 come out as first, third, second.
    std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<RectTransform*> out;
    for (auto& [order, list] : canvases) out.insert(out.end(), list.begin(), list.end());
    return out;
}

namespace {
RectTransform* topmostUnder(const glm::vec2& screen, const std::vector<RectTransform*>& order) {
    // Draw order runs back to front, so the search goes from its end.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (hittable(**it) && (*it)->screenRect().contains(screen)) return *it;
    return nullptr;
}
}  // namespace

GameObject* UIEventSystem::hit(const glm::vec2& screen) { return hit(screen, drawOrder()); }

GameObject* UIEventSystem::hit(const glm::vec2& screen, const std::vector<RectTransform*>& order) {
    if (RectTransform* rt = topmostUnder(screen, order)) {
        // The press goes to the first handler at or above the hit element.
        for (GameObject* o = &rt->gameObject(); o; o = o->parent()) {
            // A disabled handler is passed over for one further up. A Button that is not
            // interactable still takes the press and ignores it itself.
            if (auto* b = o->getComponent<Button>(); b && b->isActiveAndEnabled()) return o;
            if (auto* r = o->getComponent<PointerEventRelay>(); r && r->isActiveAndEnabled()) return o;
        }
        return nullptr;  // the topmost element swallows the press
    }
    return nullptr;
}

void UIEventSystem::pointerDown(int id, const glm::vec2& screen) {
    const InputTap::Call tap;
    if (tap) tap->pointer(InputTap::Pointer::Down, id, screen);
    // Built once and used for both tests below, since it walks every canvas.
    const auto order = drawOrder();
    GameObject* target = hit(screen, order);
    Press p;
    p.last = screen;
    // A press on an element that swallows it (a dialog's backdrop) is on the UI all the same.
    p.onUi = target != nullptr || topmostUnder(screen, order) != nullptr;
    if (target) {
        p.target = target;
        p.button = target->getComponent<Button>();
        p.relay = target->getComponent<PointerEventRelay>();
    }
    // Stored before the handlers run, so that one calling reset also clears this press. A second
    // press with the same id replaces the first.
    presses()[id] = p;
    if (auto* r = p.relay.get()) {
        PointerEventData d;
        pointerData(d, id, screen);
        r->pointerDown(d);
    }
    // Asked for after the relay has run, which may have done away with the button.
    if (auto* b = p.button.get()) b->pointerDown();
}

void UIEventSystem::pointerDrag(int id, const glm::vec2& screen) {
    const InputTap::Call tap;
    if (tap) tap->pointer(InputTap::Pointer::Drag, id, screen);
    auto it = presses().find(id);
    if (it == presses().end()) return;
    const glm::vec2 delta = screen - it->second.last;
    // Updated before handlers are called, so each delta covers the way since the previous event:
    // (100, 50) to (110, 45) gives (10, -5).
    it->second.last = screen;
    if (!it->second.onUi) {
        screenDrag().raise(screen, delta);
        return;
    }
    // Buttons get no drags, and a press swallowed by a backdrop has no relay, so its drags end
    // here.
    if (auto* r = it->second.relay.get()) {
        PointerEventData d;
        pointerData(d, id, screen);
        r->drag(d);
    }
}

void UIEventSystem::pointerUp(int id, const glm::vec2& screen) {
    const InputTap::Call tap;
    if (tap) tap->pointer(InputTap::Pointer::Up, id, screen);
    auto it = presses().find(id);
    if (it == presses().end()) return;
    // Copied and erased before any call, so a handler may start a new press or reset without
    // upsetting this one.
    Press p = it->second;
    presses().erase(it);
    if (auto* r = p.relay.get()) {
        PointerEventData d;
        pointerData(d, id, screen);
        r->pointerUp(d);
    }
    // The button judges from the point whether this was a click.
    if (auto* b = p.button.get()) b->pointerUp(screen);
}

// Handlers are not told; drags and releases of forgotten pointers are ignored until their next
// press.
void UIEventSystem::reset() { presses().clear(); }

Event<glm::vec2, glm::vec2>& UIEventSystem::screenDrag() {
    static Event<glm::vec2, glm::vec2> e;
    return e;
}

}  // namespace engine
