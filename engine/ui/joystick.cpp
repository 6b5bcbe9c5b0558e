#include "engine/ui/joystick.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/input.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/pointer_event_relay.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

void Joystick::awake() {
    if (hooked_) return;
    hooked_ = true;
    auto* relay = gameObject().getComponent<PointerEventRelay>();
    if (!relay) relay = gameObject().addComponent<PointerEventRelay>();
    // The relay may outlive this component: its handlers hold a handle, never a raw pointer.
    Handle<Joystick> self(this);
    relay->addPointerDown([self](const PointerEventData& e) {
        if (self && self->isActiveAndEnabled()) self->press(e);
    });
    relay->addDrag([self](const PointerEventData& e) {
        if (self && self->isActiveAndEnabled()) self->drag(e);
    });
    relay->addPointerUp([self](const PointerEventData& e) {
        if (self) self->release(e);
    });
}

glm::vec2 Joystick::screenCentre() const {
    auto* rt = gameObject().getComponent<RectTransform>();
    return rt ? rt->screenRect().center() : glm::vec2(0.0f);
}

float Joystick::screenRadius() const {
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return 1.0f;
    const Rect r = rt->screenRect();
    return std::max(1.0f, 0.5f * std::min(r.width, r.height));
}

void Joystick::press(const PointerEventData& e) {
    if (pointer_ >= 0) return;  // another finger has it
    pointer_ = e.pointerId;
    follow(e.position);
}

void Joystick::drag(const PointerEventData& e) {
    if (e.pointerId == pointer_) follow(e.position);
}

void Joystick::release(const PointerEventData& e) {
    if (e.pointerId != pointer_) return;
    pointer_ = -1;
    write(glm::vec2(0.0f));
    lit_ = false;
    showHandle(glm::vec2(0.0f));
}

void Joystick::follow(const glm::vec2& screen) {
    const float radius = screenRadius();
    glm::vec2 d = (screen - screenCentre()) / radius;
    const float len = glm::length(d);
    if (len > 1.0f) d /= len;
    // Outside the dead zone the reading grows from 0 at its edge to 1 at the base's rim.
    const float dz = std::clamp(deadZone, 0.0f, 0.95f);
    glm::vec2 v(0.0f);
    if (len > dz) v = d / std::min(len, 1.0f) * ((std::min(len, 1.0f) - dz) / (1.0f - dz));
    write(v);
    // The handle shows where the finger pushes, within the base; it lights by what the stick reads.
    lit_ = glm::length(v) >= litFrom;
    showHandle(d);
}

void Joystick::showHandle(const glm::vec2& d) {
    glm::vec2 at = d;
    if (glm::length(at) > 1.0f) at = glm::normalize(at);
    shown_ = at;
    GameObject* h = handle.get();
    if (!h) return;
    if (auto* hrt = h->getComponent<RectTransform>()) {
        auto* rt = gameObject().getComponent<RectTransform>();
        const float canvasRadius = rt ? 0.5f * std::min(rt->size().x, rt->size().y) : 0.0f;
        hrt->anchoredPosition = at * canvasRadius * handleRange;
    }
    if (auto* img = h->getComponent<Image>(); img && litColor.a > 0.0f) {
        if (!handleColorKept_) handleColor_ = img->color, handleColorKept_ = true;
        img->color = lit_ ? litColor : handleColor_;
    }
}

void Joystick::write(const glm::vec2& v) {
    value_ = v;
    if (!horizontalAxis.empty()) Input::setAxis(horizontalAxis, v.x);
    if (!verticalAxis.empty()) Input::setAxis(verticalAxis, v.y);
}

void Joystick::update() {
    if (pointer_ >= 0) return;  // the finger's push shows
    // No finger: the axes as the keys and pads (or anything else) hold them.
    const glm::vec2 d(horizontalAxis.empty() ? 0.0f : Input::getAxis(horizontalAxis),
                      verticalAxis.empty() ? 0.0f : Input::getAxis(verticalAxis));
    lit_ = glm::length(d) >= litFrom;
    showHandle(d);
}

void Joystick::onDisable() {
    // Hidden under the finger: it lets go, so nothing stays pushed.
    if (pointer_ >= 0 || value_ != glm::vec2(0.0f)) {
        pointer_ = -1;
        write(glm::vec2(0.0f));
    }
    lit_ = false;
    showHandle(glm::vec2(0.0f));
}

}  // namespace engine
