#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/ui/pointer_event_relay.hpp"
#include "engine/ui/rect_transform.hpp"

/// The on-screen steering wheel: dragged round by a finger up to maximumSteeringAngle either way, and
/// back to the centre at wheelReleasedSpeed once let go. The driving input reads it through the
/// class-wide angle, without holding the wheel.
class SteeringWheelScript : public engine::Component {
    DELVECRAFT_COMPONENT(SteeringWheelScript)
public:
    /// The wheel graphic that is touched and turned.
    engine::Handle<engine::GameObject> UI_Element;
    /// degrees
    static inline float maximumSteeringAngle = 200.0f;
    /// degrees per second
    float wheelReleasedSpeed = 200.0f;
    /// degrees, positive clockwise
    static inline float wheelAngle = 0.0f;
    /// degrees: the finger's angle at the last touch event
    static inline float wheelPrevAngle = 0.0f;
    bool wheelBeingHeld = false;
    /// screen pixels
    glm::vec2 centerPoint{0.0f};

    void start() override;
    void update() override;

    void PressEvent(const engine::PointerEventData& e);
    void DragEvent(const engine::PointerEventData& e);
    void ReleaseEvent(const engine::PointerEventData& e);

    /// -1..1
    static float GetClampedValue() { return wheelAngle / maximumSteeringAngle; }
    static float GetAngle() { return wheelAngle; }
    /// Unsigned degrees (0..180) between straight up and the point as seen from the centre.
    float fingerAngle(const glm::vec2& p) const;

    static void resetClassState() {
        maximumSteeringAngle = 200.0f;
        wheelAngle = 0.0f;
        wheelPrevAngle = 0.0f;
    }
    static void reflect(engine::Reflector<SteeringWheelScript>& r) {
        r.field("UI_Element", &SteeringWheelScript::UI_Element).required();
        r.field("wheelReleasedSpeed", &SteeringWheelScript::wheelReleasedSpeed);
    }

private:
    engine::Handle<engine::RectTransform> wheel_;
};
