#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

struct PointerEventData;
class RectTransform;

/// An on-screen stick: a round base with a handle that follows the finger within it. While a finger holds
/// it, its deflection (-1..1 each way, 0 inside the dead zone) is written to two named input axes; let go,
/// the handle springs back to the middle and the axes return to 0. Each joystick follows one finger, so
/// other fingers can work other controls at the same time. With no finger on it, the handle shows what the
/// keyboard or a pad does to the same axes, so the stick moves as they work it; pushed from `litFrom` on
/// (by either), the handle lights in `litColor`.
class Joystick : public Component {
    DELVECRAFT_COMPONENT(Joystick)
public:
    /// input axes the stick feeds; empty: that direction feeds nothing
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    /// the handle's element (moved within the base); optional
    Handle<GameObject> handle;
    /// share of the base's radius (0..1) the finger must leave the middle by before the stick reads
    float deadZone = 0.1f;
    /// share of the base's radius the handle travels to at full deflection
    float handleRange = 0.7f;
    /// the handle's colour while the stick is pushed from `litFrom` on; fully transparent: it never lights
    Color litColor = Color::clear();
    /// deflection (0..1) from which the handle lights: where what the stick works starts to move
    float litFrom = 0.5f;

    /// The stick's deflection now: x right, y up, each -1..1.
    glm::vec2 value() const { return value_; }
    bool held() const { return pointer_ >= 0; }
    /// What the handle shows: the finger's push, or with no finger the axes as the keys and pads hold them.
    glm::vec2 shown() const { return shown_; }
    bool lit() const { return lit_; }
    /// Where the base's middle is on the screen, and its radius (pixels): where a finger pushes it.
    glm::vec2 screenCentre() const;
    float screenRadius() const;

    void awake() override;
    void onDisable() override;
    void update() override;

    static void reflect(Reflector<Joystick>& r) {
        r.field("horizontalAxis", &Joystick::horizontalAxis)
            .field("verticalAxis", &Joystick::verticalAxis)
            .field("handle", &Joystick::handle)
            .field("deadZone", &Joystick::deadZone)
            .field("handleRange", &Joystick::handleRange)
            .field("litColor", &Joystick::litColor)
            .field("litFrom", &Joystick::litFrom);
    }

private:
    void press(const PointerEventData& e);
    void drag(const PointerEventData& e);
    void release(const PointerEventData& e);
    void follow(const glm::vec2& screen);
    void write(const glm::vec2& v);
    /// Moves the handle to a deflection (each -1..1, kept within the base) and lights it from litFrom on.
    void showHandle(const glm::vec2& d);
    int pointer_ = -1;
    glm::vec2 value_{0.0f};
    glm::vec2 shown_{0.0f};
    bool lit_ = false;
    bool hooked_ = false;
    Color handleColor_;
    bool handleColorKept_ = false;
};

}  // namespace engine
