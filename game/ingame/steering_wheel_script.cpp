/*
 * Turns finger drags on a wheel graphic into a steering angle and runs the angle back to zero once
 * the finger lifts. start() hooks press, drag and release handlers to the graphic's pointer relay
 * and measures its centre on screen. The handlers add up the change in finger angle between
 * events, and update() unwinds the result and rotates the graphic. The angle and the previous
 * finger angle are class-wide, so two wheels would share them.
 */
#include "game/ingame/steering_wheel_script.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

using engine::PointerEventData;

namespace {
/// Equal up to float rounding at the values' scale (and exactly 0 near 0).
bool approximately(float a, float b) {
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::min() * 8.0f);
}
}  // namespace

void SteeringWheelScript::start() {
    engine::GameObject* element = UI_Element.get();
    if (!element) {
        engine::Log::write("steering wheel '" + gameObject().name + "' has no UI_Element");
        return;
    }
    wheel_ = element->getComponent<engine::RectTransform>();
    auto* relay = element->getComponent<engine::PointerEventRelay>();
    if (!relay) relay = element->addComponent<engine::PointerEventRelay>();
    // The relay may outlive this component: its handlers hold a handle, never a raw pointer.
    engine::Handle<SteeringWheelScript> self(this);
    relay->addPointerDown([self](const PointerEventData& e) {
        if (self) self->PressEvent(e);
    });
    relay->addDrag([self](const PointerEventData& e) {
        if (self) self->DragEvent(e);
    });
    relay->addPointerUp([self](const PointerEventData& e) {
        if (self) self->ReleaseEvent(e);
    });
    if (engine::RectTransform* rt = wheel_.get()) {
        glm::vec2 corners[4];
        rt->getScreenCorners(corners);
        // Corner 0 bottom-left, 2 top-right, as a screen-space overlay sees them.
        const float x = corners[0].x, y = corners[2].y;
        const float width = corners[2].x - corners[0].x, height = corners[2].y - corners[0].y;
        centerPoint = {x + width / 2.0f, y - height / 2.0f};
    }
}

float SteeringWheelScript::fingerAngle(const glm::vec2& p) const {
    const glm::vec2 from(0.0f, 1.0f), to = p - centerPoint;
    const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1, where acos would give NaN.
    const float cosine = std::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}

void SteeringWheelScript::PressEvent(const PointerEventData& e) {
    wheelBeingHeld = true;
    wheelPrevAngle = fingerAngle(e.position);
}

void SteeringWheelScript::DragEvent(const PointerEventData& e) {
    const float a = fingerAngle(e.position);
    // Near the centre the angle jumps about: the wheel does not follow there.
    if (glm::distance(e.position, centerPoint) > 20.0f) {
        // The finger angle is unsigned: moving clockwise it grows right of the centre and shrinks
        // left of it, so the sign flips by side. Right, 30 to 40 adds 10; left, 40 to 30 adds 10
        // as well.
        if (e.position.x > centerPoint.x) wheelAngle += a - wheelPrevAngle;
        else wheelAngle -= a - wheelPrevAngle;
    }
    wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    // Stored even when the wheel did not follow, so leaving the centre causes no jump.
    wheelPrevAngle = a;
}

void SteeringWheelScript::ReleaseEvent(const PointerEventData& e) {
    DragEvent(e);
    wheelBeingHeld = false;
}

void SteeringWheelScript::update() {
    if (!wheelBeingHeld && !approximately(0.0f, wheelAngle)) {
        const float d = wheelReleasedSpeed * engine::Time::deltaTime();
        // A step longer than the remaining angle would overshoot and swing about zero: with 3
        // degrees left and a step of 4, the wheel lands on 0.
        if (std::fabs(d) > std::fabs(wheelAngle)) wheelAngle = 0.0f;
        else if (wheelAngle > 0.0f) wheelAngle -= d;
        else wheelAngle += d;
    }
    if (engine::GameObject* element = UI_Element.get())
        element->transform().setLocalEulerAngles({0.0f, 0.0f, -wheelAngle});
}
